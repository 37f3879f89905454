/*
 * Measures and paints one answer card from a stored text and state. Both jobs take their text
 * column from textRect() and use the same font and flags, so the height reported to the layout
 * fits the lines that are later drawn. A new state only needs a repaint, while a new text also
 * asks the layout for a fresh size. When painting, an empty tint() stands for the idle state, and
 * only then do hover, press and focus change the colours.
 */
#include "ui/AnswerOption.h"

#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/ThemeColor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace vesk::ui {

namespace {
constexpr int kPad = 16;
constexpr qreal kRadius = 16;
constexpr qreal kStroke = 2;
constexpr int kSymbol = 22;
constexpr int kGap = 10;
constexpr qreal kFont = 16;
constexpr qreal kTintFill = 0.12;
// Shared by measuring and drawing: different flags could wrap the text into more lines than the
// height allows for.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
} // namespace

AnswerOption::AnswerOption(const QString &text, State state, QWidget *parent)
    : HoverButton(parent), m_text(text), m_state(state)
{
    setObjectName(QStringLiteral("AnswerOption"));
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AnswerOption::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void AnswerOption::setOptionText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setText(text);
    setAccessibleName(text);
    // The new text may wrap to another number of lines, so the layout has to ask for the height
    // again.
    updateGeometry();
    update();
}

std::optional<ColorToken> AnswerOption::tint(State state)
{
    switch (state) {
    case State::Correct: return ColorToken::Success;
    case State::Wrong: return ColorToken::Danger;
    case State::Idle: break;
    }
    return std::nullopt;
}

QString AnswerOption::symbol(State state)
{
    switch (state) {
    case State::Correct: return QStringLiteral("checkmark.circle.fill");
    case State::Wrong: return QStringLiteral("xmark.circle.fill");
    case State::Idle: break;
    }
    return {};
}

// At width 300 the column is 300 - 32 - 22 - 10 = 236 px wide; very narrow widths stop at 10. The
// height of 10000 just leaves room to wrap.
QRect AnswerOption::textRect(int width) const
{
    // Room for the symbol is kept in every state, so answering never re-wraps the text.
    return QRect(kPad, kPad, qMax(10, width - 2 * kPad - kSymbol - kGap), 10000);
}

int AnswerOption::heightForWidth(int width) const
{
    const QFontMetrics fm(systemFont(kFont, QFont::Bold));
    const QRect text = fm.boundingRect(textRect(width), kTextFlags, m_text);
    return qMax(text.height(), kSymbol) + 2 * kPad;
}

QSize AnswerOption::sizeHint() const
{
    const QFontMetrics fm(systemFont(kFont, QFont::Bold));
    // A 200 px text gives 264, which textRect() turns back into 200, so it stays on one line. A
    // 600 px text is capped at 520 and wraps within 456.
    const int w = qMin(520, fm.horizontalAdvance(m_text) + 2 * kPad + kSymbol + kGap);
    return {w, heightForWidth(w)};
}

QSize AnswerOption::minimumSizeHint() const
{
    // The height is the one at width 240, not at the 104 px minimum, where a long text would wrap
    // into a much taller card.
    return {2 * kPad + kSymbol + kGap + 40, heightForWidth(240)};
}

void AnswerOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::optional<ColorToken> t = tint(m_state);
    // The pen is centred on the path, so half the stroke is inset to keep the border inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    QPainterPath shape;
    shape.addRoundedRect(frame, kRadius, kRadius);
    QColor fill = t ? withAlpha(Theme::color(*t), kTintFill) : Theme::background();
    if (!t && isEnabled() && (isDown() || isHovered()))
        fill = isDown() ? Theme::border() : Theme::fill();
    p.fillPath(shape, fill);
    QColor stroke = t ? Theme::color(*t) : Theme::border();
    if (!t && hasFocus())
        stroke = Theme::accent();
    p.setPen(QPen(stroke, kStroke));
    p.drawPath(shape);

    p.setFont(systemFont(kFont, QFont::Bold));
    p.setPen(t ? Theme::color(*t) : Theme::textPrimary());
    QRect text = textRect(width());
    // Replaces the measuring height with the card's inner height, so that vertical centring works
    // against the card.
    text.setHeight(height() - 2 * kPad);
    p.drawText(text, kTextFlags, m_text);
    if (t) {
        const QRectF icon(width() - kPad - kSymbol, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
        icons::paint(p, icon, symbol(m_state), Theme::color(*t));
    }
}

} // namespace vesk::ui
