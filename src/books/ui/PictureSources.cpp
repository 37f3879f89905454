/*
 * Gathers pictures from the camera, a file dialog, a drop or a paste and sends them all out
 * through one signal. Camera bytes are emitted as they arrive, while the other three go through
 * fetch(), which waits for background work before emitting. The drops and key presses are the
 * anchor's own, seen through an event filter.
 */
#include "books/ui/PictureSources.h"

#include "books/ui/PictureFiles.h"
#include "core/i18n/Localization.h"
#include "platform/BackgroundWork.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace vesk::books::ui {

// The anchor is also the parent, so it deletes this object and m_anchor stays valid for as long as
// this object lives.
PictureSources::PictureSources(CaptureServices services, QWidget *anchor)
    : QObject(anchor)
    , m_services(std::move(services))
    , m_anchor(anchor)
{
    anchor->setAcceptDrops(true);
    anchor->installEventFilter(this);
}

QMenu *PictureSources::menu()
{
    // Built once and kept, so whether there is a camera is asked at the first call only.
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(m_anchor);
    m_menu->setTitle(localized(QStringLiteral("books.coverPickerHeader")));
    if (m_services.hasCamera && m_services.hasCamera() && m_services.openCamera) {
        QAction *camera = m_menu->addAction(localized(QStringLiteral("books.camera")));
        camera->setObjectName(QStringLiteral("pictureCamera"));
        connect(camera, &QAction::triggered, this, [this] {
            // The camera may answer after this object is gone; the guarded pointer then drops the
            // picture.
            QPointer<PictureSources> self(this);
            m_services.openCamera(m_anchor, [self](QByteArray bytes) {
                if (self)
                    Q_EMIT self->picked(bytes);
            });
        });
    }
    QAction *library = m_menu->addAction(localized(QStringLiteral("books.chooseFromLibrary")));
    library->setObjectName(QStringLiteral("pictureFile"));
    connect(library, &QAction::triggered, this, [this] {
        if (!m_services.chooseFile)
            return;
        QPointer<PictureSources> self(this);
        m_services.chooseFile(m_anchor, QString(), [self](QString path) {
            if (self)
                self->pickFile(path);
        });
    });
    return m_menu;
}

void PictureSources::popup()
{
    menu()->popup(m_anchor->mapToGlobal(QPoint(0, m_anchor->height())));
}

void PictureSources::pickFile(const QString &path)
{
    fetch([path] { return readPictureFile(path); });
}

bool PictureSources::takeMimeData(const QMimeData *data)
{
    PictureFetch work = pictureFetch(data);
    if (!work)
        return false;
    fetch(std::move(work));
    return true;
}

bool PictureSources::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_anchor || !m_anchor->isEnabled())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event is derived from the drag-move event, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (offersPicture(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // Returning true ends the event here, also when the drag was refused, so the anchor's own
        // handlers do not see it.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (takeMimeData(drop->mimeData()))
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            takeMimeData(QApplication::clipboard()->mimeData());
            // The paste key is used up even when the clipboard holds no picture.
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> PictureSources::fetch(PictureFetch work)
{
    // Taken before the wait, because the anchor may delete this object while the work runs.
    QPointer<PictureSources> self(this);
    QFuture<std::optional<QByteArray>> fetching = platform::runInBackground(std::move(work));
    const std::optional<QByteArray> bytes = co_await fetching;
    if (self && bytes)
        Q_EMIT picked(*bytes);
}

} // namespace vesk::books::ui
