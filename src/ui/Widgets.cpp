/*
 * Provides small themed widgets and the helpers that colour them. Theme changes run through
 * followTheme: widgets that paint themselves just repaint, while those that draw through a palette
 * write it again. The two text edits take their height from the laid-out document, so they refit
 * both when the document's size changes and when their own width does. The fitted label works the
 * other way round: it takes the room it is given and looks for a font scale, then for a cut, that
 * makes its text fit.
 */
#include "ui/Widgets.h"

#include "ui/ClampedLabel.h"
#include "ui/Components.h"
#include "core/i18n/Localization.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextCursor>
#include <QTextDocument>

namespace vesk::ui {

// The text is turned into rich text, which escapes any markup in it and lets Qt wrap a long
// tooltip. An empty text clears the tooltip.
void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

// Runs `apply` at once and again after each appearance change, so whatever it uses must already
// exist at the call. `owner` is the connection's context: the connection ends with it, which keeps
// a closure that captured the widget from running afterwards.
void followTheme(QObject *owner, std::function<void()> apply)
{
    apply();
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, owner, [apply] { apply(); });
}

// Each call adds a connection and leaves earlier ones in place. They run in the order they were
// made, so the token of the last call wins after a theme change too.
void fillBackground(QWidget *widget, ColorToken token)
{
    widget->setAutoFillBackground(true);
    followTheme(widget, [widget, token] {
        QPalette p = widget->palette();
        p.setColor(QPalette::Window, Theme::color(token));
        widget->setPalette(p);
    });
}

QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent)
{
    QLabel *l = themedLabel(text, pixelSize, weight, color, parent);
    l->setWordWrap(true);
    return l;
}

// ---- PictureCloseButton ----

PictureCloseButton::PictureCloseButton(QWidget *parent) : HoverButton(parent)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(localized(QStringLiteral("common.close")));
    setAccessibleDescription(localized(QStringLiteral("common.escapeCloses")));
    setToolTip(localized(QStringLiteral("common.closeWithEscape")));
}

void PictureCloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    // A soft dark halo first, so the disc's edge stands off a bright picture.
    p.setPen(QPen(withAlpha(Theme::color(ColorToken::Scrim), 60 / 255.0), 2));
    // Pressed is tested before hovered because a button held down by the mouse is normally hovered
    // as well.
    p.setBrush(withAlpha(Theme::color(ColorToken::Scrim), (isDown() ? 190 : isHovered() ? 170 : 140) / 255.0));
    p.drawEllipse(disc);
    p.setPen(QPen(withAlpha(Theme::color(ColorToken::TextOnColor), 110 / 255.0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    const qreal icon = 16;
    icons::paint(p, QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon), QStringLiteral("xmark"), Theme::color(ColorToken::TextOnColor));
}

// ---- RoundIconButton ----

RoundIconButton::RoundIconButton(const QString &iconName, int diameter, int iconSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(iconName)
    , m_diameter(diameter)
    , m_iconSize(iconSize)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab but not focused by a click, so pressing it leaves the focus where it was,
    // for example in a text field.
    setFocusPolicy(Qt::TabFocus);
    followTheme(this, [this] { update(); });
}

// Without a fill only the icon is drawn; without a tint the icon takes TextOnColor.
void RoundIconButton::setColors(std::optional<ColorToken> fill, std::optional<ColorToken> tint)
{
    m_fill = fill;
    m_tint = tint;
    update();
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_fill) {
        QColor fill = Theme::color(*m_fill);
        if (isDown())
            fill = fill.darker(115);
        p.setBrush(fill);
        p.drawEllipse(rect());
    }
    QColor tint = m_tint ? Theme::color(*m_tint) : Theme::color(ColorToken::TextOnColor);
    // With no disc to darken, the icon's own colour has to show the press.
    if (!m_fill && isDown())
        tint = Theme::textPrimary();
    const QPixmap pm = icons::pixmap(m_icon, tint, m_iconSize, devicePixelRatioF());
    const QPointF at((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0);
    p.drawPixmap(at, pm);
}

// ---- CapsuleChip ----

CapsuleChip::CapsuleChip(const QString &title, bool filled, QWidget *parent)
    : QAbstractButton(parent)
    , m_filled(filled)
{
    setText(title);
    setFont(systemFont(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    followTheme(this, [this] { update(); });
}

// Leaves 12 px on each side of the title and 7 px above and below: a title 60 wide and 15 high
// gives 84 by 29.
QSize CapsuleChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 24, fm.height() + 14};
}

void CapsuleChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    // The half-pixel inset puts the 1 px rim on pixel centres, so it stays crisp and inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor accent = Theme::accent();
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? accent.darker(110) : accent);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(Theme::color(ColorToken::TextOnColor));
    } else {
        QColor rim = accent;
        rim.setAlphaF(0.25);
        p.setPen(QPen(rim, 1));
        p.setBrush(isDown() ? Theme::accentSoft() : QColor(Qt::transparent));
        p.drawRoundedRect(r, radius, radius);
        p.setPen(accent);
    }
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- Panel ----

Panel::Panel(ColorToken fill, int radius, QWidget *parent)
    : QFrame(parent)
    , m_fill(fill)
    , m_radius(radius)
{
    followTheme(this, [this] { update(); });
}

void Panel::setFill(ColorToken fill, qreal opacity)
{
    m_fill = fill;
    m_opacity = opacity;
    update();
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor c = Theme::color(m_fill);
    // The opacity multiplies the token's own alpha instead of replacing it: a token at 0.5 with
    // opacity 0.5 is drawn at 0.25.
    c.setAlphaF(c.alphaF() * m_opacity);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// ---- GrowingTextField ----

GrowingTextField::GrowingTextField(int maxLines, QWidget *parent, qreal pixelSize)
    : QTextEdit(parent)
    , m_maxLines(maxLines)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(systemFont(pixelSize));
    setTabChangesFocus(true);
    // Without the margin the document's height is that of its lines alone, which fit() compares
    // with multiples of the line spacing.
    document()->setDocumentMargin(0);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Text, Theme::textPrimary());
        p.setColor(QPalette::PlaceholderText, Theme::textSecondary());
        setPalette(p);
    });
    fit();
}

// Values below 1 count as 1. `lines` must not exceed m_maxLines, since std::clamp in fit() needs
// its lower bound not to be above the upper one.
void GrowingTextField::setMinLines(int lines)
{
    m_minLines = std::max(1, lines);
    fit();
}

// Follows the content between the two line limits. With 20 px lines, a minimum of 1 and a maximum
// of 5, content of 60 gives 60, and content of 140 gives 100 with scrolling allowed. The resize
// this causes calls fit() again, which ends there because setting the same height sends no further
// resize.
void GrowingTextField::fit()
{
    const int line = QFontMetrics(font()).lineSpacing();
    const int content = int(std::ceil(document()->size().height()));
    setFixedHeight(std::clamp(content, line * m_minLines, line * m_maxLines));
    setVerticalScrollBarPolicy(content > line * m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GrowingTextField::resizeEvent(QResizeEvent *event)
{
    // The base class goes first: it lays the document out at the new width, and fit() reads the
    // height that results.
    QTextEdit::resizeEvent(event);
    fit();
}

// ---- StreamingText ----

StreamingText::StreamingText(const QString &text, qreal pixelSize, ColorToken color, int maxWidth, QWidget *parent)
    : QTextEdit(parent)
    , m_maxWidth(maxWidth)
    , m_token(color)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A right click goes to the parent's menu.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The viewport is a widget of its own and the one under the mouse, so it needs the policy too.
    viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFont(systemFont(pixelSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    document()->setDocumentMargin(0);
    // Text that arrives in pieces would otherwise add an undo step for each piece.
    document()->setUndoRedoEnabled(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Text, m_color.value_or(Theme::color(m_token)));
        setPalette(p);
    });
    // Comes last because measure() needs the font set above.
    setText(text);
}

// Text that extends the present one is appended, anything else replaces the document. After "Hel",
// "Hello" inserts only "lo", so the earlier text and a selection inside it stay; "Help" after
// "Hello" sets everything anew. m_text is updated before measure(), which reads it.
void StreamingText::setText(const QString &text)
{
    if (text == m_text)
        return;
    if (text.size() > m_text.size() && QStringView(text).startsWith(m_text)) {
        const qsizetype from = m_text.size();
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(text.mid(from));
        m_text = text;
        measure(from);
    } else {
        setPlainText(text);
        m_text = text;
        // measure() only ever raises the width, so without this reset a shorter replacement would
        // keep the old one. Appending needs no reset, as lines can only get longer.
        m_naturalWidth = 0;
        measure(0);
    }
    updateGeometry();
}

// The colour is also kept in m_color, which the theme closure prefers to the token, so it outlasts
// appearance changes.
void StreamingText::setTextColor(const QColor &color)
{
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

// Measures the lines that changed from `from` on, until one is as wide as the widget may be:
// a long answer costs one line's measure, not a pass over the whole text at each piece.
void StreamingText::measure(qsizetype from)
{
    if (m_naturalWidth >= m_maxWidth)
        return;
    const QFontMetrics metrics(font());
    // Goes back to the start of the line that the new piece continues. For "ab\ncd" extended by
    // "ef", from is 5, the newline is found at 2, and "cdef" is measured whole.
    qsizetype start = m_text.lastIndexOf(QLatin1Char('\n'), std::max<qsizetype>(0, from - 1));
    start = start < 0 ? 0 : start + 1;
    // `<=` lets an empty last line through: for "a\n" the second pass starts at 2, the text's
    // size, counts the empty line as 2 px and moves start to 3, which ends the loop.
    while (start <= m_text.size() && m_naturalWidth < m_maxWidth) {
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = m_text.size();
        // A line longer than the widest a line may be is wide enough whatever its letters.
        const QStringView line = QStringView(m_text).sliced(start, std::min<qsizetype>(end - start, m_maxWidth));
        m_naturalWidth = std::min(m_maxWidth, std::max(m_naturalWidth, metrics.horizontalAdvance(line.toString()) + 2));
        start = end + 1;
    }
}

// The height is the one fit() last set, since it depends on the width the layout gives, not on the
// natural width.
QSize StreamingText::sizeHint() const
{
    return QSize(m_naturalWidth, height());
}

// Has no upper limit, as the scroll bars are off and the whole text must show. An empty document
// still gets one line.
void StreamingText::fit()
{
    const int content = int(std::ceil(document()->size().height()));
    if (content != height())
        setFixedHeight(std::max(content, QFontMetrics(font()).lineSpacing()));
}

void StreamingText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fit();
}

// ---- FittedLabel ----

FittedLabel::FittedLabel(const QString &text, const QFont &font, qreal minimumScale, QWidget *parent)
    : QLabel(parent), m_full(text), m_base(font), m_minimumScale(minimumScale)
{
    // The text is measured with font metrics as plain characters, so it must be drawn as such. The
    // accessible name keeps the full text when the label shows a cut one.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFont(font);
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {
// Whether `text` in `font` wraps into at most `lines` lines of `width`.
bool fitsLines(const QString &text, const QFont &font, int width, int lines)
{
    // The height of 100000 leaves wrapping unlimited, so the result can be compared with the
    // allowed lines. The width test catches a single word wider than the line, which word wrapping
    // does not break.
    const QFontMetrics fm(font);
    const QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return r.width() <= width && r.height() <= lines * fm.lineSpacing() + 1;
}
} // namespace

void FittedLabel::setMaxLines(int lines)
{
    m_maxLines = qMax(1, lines);
    setWordWrap(m_maxLines > 1);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    fit();
}

// m_full is the source and text() just what fits at present. A plain setText() would be
// overwritten by the next fit().
void FittedLabel::setFittedText(const QString &text)
{
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    fit();
}

// The font must be sized in pixels: pixelSize() is -1 for one sized in points, and fit()
// multiplies that value.
void FittedLabel::setBaseFont(const QFont &font)
{
    m_base = font;
    updateGeometry();
    fit();
}

// Measured from the full text and the base font, not from what is shown. A hint taken from a
// shrunken label would keep it small even when room comes back.
QSize FittedLabel::sizeHint() const
{
    const QFontMetrics fm(m_base);
    if (m_maxLines > 1) {
        const int w = qMin(fm.horizontalAdvance(textForLines(m_full, 600, 1)) + 4, 600);
        return {w, heightForWidth(w)};
    }
    // The 4 px added here exceed the 2 px that fit() takes off: a text 100 wide hints 104, leaves
    // room for 102 and keeps its full size.
    return {fm.horizontalAdvance(textForLines(m_full, 4000, 1)) + 4, fm.height()};
}

QSize FittedLabel::minimumSizeHint() const { return {20, QFontMetrics(m_base).height()}; }

int FittedLabel::heightForWidth(int width) const
{
    const QFontMetrics fm(m_base);
    if (m_maxLines <= 1)
        return fm.height();
    // Asking for one line more than allowed keeps a text that is too long recognisable as such
    // after the cut.
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width - 2), 100000), Qt::TextWordWrap,
                                    textForLines(m_full, width, m_maxLines + 1));
    // Rounds up to whole lines, then limits them: with 20 px spacing, a height of 45 makes 3
    // lines, and a maximum of 2 brings the result to 40.
    const int lines = qBound(1, (r.height() + fm.lineSpacing() - 1) / qMax(1, fm.lineSpacing()), m_maxLines);
    return lines * fm.lineSpacing();
}

void FittedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedLabel::fit()
{
    const int room = qMax(1, width() - 2);
    // As much as the smallest size could show: a longer text is cut before it is measured.
    const QString full = textForLines(m_full, room / qMax(0.05, m_minimumScale), m_maxLines + 1);
    QFont f = m_base;
    if (m_maxLines > 1) {
        // The largest scale (in 5 % steps) at which the text wraps into the allowed lines.
        m_scale = 1.0;
        // Each pass tests the font made by the pass before, starting with the base font. From 15
        // px the first steps give 14 and 13, because the pixel size is truncated.
        while (m_scale > m_minimumScale && !fitsLines(full, f, room, m_maxLines)) {
            m_scale = qMax(m_minimumScale, m_scale - 0.05);
            f.setPixelSize(qMax(1, int(m_base.pixelSize() * m_scale)));
        }
        setFont(f);
        QString shown = full;
        if (!fitsLines(shown, f, room, m_maxLines)) {
            // Still too long at the smallest size: cut the last line at the longest start that
            // fits with the ellipsis.
            qsizetype fits = 1;
            qsizetype over = shown.size();
            // Halves the gap between a length taken to fit and one that does not. With 10
            // characters of which 6 fit, mid is 5 (fits), 7 (too long), then 6 (fits), and the
            // search stops with 6.
            while (over - fits > 1) {
                const qsizetype mid = (fits + over) / 2;
                if (fitsLines(shown.left(mid) + QStringLiteral("…"), f, room, m_maxLines))
                    fits = mid;
                else
                    over = mid;
            }
            // A low surrogate at the cut means its high half is the last unit kept. With a pair at
            // 5 and 6 and a cut at 6, fits goes back to 5.
            if (fits < shown.size() && shown.at(fits).isLowSurrogate())
                --fits;
            shown = shown.left(qMax<qsizetype>(1, fits)).trimmed() + QStringLiteral("…");
        }
        // Setting a label's text asks for a new layout, so it is done only for a real change;
        // fit() runs at each resize.
        if (text() != shown)
            setText(shown);
        return;
    }
    const qreal natural = QFontMetrics(m_base).horizontalAdvance(full);
    // A text 200 wide in a room of 150 gives 0.75; with a minimum of 0.8 it stays at 0.8 and the
    // elision below removes the rest. An empty text has width 0 and takes the first branch, so
    // nothing is divided by zero.
    m_scale = natural <= room ? 1.0 : qMax(m_minimumScale, room / natural);
    f.setPixelSize(qMax(1, int(m_base.pixelSize() * m_scale)));
    setFont(f);
    const QString shown = QFontMetrics(f).elidedText(full, Qt::ElideRight, room);
    if (text() != shown)
        setText(shown);
}

// ---- Divider ----

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    // The border colour is read when painting, so a theme change needs only a repaint.
    followTheme(this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::border());
}

} // namespace vesk::ui
