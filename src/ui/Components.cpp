/*
 * Assembles bars, buttons, card sections and rows from Qt layouts, with custom painting where a
 * layout is not enough. The composite widgets create their children in the constructor, and later
 * setters change texts, visibility or layout items. A Row looks for its card through its parents
 * each time it paints a highlight, so it can be created first and placed on a card later. Theme
 * colours are handled in two ways: paintEvent() methods read them while painting, whereas labels
 * and scroll bars store resolved colours and must apply them again on Theme::appearanceChanged.
 */
#include "ui/Components.h"

#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/Keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::ui {
namespace {

struct BarStyle
{
    static constexpr qreal titleSize = 15;
    static constexpr qreal subtitleSize = 11.5;
    static constexpr int padX = 24;
    static constexpr int padY = 8;
    static constexpr int minHeight = 56;
};

struct SectionStyle
{
    static constexpr qreal radius = 16;
    static constexpr int headerGap = 8;
    static constexpr qreal headerSize = 13;
    static constexpr int headerPadX = 6;
};

// Stores the token rather than a colour, so the colour can be resolved again when the appearance
// changes.
class ThemedLabel : public QLabel
{
public:
    ThemedLabel(const QString &text, ColorToken token, QWidget *parent) : QLabel(text, parent), m_token(token)
    {
        // Without this, QLabel would guess the format, and a title containing markup could be
        // rendered as rich text.
        setTextFormat(Qt::PlainText);
        apply();
        // With the label as context object, the connection ends when the label is destroyed.
        connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { apply(); });
    }

private:
    void apply()
    {
        // Starts from the label's current palette, so only the text colour changes and the other
        // roles stay as they are.
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Theme::color(m_token));
        setPalette(pal);
    }
    ColorToken m_token;
};

} // namespace

QLabel *themedLabel(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent)
{
    auto *label = new ThemedLabel(text, color, parent);
    label->setFont(systemFont(pixelSize, weight));
    return label;
}

// Walks up from the child's parent to the nearest Card, then shifts that card's outline into the
// child's coordinates. The walk guarantees that the card is an ancestor, which mapTo() requires.
// Without a card, or for a null child, the path is empty, and Row::paintEvent() takes that as "do
// not clip".
QPainterPath cardClipPath(const QWidget *child)
{
    for (const QWidget *w = child ? child->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const auto *card = dynamic_cast<const Card *>(w))
            return card->outline().translated(-QPointF(child->mapTo(card, QPoint(0, 0))));
    }
    return {};
}

// ---- ScreenBar ----

ScreenBar::ScreenBar(const QString &title, const std::optional<QString> &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(BarStyle::padX, BarStyle::padY, BarStyle::padX, BarStyle::padY);
    setMinimumHeight(BarStyle::minHeight);

    auto *titles = new QVBoxLayout();
    titles->setSpacing(1);
    titles->setAlignment(Qt::AlignCenter);
    m_title = themedLabel(title, BarStyle::titleSize, QFont::DemiBold, ColorToken::TextPrimary, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    titles->addWidget(m_title, 0, Qt::AlignHCenter);
    // Decides on presence, not content: an empty but present string still creates the label.
    // Without a subtitle, m_subtitle stays null, so callers of subtitleLabel() must check it.
    if (subtitle) {
        m_subtitle = themedLabel(*subtitle, BarStyle::subtitleSize, QFont::Normal, ColorToken::TextSecondary, this);
        m_subtitle->setAlignment(Qt::AlignCenter);
        m_subtitle->setWordWrap(true);
        titles->addWidget(m_subtitle, 0, Qt::AlignHCenter);
    }

    // Both layers share one cell: the trailing row never pushes the title off centre.
    m_trailingRow = new QHBoxLayout();
    m_trailingRow->setSpacing(8);
    // This stretch is item 0 of the row and pushes the controls to the right end; setTrailing()
    // relies on it staying there.
    m_trailingRow->addStretch(1);
    grid->addLayout(m_trailingRow, 0, 0);
    grid->addLayout(titles, 0, 0, Qt::AlignCenter);
    if (trailing)
        setTrailing(trailing);
}

// Removes everything after the leading stretch, then adds the new widget, if there is one; null
// just empties the row. The previous widget is scheduled for deletion, so pointers to it must not
// be used again.
void ScreenBar::setTrailing(QWidget *trailing)
{
    while (m_trailingRow->count() > 1) {
        QLayoutItem *item = m_trailingRow->takeAt(1);
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (trailing)
        m_trailingRow->addWidget(trailing, 0, Qt::AlignVCenter);
}

// ---- BarButton ----

BarButton::BarButton(const QString &systemImage, const QString &label, bool active, QWidget *parent)
    : HoverButton(parent), m_image(systemImage), m_active(active)
{
    // The fixed size matches the literal coordinates in paintEvent(); change them together.
    setFixedSize(40, 40);
    setToolTip(label);
    setAccessibleName(label);
}

void BarButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? Theme::fill() : Theme::surface());
    p.drawEllipse(frame);
    // Set after the disc is drawn, so pressing dims only the icon. The icon is centred: 11 + 18 +
    // 11 = 40.
    p.setOpacity(isDown() ? 0.6 : 1.0);
    icons::paint(p, QRectF(11, 11, 18, 18), m_image, m_active ? Theme::accent() : Theme::textPrimary());
    if (m_active) {
        // Restores full strength, so the dot does not fade with a pressed icon.
        p.setOpacity(1.0);
        p.setBrush(Theme::accent());
        // The left edge is 40 - 9 - 2 = 29, so the dot covers 29 to 38 across and 2 to 11 down.
        p.drawEllipse(QRectF(40 - 9 - 2, 2, 9, 9));
    }
}

// ---- CardSection ----

CardSection::CardSection(const std::optional<QString> &title, const std::optional<QString> &actionTitle,
                         std::function<void()> action, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(SectionStyle::headerGap);
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("cardHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(SectionStyle::headerPadX, 0, SectionStyle::headerPadX, 0);
    m_title = themedLabel(QString(), SectionStyle::headerSize, QFont::DemiBold, ColorToken::TextSecondary, m_header);
    row->addWidget(m_title);
    row->addStretch(1);
    m_actionButton = new LinkButton(QString(), systemFont(SectionStyle::headerSize, QFont::DemiBold), m_header);
    // Reads m_action at each click, so the single connection serves whatever callback setTitle()
    // stored last.
    connect(m_actionButton, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
    row->addWidget(m_actionButton);
    column->addWidget(m_header);
    m_card = new Card(vesk::ui::CardStyle{.radius = SectionStyle::radius}, this);
    m_card->setObjectName(QStringLiteral("card"));
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    // Comes last because setTitle() uses the title label, the button and the header created above.
    setTitle(title, actionTitle, std::move(action));
}

void CardSection::setTitle(const std::optional<QString> &title, const std::optional<QString> &actionTitle,
                           std::function<void()> action)
{
    m_title->setText(title.value_or(QString()));
    m_title->setVisible(title.has_value());
    // The stored callback decides the button's visibility below, so it must be replaced before
    // that test.
    m_action = std::move(action);
    m_actionButton->setText(actionTitle.value_or(QString()));
    m_actionButton->setAccessibleName(actionTitle.value_or(QString()));
    m_actionButton->setVisible(actionTitle && m_action);
    // A hidden header takes no room in the column, spacing included, so the card moves up to the
    // top.
    m_header->setVisible(title || actionTitle);
}

// Returns an empty string both when no title is set and when the title itself is empty.
QString CardSection::title() const
{
    return m_title->text();
}

// The layout reparents the row to the card, which is how cardClipPath() later finds it. Dividers
// go into the same layout but are not counted.
void CardSection::addRow(QWidget *row)
{
    m_rows->addWidget(row);
    ++m_rowCount;
}

void CardSection::addDivider()
{
    m_rows->addWidget(new CardDivider(m_card));
}

void CardSection::addRows(const QList<QWidget *> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            addDivider();
        addRow(rows[i]);
    }
}

// Empties the layout from the front until takeAt() returns null. The widgets belong to the card,
// not to their layout items, so each is deleted separately, and only once control is back in the
// event loop; a row may therefore clear the section from its own click.
void CardSection::clearRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rowCount = 0;
}

// ---- CardDivider ----

CardDivider::CardDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void CardDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ratio is read at each paint, so the line adapts when the window moves to another screen.
    // Ratios below 2, such as 1.5, use the whole-pixel form at 0.525 opacity.
    const qreal dpr = devicePixelRatioF();
    // A 0.5 px line: a device pixel on a 2× screen, a half-strength pixel on a 1× one.
    p.fillRect(QRectF(16, 0, width() - 16, dpr >= 2 ? 0.5 : 1.0), withAlpha(Theme::border(), dpr >= 2 ? 0.7 : 0.7 * 0.75));
}

// ---- Row ----

Row::Row(QWidget *parent) : HoverButton(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(RowStyle::padX, RowStyle::padY, RowStyle::padX, RowStyle::padY);
    m_layout->setSpacing(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusShape(this, FocusShape::Rounded, 12);
}

// The delegated constructor still creates a layout, but the size hints ignore it once m_paint is
// set, and `height` rules instead.
Row::Row(int height, Painter paint, QWidget *parent) : Row(parent)
{
    m_height = height;
    m_paint = std::move(paint);
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The row is returned without a parent, so it belongs to the caller until a layout or parent takes
// it. The title's stretch of 1 pushes the detail and chevron to the right.
Row *Row::withText(const QString &title, const QString &detail, bool chevron)
{
    auto *row = new Row();
    row->setAccessibleName(title);
    row->contentLayout()->addWidget(themedLabel(title, 15, QFont::Normal, ColorToken::TextPrimary, row), 1);
    if (!detail.isEmpty())
        row->contentLayout()->addWidget(themedLabel(detail, 14, QFont::Normal, ColorToken::TextSecondary, row));
    if (chevron) {
        // An empty placeholder that only reserves space: Row::paintEvent() finds it by its object
        // name and draws the arrow over its geometry, so both names must match. Mouse events pass
        // through it to the row.
        auto *icon = new QWidget(row);
        icon->setFixedSize(14, 14);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->contentLayout()->addWidget(icon);
        icon->setObjectName(QStringLiteral("chevron"));
    }
    return row;
}

QSize Row::sizeHint() const
{
    return m_paint ? QSize(200, m_height) : m_layout->sizeHint();
}

// A painted row may shrink to no width at all, while a layout row keeps its contents' minimum.
QSize Row::minimumSizeHint() const
{
    return m_paint ? QSize(0, m_height) : m_layout->minimumSize();
}

// Paints from back to front: highlight, chevron, then the painter's content.
void Row::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (const auto token = RowStyle::background(isDown(), isHovered())) {
        const QPainterPath clip = cardClipPath(this);
        // Keeps the highlight of a first or last row inside the card's rounded corners. Off a
        // card, the full rectangle is filled.
        if (!clip.isEmpty())
            p.setClipPath(clip);
        p.fillRect(rect(), Theme::color(*token));
        // Lifts the clip so that it affects the highlight alone.
        p.setClipping(false);
    }
    if (QWidget *chevron = findChild<QWidget *>(QStringLiteral("chevron"), Qt::FindDirectChildrenOnly))
        icons::paint(p, QRectF(chevron->geometry()), QStringLiteral("chevron.right"), Theme::textSecondary());
    // A 300 × 44 row passes on a rectangle at x = 16 that is 268 wide and the full 44 high.
    if (m_paint)
        m_paint(p, rect().adjusted(RowStyle::padX, 0, -RowStyle::padX, 0));
}

// ---- scroll bar ----

void styleScrollBar(QScrollBar *bar)
{
    // The colours are written into the style sheet as text, so the whole sheet is rebuilt on each
    // appearance change. QColor::name() gives #RRGGBB, without any alpha.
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
    // The bar is the context object, so the lambda and its raw pointer are not used after the bar
    // is gone.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, bar, apply);
}

} // namespace vesk::ui
