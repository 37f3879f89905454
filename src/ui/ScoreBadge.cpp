/*
 * Draws an icon and a short text on a capsule sized to fit them. The same measurement serves the
 * layout and the painting, and subclasses supply the colours, which are resolved at each paint.
 */
#include "ui/ScoreBadge.h"

#include "ui/Capsule.h"
#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/ThemedWidget.h"

#include <QFontMetrics>
#include <QPainter>

namespace vesk::ui {

namespace {
constexpr qreal kFont = 12;
constexpr int kPadX = 12;
constexpr int kPadY = 6;
constexpr int kIcon = 12;
constexpr int kGap = 4;
} // namespace

CountCapsule::CountCapsule(QString icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void CountCapsule::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The width depends on the text, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize CountCapsule::sizeHint() const
{
    const QFontMetrics fm(systemFont(kFont, QFont::Bold));
    // A text 20 px wide gives 24 + 12 + 4 + 20 = 60 px. The font must match the one in paintEvent,
    // or the text will not fit.
    return {kPadX * 2 + kIcon + kGap + fm.horizontalAdvance(m_text), kPadY * 2 + fm.height()};
}

void CountCapsule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // Keeps the capsule at its natural size, centred, if the widget is given more room.
    const QRectF capsule((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0, hint.width(), hint.height());
    fillCapsule(p, capsule, background().resolve());
    const QColor fg = foreground().resolve();
    const QRectF icon(capsule.left() + kPadX, capsule.center().y() - kIcon / 2.0, kIcon, kIcon);
    icons::paint(p, icon, m_icon, fg);
    p.setPen(fg);
    p.setFont(systemFont(kFont, QFont::Bold));
    // The box runs to the capsule's edge, so the right padding is spare room for the text.
    p.drawText(QRectF(icon.right() + kGap, capsule.top(), capsule.right() - icon.right() - kGap, capsule.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

ScoreBadge::ScoreBadge(int score, QWidget *parent) : CountCapsule(QStringLiteral("star.fill"), parent)
{
    setObjectName(QStringLiteral("ScoreBadge"));
    m_score = score;
    setText(QString::number(score));
}

void ScoreBadge::setScore(int score)
{
    m_score = score;
    setText(QString::number(score));
}

} // namespace vesk::ui
