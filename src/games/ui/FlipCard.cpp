/*
 * Draws a two-sided card as a button and turns it about its vertical axis. Each side is painted
 * into a pixmap by paintFace() and kept until invalidate() drops both, on a new card, a resize or
 * a theme change. setFlipped() runs an animation that moves m_angle between 0 for the front and
 * 180 for the back, and paintEvent() draws the cached side in perspective for that angle. Clicks
 * don't turn the card by themselves: the owner has to call setFlipped().
 */
#include "games/ui/FlipCard.h"

#include "games/Flashcards.h"
#include "ui/AnimationClock.h"
#include "ui/Card.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"

#include <QKeyEvent>
#include <QtMath>

#include <cmath>
#include <QMatrix4x4>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace vesk::games::ui {

namespace {

struct FaceStyle
{
    static constexpr qreal radius = 28;
    static constexpr int pad = 24;
    static constexpr int spacing = 14;
    static constexpr qreal captionSize = 12;
    static constexpr qreal captionSpacing = 2;
    static constexpr qreal captionOpacity = 0.7;
    static constexpr qreal wordSize = 46;
    static constexpr qreal hintSize = 12;
    static constexpr qreal hintOpacity = 0.5;
    static constexpr int hintGap = 20;
    static constexpr qreal detailSize = 14;
    static constexpr int backSpacing = 12;
    static constexpr qreal minimumScale = 0.5;
    // How far the eye stands from the card, in card widths: the perspective of the turn.
    static constexpr qreal eyeDistance = 3.0;
};

// A font shrunk (down to half) until `text` fits `width` within `lines` lines.
QFont fitted(QFont font, const QString &text, int width, int lines)
{
    // Expects a font with its size in pixels: pixelSize() is -1 for one set in points, and the
    // text would come out at 1 px. From 46 px the sizes tried are 46, 43, 41 and so on.
    const int base = font.pixelSize();
    for (qreal scale = 1.0; scale >= FaceStyle::minimumScale; scale -= 0.05) {
        font.setPixelSize(qMax(1, int(base * scale)));
        const QFontMetrics fm(font);
        const QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::AlignHCenter, text);
        // The width test catches a single long word, which word wrapping can't break. One pixel of
        // excess height is let through.
        if (r.width() <= width && r.height() <= lines * fm.lineSpacing() + 1)
            return font;
    }
    // Nothing fitted, so the smallest size tried is used and the text may still run over.
    return font;
}

struct Block
{
    QString text;
    QFont font;
    QColor color;
    int lines;
    int gapBefore;
};

} // namespace

FlipCard::FlipCard(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("FlipCard"));
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Flashcard"));
    // The kit's ring, set off by a band of the background: it shows on the accent back too.
    vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, FaceStyle::radius);
    vesk::ui::followTheme(this, [this] { invalidate(); });
}

void FlipCard::setCard(const GameWord &card)
{
    m_card = card;
    // The turn is stopped before the angle is reset, or its next step would overwrite the 0. The
    // new card starts on its front with no animation, so its translation isn't shown on the way.
    if (m_turn)
        m_turn->stop();
    m_flipped = false;
    m_angle = 0;
    setAccessibleDescription(card.word);
    invalidate();
}

void FlipCard::setFlipped(bool flipped)
{
    if (flipped == m_flipped)
        return;
    // Changes at once, ahead of the animation: m_flipped is where the card is going, m_angle where
    // it is.
    m_flipped = flipped;
    setAccessibleDescription(flipped ? m_card.translation : m_card.word);
    const qreal target = flipped ? 180 : 0;
    if (m_turn)
        m_turn->stop();
    if (vesk::ui::AnimationClock::instance().reduceMotion()) {
        setAngle(target);
        return;
    }
    auto *turn = new QVariantAnimation(this);
    turn->setStartValue(m_angle);
    turn->setEndValue(target);
    // A turn reversed partway takes only its share of the time: going back from 60 to 0 degrees
    // lasts a third of turnMs, so the average speed stays the same.
    turn->setDuration(int(turnMs * std::abs(target - m_angle) / 180.0));
    turn->setEasingCurve(QEasingCurve::InOutQuad);
    connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setAngle(v.toReal()); });
    m_turn = turn;
    turn->start(QAbstractAnimation::DeleteWhenStopped);
}

void FlipCard::setAngle(qreal degrees)
{
    m_angle = std::clamp(degrees, qreal(0), qreal(180));
    update();
}

bool FlipCard::isTurning() const
{
    return m_turn && m_turn->state() == QAbstractAnimation::Running;
}

int FlipCard::translationPixelSize() const
{
    return FlashcardRules::translationPixelSize(m_card.translation);
}

void FlipCard::keyPressEvent(QKeyEvent *event)
{
    // animateClick() ends in the same clicked signal as the mouse; the base class deals with the
    // other keys, Space among them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FlipCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    invalidate();
}

void FlipCard::invalidate()
{
    m_front = QPixmap();
    m_back = QPixmap();
    update();
}

const QPixmap &FlipCard::face(bool back)
{
    QPixmap &cached = back ? m_back : m_front;
    // The size test also catches a move to a screen with another pixel ratio. It rounds size()
    // times the ratio just as paintFace() does: 300 x 421 at 1.5 gives 450 x 632 in both, so the
    // cached side keeps matching.
    if (cached.isNull() || cached.size() != size() * devicePixelRatioF())
        cached = paintFace(back);
    return cached;
}

QPixmap FlipCard::paintFace(bool back) const
{
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap(size() * dpr);
    // With the ratio set before the painter opens, the drawing below works in widget coordinates
    // whatever the scale of the screen.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF frame(0, 0, width(), height());
    vesk::ui::paintCard(p, frame,
                        {.radius = FaceStyle::radius, .fill = back ? vesk::ui::ColorToken::Accent : vesk::ui::ColorToken::TextPrimary});
    const QColor ink = back ? vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor) : vesk::ui::Theme::background();
    // A 300 px card leaves 252 px for text; below 88 px the floor of 40 takes over, so the width
    // can't reach zero or less.
    const int room = qMax(40, width() - 2 * FaceStyle::pad);

    QList<Block> blocks;
    QFont caption = vesk::ui::systemFont(FaceStyle::captionSize, QFont::Bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, FaceStyle::captionSpacing);
    blocks.append({back ? QStringLiteral("TRANSLATION") : QStringLiteral("WORD"), caption,
                   vesk::ui::withAlpha(ink, FaceStyle::captionOpacity), 1, 0});
    if (!back) {
        blocks.append({m_card.word, fitted(vesk::ui::systemFont(FaceStyle::wordSize, QFont::Black), m_card.word, room, 2),
                       ink, 2, FaceStyle::spacing});
    } else {
        const int size = FlashcardRules::translationPixelSize(m_card.translation);
        blocks.append({m_card.translation, fitted(vesk::ui::systemFont(size, QFont::Black), m_card.translation, room, 3),
                       ink, 3, FaceStyle::spacing});
        if (!m_card.example.isEmpty()) {
            QFont italic = vesk::ui::systemFont(FaceStyle::detailSize);
            italic.setItalic(true);
            blocks.append({QStringLiteral("\u201C") + FlashcardRules::backExample(m_card) + QStringLiteral("\u201D"),
                           italic, ink, 4, FaceStyle::backSpacing});
        }
        if (m_card.note)
            blocks.append({*m_card.note, vesk::ui::systemFont(FaceStyle::detailSize), ink, 3, FaceStyle::backSpacing});
    }

    // Lay the blocks out as one centred column.
    QList<QRect> rects;
    int total = 0;
    for (const Block &b : blocks) {
        const QFontMetrics fm(b.font);
        QRect r = fm.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap | Qt::AlignHCenter, b.text);
        // Text beyond the allowed lines is cut: the height is capped here and drawText() clips to
        // that rectangle.
        r.setHeight(qMin(r.height(), b.lines * fm.lineSpacing()));
        rects.append(r);
        total += b.gapBefore + r.height();
    }
    const int hintHeight = back ? 0 : FaceStyle::hintGap + QFontMetrics(vesk::ui::systemFont(FaceStyle::hintSize)).height();
    // Centres the text and the hint as one group. With a height of 400, text of 200 and a hint of
    // 36, y starts at 82 and leaves 82 below.
    int y = int((height() - total - hintHeight) / 2.0);
    for (int i = 0; i < blocks.size(); ++i) {
        y += blocks[i].gapBefore;
        p.setFont(blocks[i].font);
        p.setPen(blocks[i].color);
        p.drawText(QRect(FaceStyle::pad, y, room, rects[i].height()),
                   Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, blocks[i].text);
        y += rects[i].height();
    }
    if (!back) {
        y += FaceStyle::hintGap;
        const QFont hintFont = vesk::ui::systemFont(FaceStyle::hintSize);
        const QFontMetrics fm(hintFont);
        const QString hint = QStringLiteral("Tap to flip");
        const int icon = fm.height();
        const int w = icon + 6 + fm.horizontalAdvance(hint);
        const QColor faint = vesk::ui::withAlpha(ink, FaceStyle::hintOpacity);
        const int x = (width() - w) / 2;
        vesk::ui::icons::paint(p, QRectF(x, y, icon, icon), QStringLiteral("hand.tap"), faint);
        p.setFont(hintFont);
        p.setPen(faint);
        p.drawText(QRect(x + icon + 6, y, w, icon), Qt::AlignLeft | Qt::AlignVCenter, hint);
    }
    return pixmap;
}

void FlipCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The sides swap when the card is edge-on and shows no width. At 120 degrees the back is drawn
    // at -60, and at 180 it lies flat at 0.
    const bool back = m_angle > 90;
    // The back is turned by a further half turn, so its text reads the right way round.
    const qreal shown = back ? m_angle - 180 : m_angle;
    const QPixmap &pixmap = face(back);
    // A side lying flat is copied without a transform, so its text stays sharp.
    if (qFuzzyIsNull(shown)) {
        p.drawPixmap(0, 0, pixmap);
    } else {
        QMatrix4x4 turn;
        turn.rotate(float(shown), 0, 1, 0);
        const QPointF centre(width() / 2.0, height() / 2.0);
        // Around the card's centre: to the origin, turned in perspective, shrunk so the nearer
        // edge keeps the card's own height (nothing is cut off at the top and bottom), and back.
        const qreal eye = width() * FaceStyle::eyeDistance;
        // At 60 degrees a 300 px card has eye 900 and nearer about 130, so fit is about 0.856.
        // Perspective enlarges the near edge by 900 / 770, about 1.169, and the product of the two
        // is 1.
        const qreal nearer = std::abs(std::sin(qDegreesToRadians(shown))) * width() / 2.0;
        const qreal fit = (eye - nearer) / eye;
        const QTransform t = QTransform::fromTranslate(-centre.x(), -centre.y())
            * turn.toTransform(float(eye)) * QTransform::fromScale(fit, fit)
            * QTransform::fromTranslate(centre.x(), centre.y());
        p.setTransform(t);
        // While it turns the card moves too fast for filtering to show; unfiltered it stays
        // well inside a frame's time.
        p.drawPixmap(0, 0, pixmap);
        p.resetTransform();
    }
}

} // namespace vesk::games::ui
