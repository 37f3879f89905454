#include "books/ui/CameraPicker.h"

#include "core/i18n/Localization.h"
#include "platform/VideoDevices.h"
#include "ui/Buttons.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"

#include <QBuffer>
#include <QCamera>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace vesk::books::ui {
namespace {

struct Style
{
    static constexpr int padding = 24;
    static constexpr int spacing = 16;
    static constexpr int buttonWidth = 220;
    static constexpr qreal radius = 16;
    static constexpr int jpegQuality = 90;
};

} // namespace

CameraPicker::CameraPicker(std::function<void(QByteArray)> onPicked, QWidget *parent)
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

    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        m_error = localized(QStringLiteral("books.cameraUnavailable"));
        return;
    }
    m_session = new QMediaCaptureSession(this);
    m_camera = new QCamera(device, this);
    m_capture = new QImageCapture(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        m_preview = frame.toImage();
        m_shutter->setEnabled(!m_preview.isNull());
        update();
    });
    connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &photo) { deliver(photo); });
    // A capture that fails still has the live picture to give.
    connect(m_capture, &QImageCapture::errorOccurred, this, [this](int, QImageCapture::Error, const QString &) {
        if (!m_preview.isNull())
            deliver(m_preview);
    });
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &) {
        if (error == QCamera::NoError)
            return;
        m_error = localized(QStringLiteral("books.cameraUnavailable"));
        m_shutter->setEnabled(false);
        update();
    });
    m_camera->start();
}

CameraPicker::~CameraPicker()
{
    if (m_camera)
        m_camera->stop();
}

bool CameraPicker::hasCamera()
{
    // Qt Multimedia starts its media back end on the first question, on the GUI thread as the
    // capture sheet opens; with no video node at all it is not asked.
    return platform::hasVideoDevice() && !QMediaDevices::videoInputs().isEmpty();
}

CameraPicker *CameraPicker::present(QWidget *from, std::function<void(QByteArray)> onPicked)
{
    auto *picker = new CameraPicker(std::move(onPicked));
    vesk::ui::Sheet::present(from->window(), picker, vesk::ui::SheetKind::Full);
    return picker;
}

void CameraPicker::shoot()
{
    m_shutter->setEnabled(false);
    if (m_capture && m_capture->isReadyForCapture())
        m_capture->capture();
    else if (!m_preview.isNull())
        deliver(m_preview);
}

void CameraPicker::deliver(const QImage &photo)
{
    if (m_delivered || photo.isNull())
        return;
    m_delivered = true;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", Style::jpegQuality);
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
    const QRectF area = QRectF(rect()).adjusted(Style::padding, Style::padding, -Style::padding,
                                                -Style::padding - m_shutter->height() - Style::spacing);
    QPainterPath clip;
    clip.addRoundedRect(area, Style::radius, Style::radius);
    p.fillPath(clip, Qt::black);
    if (!m_preview.isNull()) {
        const QSizeF size = QSizeF(m_preview.size()).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF target(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
        p.setClipPath(clip);
        p.drawImage(target, m_preview);
        p.setClipping(false);
    } else {
        p.setPen(Qt::white);
        p.setFont(vesk::ui::systemFont(15));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                   m_error.isEmpty() ? localized(QStringLiteral("common.loading")) : m_error);
    }
}

} // namespace vesk::books::ui
