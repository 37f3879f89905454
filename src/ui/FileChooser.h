#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace vesk::ui {

// The program's file chooser: Qt's own dialog, as a window of `parent`'s window, opening in
// `folder`. Its labels are Qt's texts, in the interface language while Qt's translations are
// installed; its size and date columns, which Qt writes in the system's locale, are written in
// the interface language's locale ("13 байт" while it is Russian). Deletes itself on close.
QFileDialog *makeFileChooser(QWidget *parent, const QString &title, const QString &folder);

} // namespace vesk::ui
