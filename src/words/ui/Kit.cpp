/*
 * Draws the small controls and symbols of the word screens and carries their toast and speech
 * requests to handlers set at run time. Two process-wide sinks hold those handlers, and requests
 * are dropped until one is set. Painted colours are read from Theme during each paint, so a
 * repaint is enough to follow an appearance change, while labels and the scroll bar keep a palette
 * or style sheet that is rebuilt on appearanceChanged. CardSection stacks row widgets on a painted
 * Card, and SheetPage supplies the title, toolbar and content frame.
 */
#include "words/ui/Kit.h"

#include "core/i18n/Localization.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace vesk::words::ui {

QFont pixelFont(int pixelSize, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// The result is a plain colour of the moment. A caller that stores it will not follow a later
// appearance change, so fetch it while painting.
QColor statusColor(WordStatus status)
{
    switch (status) {
    case WordStatus::New: return Theme::accent();
    case WordStatus::Learning: return Theme::warning();
    case WordStatus::Learned: return Theme::success();
    case WordStatus::Postponed: return Theme::textSecondary();
    }
    // Reached only by a value outside the listed cases, such as one cast from an integer.
    return Theme::textSecondary();
}

QColor typeColor(WordType type)
{
    return vesk::ui::wordTypeColor(json::EnumCodec<WordType>::toWire(type)).resolve();
}

namespace {
ToastSink &toastSink()
{
    // Created on first use and empty until set. Calling an empty std::function throws, which is
    // why showToast tests it first.
    static ToastSink sink;
    return sink;
}
SpeakSink &speakSink()
{
    static SpeakSink sink;
    return sink;
}
} // namespace

void setToastSink(ToastSink sink) { toastSink() = std::move(sink); }
void useToastCenter(vesk::ui::ToastCenter *center)
{
    // The sink stays installed for the life of the process, so it holds the centre weakly. After
    // the centre is destroyed, or when null was passed, toasts are dropped.
    QPointer<vesk::ui::ToastCenter> guard(center);
    setToastSink([guard](const QString &text, bool isError) {
        if (guard)
            guard->show(text, isError);
    });
}
void showToast(const QString &text, bool isError)
{
    if (toastSink())
        toastSink()(text, isError);
}
void setSpeakSink(SpeakSink sink) { speakSink() = std::move(sink); }
void speak(const QString &text, const QString &language)
{
    if (!text.isEmpty() && speakSink())
        speakSink()(text, language);
}

void styleScrollBar(QScrollBar *bar)
{
    // The colours are written into the style sheet as text, so an appearance change needs a new
    // sheet and not just a repaint.
    auto apply = [bar] {
        bar->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
            "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
            "QScrollBar::handle:vertical:hover { background: %2; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                               .arg(Theme::border().name(), Theme::textSecondary().name()));
    };
    apply();
    // With bar as the context object, the connection ends when the bar is destroyed and apply
    // cannot run on a dead pointer.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, bar, apply);
}

int pillWidth(const QString &text)
{
    // Must measure with the font paintPill draws with. The 14 px are 7 on each side, so a text 30
    // px wide gives a pill of 44.
    return QFontMetrics(pixelFont(10, QFont::Bold)).horizontalAdvance(text) + 14;
}

void paintPill(QPainter &p, const QRect &rect, const QString &text, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = color;
    bg.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    p.setPen(color);
    p.setFont(pixelFont(10, QFont::Bold));
    p.drawText(rect, Qt::AlignCenter, text);
    p.restore();
}

void paintGlyph(QPainter &p, const QRectF &r, Glyph glyph, const QColor &color, qreal width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The inset of 12 % on each side leaves room for the pen's width and round caps. For r 20 px
    // wide, b starts at 2.4 and is 15.2 wide.
    const QRectF b = r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12);
    const QPointF c = b.center();
    const qreal w = b.width(), h = b.height();
    // Maps fractions of the inset box to painter coordinates, with (0, 0) at the top left and (1,
    // 1) at the bottom right, so symbols scale with r while the pen width does not.
    auto at = [&](qreal x, qreal y) { return QPointF(b.left() + x * w, b.top() + y * h); };
    switch (glyph) {
    case Glyph::Reload: {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 60 degrees and spans 300, leaving the gap at the upper right. Its start
        // lies near (0.75, 0.07) in the box, which is where the arrow tip goes.
        p.drawArc(b, 60 * 16, 300 * 16);
        const QPointF tip = at(0.78, 0.08);
        p.drawLine(tip, tip + QPointF(-w * 0.28, -h * 0.02));
        p.drawLine(tip, tip + QPointF(-w * 0.02, h * 0.28));
        break;
    }
    case Glyph::Sliders:
        for (int i = 0; i < 3; ++i) {
            const qreal y = 0.2 + i * 0.3;
            p.drawLine(at(0, y), at(1, y));
            const qreal x = i == 1 ? 0.3 : 0.7;
            p.setBrush(color);
            p.drawEllipse(at(x, y), w * 0.09, w * 0.09);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case Glyph::Filter:
        p.drawLine(at(0, 0.2), at(1, 0.2));
        p.drawLine(at(0.18, 0.5), at(0.82, 0.5));
        p.drawLine(at(0.36, 0.8), at(0.64, 0.8));
        break;
    case Glyph::Plus:
        p.drawLine(at(0.5, 0.1), at(0.5, 0.9));
        p.drawLine(at(0.1, 0.5), at(0.9, 0.5));
        break;
    case Glyph::Clock:
        p.drawEllipse(b);
        p.drawLine(c, at(0.5, 0.22));
        p.drawLine(c, at(0.72, 0.6));
        break;
    case Glyph::Close:
        p.drawLine(at(0.15, 0.15), at(0.85, 0.85));
        p.drawLine(at(0.85, 0.15), at(0.15, 0.85));
        break;
    case Glyph::Check: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(b);
        p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path(at(0.27, 0.52));
        path.lineTo(at(0.44, 0.7));
        path.lineTo(at(0.74, 0.33));
        // drawPath fills even an open path, so the brush must be off or the tick would become a
        // solid triangle.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case Glyph::Speaker: {
        QPainterPath body(at(0, 0.36));
        body.lineTo(at(0.22, 0.36));
        body.lineTo(at(0.48, 0.1));
        body.lineTo(at(0.48, 0.9));
        body.lineTo(at(0.22, 0.64));
        body.lineTo(at(0, 0.64));
        body.closeSubpath();
        p.drawPath(body);
        // From -50 degrees over 100 degrees the arc is centred on three o'clock, so both waves
        // open away from the speaker body.
        p.drawArc(QRectF(at(0.38, 0.3), at(0.72, 0.7)), -50 * 16, 100 * 16);
        p.drawArc(QRectF(at(0.35, 0.12), at(0.95, 0.88)), -50 * 16, 100 * 16);
        break;
    }
    case Glyph::Search:
        p.drawEllipse(QRectF(at(0, 0), at(0.7, 0.7)));
        p.drawLine(at(0.62, 0.62), at(1, 1));
        break;
    case Glyph::Note:
        p.drawRoundedRect(b, w * 0.12, w * 0.12);
        p.drawLine(at(0.25, 0.35), at(0.75, 0.35));
        p.drawLine(at(0.25, 0.6), at(0.6, 0.6));
        break;
    case Glyph::Pin: {
        p.drawEllipse(QRectF(at(0.3, 0.05), at(0.7, 0.45)));
        p.drawLine(at(0.5, 0.45), at(0.5, 0.85));
        p.drawEllipse(QRectF(at(0.15, 0.78), at(0.85, 1.0)));
        break;
    }
    case Glyph::Sparkles: {
        QPainterPath star;
        star.moveTo(at(0.45, 0.05));
        // Each side uses the box centre as its control point, which pulls the curve inwards and
        // leaves four sharp tips.
        star.quadTo(c, at(0.85, 0.5));
        star.quadTo(c, at(0.45, 0.95));
        star.quadTo(c, at(0.05, 0.5));
        star.quadTo(c, at(0.45, 0.05));
        p.setBrush(color);
        p.drawPath(star);
        break;
    }
    case Glyph::Book:
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(0.1, 0.1), at(0.9, 0.9)), 2, 2);
        p.setPen(QPen(Qt::white, width));
        p.drawLine(at(0.3, 0.1), at(0.3, 0.9));
        break;
    case Glyph::Pause:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(b);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(at(0.33, 0.3), at(0.44, 0.7)));
        p.drawRect(QRectF(at(0.56, 0.3), at(0.67, 0.7)));
        break;
    case Glyph::Trash:
        p.drawLine(at(0.1, 0.2), at(0.9, 0.2));
        p.drawLine(at(0.38, 0.2), at(0.42, 0.05));
        p.drawLine(at(0.42, 0.05), at(0.58, 0.05));
        p.drawLine(at(0.58, 0.05), at(0.62, 0.2));
        p.drawRoundedRect(QRectF(at(0.2, 0.2), at(0.8, 0.95)), 2, 2);
        break;
    case Glyph::Pencil:
        p.drawLine(at(0.15, 0.85), at(0.8, 0.2));
        p.drawLine(at(0.15, 0.85), at(0.1, 0.95));
        break;
    case Glyph::UpDown:
        p.drawLine(at(0.3, 0.1), at(0.3, 0.9));
        p.drawLine(at(0.3, 0.1), at(0.12, 0.3));
        p.drawLine(at(0.3, 0.1), at(0.48, 0.3));
        p.drawLine(at(0.7, 0.1), at(0.7, 0.9));
        p.drawLine(at(0.7, 0.9), at(0.52, 0.7));
        p.drawLine(at(0.7, 0.9), at(0.88, 0.7));
        break;
    }
    p.restore();
}

ThemedWidget::ThemedWidget(QWidget *parent)
    : QWidget(parent)
{
    // The lambda calls the virtual method when the signal arrives, so an override in a subclass is
    // reached. Nothing is called during construction; a subclass that needs its colours at the
    // start must apply them itself.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { themeChanged(); });
}

// ---- Spinner

Spinner::Spinner(int size, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::showEvent(QShowEvent *)
{
    // The timer runs only while the widget is shown, and the m_timer test prevents a second one on
    // a repeated show event. A non-zero integer in the variable leaves the arc still; an unset or
    // non-numeric one reads as 0 and animates.
    if (!m_timer && qEnvironmentVariableIntValue("VESK_REDUCE_MOTION") == 0)
        m_timer = startTimer(50);
}

void Spinner::hideEvent(QHideEvent *)
{
    if (m_timer)
        killTimer(m_timer);
    // Zero means no timer, so the next show event can start a new one.
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent *)
{
    // 30 degrees every 50 ms is twelve steps, or about 0.6 s, per turn.
    m_angle = (m_angle + 30) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 px pen straddles the outline, so without an inset its outer half would be clipped.
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(Theme::border(), 3));
    p.drawEllipse(r);
    p.setPen(QPen(Theme::textSecondary(), 3, Qt::SolidLine, Qt::RoundCap));
    // Positive angles run anticlockwise in Qt; the minus sign makes the arc turn clockwise.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

// ---- CardSection

namespace {
class Card : public QWidget
{
public:
    using QWidget::QWidget;
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::surface());
        p.drawRoundedRect(rect(), 14, 14);
        // Dividers between rows.
        const auto kids = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        p.setPen(QPen(Theme::border(), 1));
        // The first child has no line above it, and each later visible one gets a line at its top
        // edge. Hidden rows are skipped because they keep an old geometry that would leave a stray
        // line.
        for (int i = 1; i < kids.size(); ++i) {
            if (!kids[i]->isVisible())
                continue;
            const int y = kids[i]->geometry().top();
            p.drawLine(16, y, width() - 16, y);
        }
    }
};
} // namespace

// Members are initialised in the order the class declares them, and m_rows needs m_card to exist
// already. The header line starts hidden until setTitle fills it.
CardSection::CardSection(QWidget *parent)
    : ThemedWidget(parent)
    , m_title(new QLabel(this))
    , m_action(new TextButton(QString(), this))
    , m_card(new Card(this))
    , m_rows(new QVBoxLayout(m_card))
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(pixelFont(13, QFont::DemiBold));
    auto *head = new QHBoxLayout;
    head->setContentsMargins(4, 0, 4, 0);
    head->addWidget(m_title, 1);
    head->addWidget(m_action);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addLayout(head);
    col->addWidget(m_card);
    m_rows->setContentsMargins(0, 2, 0, 2);
    m_rows->setSpacing(0);
    m_title->hide();
    m_action->hide();
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] {
        QPalette pal = m_title->palette();
        pal.setColor(QPalette::WindowText, Theme::textSecondary());
        m_title->setPalette(pal);
        // The card has no theme connection of its own, so its repaint is requested here.
        m_card->update();
    });
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Theme::textSecondary());
    m_title->setPalette(pal);
}

void CardSection::setTitle(const QString &title, const QString &actionTitle, std::function<void()> action)
{
    m_title->setText(title.toUpper());
    // An action without a title still shows the empty label: its stretch fills the line and keeps
    // the button at the right edge.
    m_title->setVisible(!title.isEmpty() || (action && !actionTitle.isEmpty()));
    m_action->setText(actionTitle);
    m_action->setVisible(action && !actionTitle.isEmpty());
    // Removes the handler of an earlier call. Without this, each setTitle would add one more
    // action to the same click.
    m_action->disconnect(this);
    if (action)
        connect(m_action, &QAbstractButton::clicked, this, [action] { action(); });
}

void CardSection::clearRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // The layout item can go at once, but the widget waits for the event loop, so a row may
        // trigger this from its own click handler.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

void CardSection::addRow(QWidget *row)
{
    // Card looks for dividers among its direct children, so a row has to be parented to it. The
    // card then owns the row.
    row->setParent(m_card);
    m_rows->addWidget(row);
}

int CardSection::rowCount() const { return m_rows->count(); }

// ---- RowButton

RowButton::RowButton(int height, Painter paint, QWidget *parent)
    : QAbstractButton(parent)
    , m_height(height)
    , m_paint(std::move(paint))
{
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void RowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::fill());
        p.drawRoundedRect(rect().adjusted(4, 2, -4, -2), 10, 10);
    }
    // The painter function must not be empty. It gets the area without the side margins, and after
    // a highlight the painter still has no pen, so the function has to set its own pen before
    // drawing text or lines.
    m_paint(p, rect().adjusted(16, 0, -12, 0));
}

// ---- GlyphButton

GlyphButton::GlyphButton(Glyph glyph, int size, int glyphSize, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_glyphSize(glyphSize)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Centres the symbol in the button: a glyph of 16 in a button of 32 starts at 8.
    const QRectF r(QPointF(width() / 2.0 - m_glyphSize / 2.0, height() / 2.0 - m_glyphSize / 2.0),
                   QSizeF(m_glyphSize, m_glyphSize));
    paintGlyph(p, r, m_glyph, isDown() ? Theme::textPrimary() : Theme::textSecondary(), 1.8);
}

// ---- TextButton

TextButton::TextButton(const QString &text, QWidget *parent, bool prominent)
    : QAbstractButton(parent)
    , m_prominent(prominent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFont(pixelFont(13, prominent ? QFont::Bold : QFont::DemiBold));
}

QSize TextButton::sizeHint() const
{
    // Measured in the font set by the constructor, with 10 px of room on each side of the text.
    return {fontMetrics().horizontalAdvance(text()) + 20, 28};
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_prominent) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setPen(Qt::white);
    } else {
        p.setPen(isEnabled() ? Theme::accent() : Theme::textSecondary());
    }
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- SheetPage

SheetPage::SheetPage(QWidget *parent)
    : ThemedWidget(parent)
    , m_title(new QLabel(this))
    , m_toolbar(new QHBoxLayout)
    , m_content(new QVBoxLayout)
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(pixelFont(17, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 14, 0, 0);
    // The sheet's own close button sits at the top trailing corner.
    m_toolbar->setContentsMargins(16, 0, 56, 0);
    col->addLayout(m_toolbar);
    col->addWidget(m_title);
    // The stretch gives the content all the height the toolbar and title leave over.
    col->addLayout(m_content, 1);
    // Gives the title its first colour, since the base class calls this only on a later appearance
    // change. Inside a constructor the call runs this class's version, not a subclass override,
    // and m_title must exist by now.
    themeChanged();
}

void SheetPage::setSheetTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString SheetPage::sheetTitle() const { return m_title->text(); }

void SheetPage::dismiss() { vesk::ui::dismiss(this); }

void SheetPage::themeChanged()
{
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Theme::textPrimary());
    m_title->setPalette(pal);
    update();
}

} // namespace vesk::words::ui
