#pragma once

#include <QWidget>

class QScrollArea;

// The frame of the profile's pages: a vertical scroll area on Theme.background with the
// scroll bar always shown, holding `content` at the area's width.
namespace vesk::profile {

QScrollArea *scrollPage(QWidget *content);

} // namespace vesk::profile
