/*
 * Builds a column of two parts, a header line above a Card, and fills the card's own layout with
 * rows and dividers. The constructor creates the widgets once, then hands the texts and the
 * callback to setTitle(), which only changes content and visibility, so the header can be changed
 * later without rebuilding anything. Rows join the card's widget tree when they are added, and
 * that is what lets cardClipPath() find the card from a row.
 */
#include "ui/CardSection.h"

#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/Labels.h"
#include "ui/SystemFont.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {

struct SectionStyle
{
    static constexpr qreal radius = 16;
    static constexpr int headerGap = 8;
    static constexpr qreal headerSize = 13;
    static constexpr int headerPadX = 6;
};

} // namespace

// Starts at the child's parent, so the nearest enclosing card wins and a card passed in is not
// matched with itself. For a child at (0, 48) in the card, the outline moves by (0, -48). A null
// child gives an empty path.
QPainterPath cardClipPath(const QWidget *child)
{
    for (const QWidget *w = child ? child->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const auto *card = dynamic_cast<const Card *>(w))
            return card->outline().translated(-QPointF(child->mapTo(card, QPoint(0, 0))));
    }
    return {};
}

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
    // The callback is looked up at click time, so setTitle() can swap it without reconnecting.
    // Calling an empty std::function would throw, hence the test.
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
    setTitle(title, actionTitle, std::move(action));
}

// Each call replaces the whole header state: leaving out the action arguments drops the earlier
// button text and callback.
void CardSection::setTitle(const std::optional<QString> &title, const std::optional<QString> &actionTitle,
                           std::function<void()> action)
{
    m_title->setText(title.value_or(QString()));
    m_title->setVisible(title.has_value());
    m_action = std::move(action);
    m_actionButton->setText(actionTitle.value_or(QString()));
    m_actionButton->setAccessibleName(actionTitle.value_or(QString()));
    // Tests the member because the parameter has already been moved from, so m_action must be
    // assigned first.
    m_actionButton->setVisible(actionTitle && m_action);
    m_header->setVisible(title || actionTitle);
}

QString CardSection::title() const
{
    return m_title->text();
}

void CardSection::addRow(QWidget *row)
{
    m_rows->addWidget(row);
    ++m_rowCount;
}

void CardSection::addDivider()
{
    m_rows->addWidget(new CardDivider(m_card));
}

// Three rows give two dividers and a row count of 3. No divider is put before the first row, even
// when the card already holds others.
void CardSection::addRows(const QList<QWidget *> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            addDivider();
        addRow(rows[i]);
    }
}

void CardSection::clearRows()
{
    // takeAt() hands over the layout item but not its widget, so both need deleting. deleteLater()
    // lets a row that is still handling its own click finish first.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rowCount = 0;
}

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
    // From a ratio of 2 the line is half a logical pixel at opacity 0.7; below that it is a whole
    // one at 0.7 × 0.75 = 0.525.
    const qreal dpr = devicePixelRatioF();
    // A 0.5 px line: a device pixel on a 2× screen, a half-strength pixel on a 1× one.
    p.fillRect(QRectF(16, 0, width() - 16, dpr >= 2 ? 0.5 : 1.0), withAlpha(Theme::border(), dpr >= 2 ? 0.7 : 0.7 * 0.75));
}

} // namespace vesk::ui
