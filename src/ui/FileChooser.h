#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace vesk::ui {

// The program's file chooser: Qt's own dialog, as a window of `parent`'s window, opening in
// `folder`. Given no folder (or one that is not there) it opens where the last chooser of this
// run was left (Qt remembers it), and before any in ~/Pictures where that exists, else in the
// home folder (never in the working folder the program was started from). Its labels are Qt's texts,
// in the interface language while Qt's translations are installed; its size, type and date
// columns, which Qt writes in the system's locale, are written in the interface language's
// ("13 байт", "Папка", "17 дек. 2026 05:34"). It shows with its sidebar and its columns wide
// enough for their whole texts, and its file-type list names each kind without its patterns.
// Deletes itself on close.
QFileDialog *makeFileChooser(QWidget *parent, const QString &title, const QString &folder);

} // namespace vesk::ui
