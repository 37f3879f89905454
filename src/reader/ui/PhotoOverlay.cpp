/*
 * Shows one remote picture and keeps a spinner up until it is there. The constructor filters the
 * address, then takes the picture from the loader's cache or requests it; the finished signal
 * leads to loaded(), which fetches the image and repaints. m_address and m_image carry the state
 * together, and isLoading() derives the spinner's visibility from them. The close button and
 * Escape both end in dismiss().
 */
#include "reader/ui/PhotoOverlay.h"

#include "core/i18n/Localization.h"
#include "ui/PictureCloseButton.h"
#include "ui/RemoteImage.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace vesk::reader::ui {

namespace {
constexpr int kMargin = 20;
} // namespace

PhotoOverlay::PhotoOverlay(std::optional<QString> url, vesk::ui::RemoteImages *images, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
{
    setObjectName(QStringLiteral("photoOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(minimumSheetSize);
    // Only an address pictures may come from gets a photo layer; anything else shows black.
    if (url && vesk::ui::RemoteImages::isAllowed(*url))
        m_address = *url;

    m_spinner = new vesk::ui::Spinner(this, 28);
    m_spinner->setObjectName(QStringLiteral("photoSpinner"));
    static_cast<vesk::ui::Spinner *>(m_spinner)->setColor(vesk::ui::ColorToken::TextOnColor);
    m_spinner->setVisible(m_address.has_value());

    // Over the photo's top corner, readable on any picture.
    auto *close = new vesk::ui::PictureCloseButton(this);
    close->setObjectName(QStringLiteral("photoClose"));
    connect(close, &QAbstractButton::clicked, this, [this] { vesk::ui::dismiss(this); });
    m_close = close;

    if (m_address && m_images) {
        m_image = m_images->cached(*m_address);
        if (m_image.isNull()) {
            // Connected before the request, so an answer that came during request() itself would
            // still reach loaded().
            connect(m_images, &vesk::ui::RemoteImages::finished, this, &PhotoOverlay::loaded);
            m_images->request(*m_address);
        }
    }
    m_spinner->setVisible(isLoading());
}

void PhotoOverlay::loaded(const QString &address, bool ok)
{
    // The loader reports other addresses too, so a foreign one is ignored. A failure also returns
    // here, which leaves m_image null.
    if (!m_address || address != *m_address || !ok || !m_images)
        return;
    m_image = m_images->cached(address);
    m_spinner->setVisible(isLoading());
    update();
}

// Scales the image up or down to touch the widget's edges: a 1000x1000 picture in a 760x700 widget
// becomes 700x700 and starts at x = 60.
QRect PhotoOverlay::photoRect() const
{
    if (m_image.isNull())
        return {};
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint(width() - fitted.width(), 0), fitted);
}

void PhotoOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), vesk::ui::Theme::color(vesk::ui::ColorToken::PhotoBackdrop));
    if (!m_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(photoRect(), m_image);
    }
}

void PhotoOverlay::resizeEvent(QResizeEvent *)
{
    // No layout manages these children, so each resize places them by hand.
    m_close->move(width() - kMargin - m_close->width(), kMargin);
    const QSize s = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    m_close->raise();
}

void PhotoOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        vesk::ui::dismiss(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesk::reader::ui
