#include "books/ui/PictureSources.h"

#include "books/ui/PictureFiles.h"
#include "core/i18n/Localization.h"
#include "platform/BackgroundWork.h"

#include <QCoroFuture>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace vesk::books::ui {

PictureSources::PictureSources(CaptureServices services, QWidget *anchor)
    : QObject(anchor)
    , m_services(std::move(services))
    , m_anchor(anchor)
{
}

QMenu *PictureSources::menu()
{
    if (m_menu)
        return m_menu;
    m_menu = new QMenu(m_anchor);
    m_menu->setTitle(localized(QStringLiteral("books.coverPickerHeader")));
    if (m_services.hasCamera && m_services.hasCamera() && m_services.openCamera) {
        QAction *camera = m_menu->addAction(localized(QStringLiteral("books.camera")));
        camera->setObjectName(QStringLiteral("pictureCamera"));
        connect(camera, &QAction::triggered, this, [this] {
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
    readFile(path);
}

QCoro::Task<> PictureSources::readFile(QString path)
{
    QPointer<PictureSources> self(this);
    QFuture<std::optional<QByteArray>> reading = platform::runInBackground([path] { return readPictureFile(path); });
    const std::optional<QByteArray> bytes = co_await reading;
    if (self && bytes)
        Q_EMIT picked(*bytes);
}

} // namespace vesk::books::ui
