#pragma once

#include "books/ui/CaptureFlow.h"
#include "books/ui/PictureFiles.h"

#include <QObject>

class QMenu;
class QMimeData;

// Where a cover comes from: a menu with the camera (when there is one) and a file, for a control
// that `anchor` is, and a picture dropped on the control or pasted while it has the focus, as
// page capture takes them. The chosen picture's bytes go out through picked(); files are read
// and pictures converted off the GUI thread (see PictureFiles.h; anything else gives nothing).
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
    // What a drop or a paste hands over; false when it holds no picture.
    bool takeMimeData(const QMimeData *data);

Q_SIGNALS:
    void picked(const QByteArray &bytes);

protected:
    // The anchor's drops and Ctrl+V, while it is enabled.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> fetch(PictureFetch work);

    CaptureServices m_services;
    QWidget *m_anchor;
    QMenu *m_menu = nullptr;
};

} // namespace vesk::books::ui
