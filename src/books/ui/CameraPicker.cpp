/*
 * Shows a live camera picture with a shutter and hands one photo on as JPEG bytes. The constructor
 * builds the buttons, then opens the camera through the media module, which reports back through
 * three callbacks: preview pictures, a photo, or a failure. A preview enables the shutter, shoot()
 * asks the module for a photo, and deliver() encodes it, dismisses the sheet and calls the
 * receiver. paintEvent draws the latest preview, or a message while there is none.
 */
#include "books/ui/CameraPicker.h"

#include "core/i18n/Localization.h"
#include "platform/MediaModule.h"
#include "platform/VideoDevices.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk::books::ui {
namespace {

Q_LOGGING_CATEGORY(lcCamera, "vesk.camera")

// The media module, or null (and why, in the log).
const platform::MediaModule *mediaModule(const platform::ModuleLoader &modules)
{
    QString error;
    const platform::MediaModule *media = platform::loadMediaModule(modules, &error);
    if (!media)
        qCWarning(lcCamera).noquote() << "No camera:" << error;
    return media;
}

struct Style
{
    static constexpr int padding = 24;
    static constexpr int spacing = 16;
    static constexpr int buttonWidth = 220;
    static constexpr qreal radius = 16;
    // On Qt's scale of 0 to 100.
    static constexpr int jpegQuality = 90;
};

} // namespace

CameraPicker::CameraPicker(const platform::ModuleLoader &modules, std::function<void(QByteArray)> onPicked,
                           QWidget *parent)
    : QWidget(parent)
    , m_onPicked(std::move(onPicked))
{
    setObjectName(QStringLiteral("cameraPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::padding, Style::padding, Style::padding, Style::padding);
    column->setSpacing(Style::spacing);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(Style::spacing);
    row->addStretch(1);
    m_cancel = new vesk::ui::LinkButton(localized(QStringLiteral("common.cancel")), vesk::ui::systemFont(15), this);
    m_shutter = new vesk::ui::PrimaryButton(localized(QStringLiteral("books.takePhoto")), this);
    m_shutter->setFixedWidth(Style::buttonWidth);
    m_shutter->setEnabled(false);
    row->addWidget(m_cancel);
    row->addWidget(m_shutter);
    row->addStretch(1);
    column->addLayout(row);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { vesk::ui::dismiss(this); });
    connect(m_shutter, &QAbstractButton::clicked, this, &CameraPicker::shoot);

    // The camera is opened after the buttons are built, because the preview and failure callbacks
    // use m_shutter.
    m_media = mediaModule(modules);
    platform::CameraCallbacks callbacks;
    callbacks.preview = [this](const QImage &picture) {
        m_preview = picture;
        // The shutter follows the live picture: it is off until the first one arrives, and each
        // later one turns it on again after shoot() switched it off.
        m_shutter->setEnabled(!m_preview.isNull());
        update();
    };
    callbacks.photo = [this](const QImage &photo) { deliver(photo); };
    callbacks.failed = [this](const QString &message) {
        qCWarning(lcCamera).noquote() << "The camera stopped:" << message;
        m_error = localized(QStringLiteral("books.cameraUnavailable"));
        m_shutter->setEnabled(false);
        update();
    };
    m_camera = m_media ? m_media->openCamera(callbacks, this) : nullptr;
    if (!m_camera)
        m_error = localized(QStringLiteral("books.cameraUnavailable"));
}

// Left to the QObject base, a child is deleted only after members such as m_preview are gone.
// Deleting it here also takes it off the child list, so it is not deleted twice; null is fine.
CameraPicker::~CameraPicker()
{
    // Stopped while this picker is whole; its callbacks point here.
    delete m_camera;
}

bool CameraPicker::hasCamera(const platform::ModuleLoader &modules)
{
    // The module starts its media back end on the first question, on the GUI thread as the
    // capture sheet opens; with no video node at all neither is loaded nor asked.
    if (!platform::hasVideoDevice())
        return false;
    const platform::MediaModule *media = mediaModule(modules);
    return media && media->hasCamera();
}

CameraPicker *CameraPicker::present(QWidget *from, const platform::ModuleLoader &modules,
                                    std::function<void(QByteArray)> onPicked)
{
    auto *picker = new CameraPicker(modules, std::move(onPicked));
    vesk::ui::Sheet::present(from->window(), picker, vesk::ui::SheetKind::Full);
    return picker;
}

void CameraPicker::shoot()
{
    m_shutter->setEnabled(false);
    if (m_camera)
        m_media->takePhoto(m_camera);
}

void CameraPicker::deliver(const QImage &photo)
{
    // A null photo leaves m_delivered unset, so a later one can still be taken; after the first
    // real photo any further one is dropped.
    if (m_delivered || photo.isNull())
        return;
    m_delivered = true;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", Style::jpegQuality);
    // Copied before the sheet is dismissed, so that the call below does not need this object's
    // member. If encoding gave no bytes, the sheet closes without a call.
    const auto onPicked = m_onPicked;
    vesk::ui::dismiss(this);
    if (onPicked && !jpeg.isEmpty())
        onPicked(jpeg);
}

void CameraPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), vesk::ui::ThemeColor(vesk::ui::ColorToken::Background).resolve());
    // The bottom edge also leaves room for the button row. With an 800 by 600 sheet and a shutter
    // 40 high, the area is 752 wide and 600 - 24 - 80 = 496 high.
    const QRectF area = QRectF(rect()).adjusted(Style::padding, Style::padding, -Style::padding,
                                                -Style::padding - m_shutter->height() - Style::spacing);
    const vesk::ui::CardStyle frame{.radius = Style::radius, .fill = vesk::ui::ColorToken::PhotoBackdrop};
    vesk::ui::paintCard(p, area, frame);
    const QPainterPath clip = vesk::ui::cardOutline(area, frame);
    if (!m_preview.isNull()) {
        // Fits the whole picture inside the area, uncropped and centred: 1280 by 720 in 752 by 496
        // becomes 752 by 423.
        const QSizeF size = QSizeF(m_preview.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
        p.setClipPath(clip);
        p.drawImage(target, m_preview);
        p.setClipping(false);
    } else {
        p.setPen(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
        p.setFont(vesk::ui::systemFont(15));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                   m_error.isEmpty() ? localized(QStringLiteral("common.loading")) : m_error);
    }
}

} // namespace vesk::books::ui
