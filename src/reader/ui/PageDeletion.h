#pragma once

#include "reader/ui/ReaderServices.h"

#include <QString>

class QWidget;

// The deletion of the page a reader shows: the learner confirms it, the books store deletes it,
// a toast tells how it went, and the reader closes when it is what the learner sees then.
namespace vesk::reader::ui {

void askToDeletePage(QWidget *reader, ReaderServices services, QString bookId, QString pageId, int pageNum);

} // namespace vesk::reader::ui
