/*
 * Draws a book cover as a button and sends out the picture bytes that a click leads to. The button
 * paints nothing itself: the cover child sits at the origin, and the overlay child above it paints
 * either the camera badge or the dimmed updating state. Both let the mouse through, so clicks land
 * on the button, which calls popup() on its PictureSources. setUpdating() changes the one flag
 * that the overlay, the click and an arriving picture consult.
 */
#include "books/ui/CoverChanger.h"

#include "core/i18n/Localization.h"
#include "ui/BookCover.h"
#include "ui/Icons.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace vesk::books::ui {
namespace {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

struct Style
{
    static constexpr int radius = 10;
    static constexpr qreal letterSize = 20;
    static constexpr qreal dim = 0.35;
    static constexpr int badge = 22;
    static constexpr int badgeIcon = 10;
    static constexpr qreal ring = 2;
    static constexpr int spinner = 22;
};

// Dims the cover while it updates; shows the camera badge otherwise.
class Overlay : public QWidget
{
public:
    explicit Overlay(CoverChanger *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cover(QPointF(0, 0), QSizeF(CoverChanger::coverSize));
        if (m_owner->isUpdating()) {
            QPainterPath clip;
            clip.addRoundedRect(cover, Style::radius, Style::radius);
            // The opacity is cut to a whole step of 255: 255 × 0.35 = 89.25 becomes 89.
            p.fillPath(clip, vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::Scrim), int(255 * Style::dim) / 255.0));
            const QRectF spin(cover.center() - QPointF(Style::spinner / 2.0, Style::spinner / 2.0),
                              QSizeF(Style::spinner, Style::spinner));
            vesk::ui::Spinner::paintSpinner(p, spin, vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
            // Each paint asks for the next one while isUpdating() holds; the first paint after
            // that draws the badge and the chain ends.
            update(); // the spinner turns with the animation clock
            return;
        }
        // On the 60 × 80 cover the badge starts at 60 - 22 + 4 = 42 and 80 - 22 + 4 = 62, and ends
        // at 64 and 84, the widget's own edges.
        const QRectF badge(cover.right() - Style::badge + CoverChanger::badgeOverhang,
                           cover.bottom() - Style::badge + CoverChanger::badgeOverhang, Style::badge, Style::badge);
        p.setPen(QPen(ThemeColor(ColorToken::Background).resolve(), Style::ring));
        p.setBrush(ThemeColor(ColorToken::Accent).resolve());
        // The pen is centred on the outline, so insetting by half its width keeps the ring inside
        // the badge square and unclipped by the widget.
        p.drawEllipse(badge.adjusted(Style::ring / 2, Style::ring / 2, -Style::ring / 2, -Style::ring / 2));
        const QRectF icon(badge.center() - QPointF(Style::badgeIcon / 2.0, Style::badgeIcon / 2.0),
                          QSizeF(Style::badgeIcon, Style::badgeIcon));
        vesk::ui::icons::paint(p, icon, QStringLiteral("camera.fill"), vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
    }

private:
    CoverChanger *m_owner;
};

} // namespace

CoverChanger::CoverChanger(CaptureServices services, QWidget *parent)
    : QAbstractButton(parent)
    , m_sources(new PictureSources(services, this))
{
    setObjectName(QStringLiteral("coverChanger"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(localized(QStringLiteral("books.coverPickerHeader")));
    setFixedSize(sizeHint());
    m_cover = new vesk::ui::BookCover(services.images, QString(), std::nullopt, Style::letterSize, Style::radius, this);
    m_cover->setGeometry(QRect(QPoint(0, 0), coverSize));
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlay = new Overlay(this);
    // Needs setFixedSize() to have run: rect() is then 64 × 84, which leaves room for the badge's
    // overhang.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_updating)
            m_sources->popup();
    });
    // A choice begun before an update can deliver its picture once the update is running; it is
    // dropped then.
    connect(m_sources, &PictureSources::picked, this, [this](const QByteArray &bytes) {
        if (!m_updating)
            Q_EMIT picked(bytes);
    });
}

QSize CoverChanger::sizeHint() const
{
    return coverSize + QSize(badgeOverhang, badgeOverhang);
}

void CoverChanger::setBook(const QString &title, const std::optional<QString> &url)
{
    if (m_cover->title() != title || m_cover->url() != url)
        m_cover->setBook(title, url);
}

void CoverChanger::setUpdating(bool updating)
{
    if (updating == m_updating)
        return;
    // The flag is set before the repaint is requested, since the overlay reads it when it paints;
    // this request also starts the spinner's chain of repaints.
    m_updating = updating;
    setEnabled(!updating);
    m_overlay->update();
}

// QAbstractButton leaves paintEvent() pure virtual, so the override is needed even though it is
// empty.
void CoverChanger::paintEvent(QPaintEvent *)
{
    // The cover and its overlay are children; the button itself draws nothing.
}

} // namespace vesk::books::ui
