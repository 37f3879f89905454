#pragma once

#include "books/ui/CaptureFlow.h"

#include <QObject>

class QMenu;

// Where a cover comes from: a menu with the camera (when there is one) and a file, for a control
// that `anchor` is. The chosen picture's bytes go out through picked(); files are read off the
// GUI thread (regular local files of at most 40 MB; anything else gives nothing).
namespace vesk::books::ui {

class PictureSources : public QObject
{
    Q_OBJECT
public:
    PictureSources(CaptureServices services, QWidget *anchor);

    QMenu *menu();
    // Shows the menu under the anchor.
    void popup();
    // What the file dialog hands back.
    void pickFile(const QString &path);

Q_SIGNALS:
    void picked(const QByteArray &bytes);

private:
    QCoro::Task<> readFile(QString path);

    CaptureServices m_services;
    QWidget *m_anchor;
    QMenu *m_menu = nullptr;
};

} // namespace vesk::books::ui
