/*
 * Small self-painted widgets and helpers in the theme's colours. Constructors register with
 * followTheme, which triggers a repaint or a palette update when the appearance changes; paint
 * handlers look colours up in Theme each time, so a repaint is enough to pick up new ones. Pressed
 * and disabled looks are also worked out while painting.
 */
#include "wordcard/Widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace vesk::wordcard {

using ui::ColorToken;
using ui::Theme;

QFont pixelFont(qreal pixelSize, QFont::Weight weight)
{
    QFont f;
    // QFont takes whole pixels only, so 12.5 becomes 13.
    f.setPixelSize(int(std::lround(pixelSize)));
    f.setWeight(weight);
    return f;
}

QPixmap tintedIcon(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    static QHash<QString, QSvgRenderer *> renderers;
    // A reference into the hash, so the assignment below stores the new renderer. Renderers stay
    // for the life of the program; one that failed to load stays too, and its name keeps giving an
    // empty pixmap without another load.
    QSvgRenderer *&renderer = renderers[name];
    if (!renderer)
        renderer = new QSvgRenderer(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    if (!renderer->isValid())
        return {};
    // Drawn in device pixels to stay sharp: size 12 at a ratio of 1.5 gives 18.
    const int px = int(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(px, px);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        renderer->render(&p, QRectF(0, 0, px, px));
        // SourceIn keeps the alpha already drawn and replaces the colour, so the icon serves only
        // as a mask and its own colours are lost.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
    }
    // Set after painting, which worked in device pixels; from here on the 18-pixel example counts
    // as 12 logical pixels. The block above has already ended the painter.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

void followTheme(QObject *owner, std::function<void()> apply)
{
    // Applies once at once, so callers need no separate first set-up. Passing the owner as context
    // ends the connection when it is destroyed, which is why callbacks may capture it.
    apply();
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, owner, [apply] { apply(); });
}

QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Markup in the text shows as plain characters instead of being interpreted.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(pixelFont(pixelSize, weight));
    followTheme(l, [l, color] {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Theme::color(color));
        l->setPalette(p);
    });
    return l;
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
    // Reached by Tab but not by a click, so pressing the button leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    followTheme(this, [this] { update(); });
}

void RoundIconButton::setColors(ColorToken fill, std::optional<ColorToken> tint)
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
    QColor fill = Theme::color(m_fill);
    if (isDown())
        fill = fill.darker(115);
    p.setBrush(fill);
    p.drawEllipse(rect());
    const QColor tint = m_tint ? Theme::color(*m_tint) : QColor(Qt::white);
    const QPixmap pm = tintedIcon(m_icon, tint, m_iconSize, devicePixelRatioF());
    // Centred in logical pixels: a diameter of 30 with an icon of 12 starts at 9.
    const QPointF at((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0);
    p.drawPixmap(at, pm);
}

// ---- CapsuleChip ----

CapsuleChip::CapsuleChip(const QString &title, bool filled, QWidget *parent)
    : QAbstractButton(parent)
    , m_filled(filled)
{
    setText(title);
    setFont(pixelFont(12, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    followTheme(this, [this] { update(); });
}

QSize CapsuleChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // Adds 12 pixels at each side and 7 above and below; the painted capsule fills the whole
    // widget.
    return {fm.horizontalAdvance(text()) + 24, fm.height() + 14};
}

void CapsuleChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    // Half a pixel inwards puts the centre of the 1-pixel rim inside the widget, so its outer half
    // is not cut off.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    QColor accent = Theme::accent();
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? accent.darker(110) : accent);
        p.drawRoundedRect(r, radius, radius);
        // The pen that drew the outline also colours the text, so it is set anew after the shape.
        p.setPen(Qt::white);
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

// ---- SelectChip ----

SelectChip::SelectChip(const QString &title, bool selected, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    setText(title);
    setFont(pixelFont(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    followTheme(this, [this] { update(); });
}

void SelectChip::setSelected(bool selected)
{
    // Setting the same state again costs no repaint.
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

QSize SelectChip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 28, fm.height() + 14};
}

void SelectChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    p.setPen(QPen(m_selected ? Theme::accent() : Theme::border(), 1));
    p.setBrush(m_selected ? Theme::accentSoft() : Theme::surface());
    p.drawRoundedRect(r, radius, radius);
    p.setPen(m_selected ? Theme::accent() : Theme::textPrimary());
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
    // Multiplied, not replaced, so a translucent theme colour stays translucent: alpha 0.5 at
    // opacity 0.5 paints at 0.25.
    c.setAlphaF(c.alphaF() * m_opacity);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// ---- BusyIndicator ----

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    followTheme(this, [this] { update(); });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the size but never gets thinner than 2: a diameter of 18 gives 2, 36
    // gives 4. Insetting by the full width keeps the stroke, which is centred on its path, inside
    // the widget.
    const qreal w = std::max(2.0, m_diameter / 9.0);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    p.setPen(QPen(Theme::border(), w));
    p.drawEllipse(r);
    p.setPen(QPen(Theme::textSecondary(), w, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: this starts at
    // the top and runs 100 degrees clockwise.
    p.drawArc(r, 90 * 16, -100 * 16);
}

// ---- GrowingTextField ----

GrowingTextField::GrowingTextField(int maxLines, QWidget *parent, qreal pixelSize)
    : QTextEdit(parent)
    , m_maxLines(maxLines)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(pixelFont(pixelSize));
    // Tab moves on to the next widget instead of typing a tab character.
    setTabChangesFocus(true);
    document()->setDocumentMargin(0);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    // Typing, pasting and rewrapping all change the document's size, so this one signal keeps the
    // height in step.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Text, Theme::textPrimary());
        p.setColor(QPalette::PlaceholderText, Theme::textSecondary());
        setPalette(p);
    });
    fit();
}

void GrowingTextField::fit()
{
    const int line = QFontMetrics(font()).lineSpacing();
    const int content = int(std::ceil(document()->size().height()));
    // The height follows the text between one line and the maximum; maxLines must be at least 1,
    // or the clamp bounds would cross. With lines of 20 and a maximum of 5, content of 60 gives
    // 60, while 130 gives 100 and allows the scroll bar.
    setFixedHeight(std::clamp(content, line, line * m_maxLines));
    setVerticalScrollBarPolicy(content > line * m_maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GrowingTextField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A new width can wrap the text differently. fit changes only the height, and repeating it
    // with the same result causes no further resize.
    fit();
}

// ---- Divider ----

Divider::Divider(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    followTheme(this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::border());
}

} // namespace vesk::wordcard
