/*
 * Shows a cover by painting a tinted ground, then the title's letter, then the picture once there
 * is one. Setting a book or showing the widget leads to startLoad, which takes a cached picture at
 * once or requests it. The loader's finished signal then leads to onFinished, which reads the
 * picture from the same cache. Painting never starts a load.
 */
#include "ui/BookCover.h"

#include "core/text/Text.h"
#include "ui/RemoteImage.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {

BookCover::BookCover(RemoteImages *images, const QString &title, const std::optional<QString> &url, qreal fontSize,
                     int radius, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_fontSize(fontSize)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
    setBook(title, url);
}

void BookCover::setBook(const QString &title, const std::optional<QString> &url)
{
    const bool sameUrl = url == m_url;
    m_title = title;
    setAccessibleName(title);
    if (!sameUrl) {
        m_url = url;
        // Dropped before loading, so the previous book's picture never stays under the new title.
        m_image = {};
        // A hidden cover only looks in the cache here; showEvent makes the request later.
        startLoad(isVisible());
    }
    update();
}

QString BookCover::letter(const QString &title)
{
    // Only the start is read (after spaces and tabs), however long the title.
    qsizetype start = 0;
    while (start < title.size() && (title.at(start) == u'\t' || title.at(start).category() == QChar::Separator_Space))
        ++start;
    // At most 64 UTF-16 units are passed on; a blank title leaves none, so the result is empty.
    return text::graphemePrefix(title.mid(start, 64), 1).toUpper();
}

QRectF BookCover::fillSource(const QSizeF &imageSize, const QSizeF &target)
{
    if (imageSize.isEmpty() || target.isEmpty())
        return {};
    // The larger ratio makes the picture cover both sides. A 200 × 300 image for a 100 × 100
    // target gives 0.5, so a 200 × 200 region starting at (0, 50) is taken.
    const qreal scale = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return {(imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2, shown.width(),
            shown.height()};
}

void BookCover::paintCover(QPainter &p, const QRectF &rect, const QString &title, const QImage &image,
                           qreal fontSize, qreal radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    p.setClipPath(clip);
    p.fillRect(rect, withAlpha(Theme::accent(), 0.1));
    const QString mark = letter(title);
    if (!mark.isEmpty()) {
        p.setPen(Theme::accent());
        p.setFont(systemFont(fontSize, QFont::Black));
        p.drawText(rect, Qt::AlignCenter, mark);
    }
    if (!image.isNull())
        p.drawImage(rect, image, fillSource(image.size(), rect.size()));
    p.restore();
}

void BookCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintCover(p, rect(), m_title, m_image, m_fontSize, m_radius);
}

void BookCover::showEvent(QShowEvent *)
{
    if (m_image.isNull())
        startLoad(true);
}

void BookCover::startLoad(bool request)
{
    if (!m_images || !m_url)
        return;
    const QImage cached = m_images->cached(*m_url);
    if (!cached.isNull()) {
        m_image = cached;
        update();
        return;
    }
    // Loaded only once the cover is on screen.
    if (!request || !m_images->request(*m_url))
        return;
    // Connected once only; a second connection would run onFinished twice for each signal.
    if (!m_listening) {
        m_listening = true;
        connect(m_images, &RemoteImages::finished, this, &BookCover::onFinished);
    }
}

void BookCover::onFinished(const QString &address, bool ok)
{
    // The book may have changed since the request, so only the current address is taken.
    if (!ok || !m_url || address != *m_url || !m_images)
        return;
    m_image = m_images->cached(address);
    update();
}

} // namespace vesk::ui
