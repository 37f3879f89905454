/*
 * Draws a statistic card as one button: icon, number, label and caption. The constructor lays out
 * the parts and ends with show(), which the page calls again for new figures; the number goes to
 * StatValue, which fits it to the width when painting.
 */
#include "profile/ui/StatCardButton.h"

#include "core/i18n/Localization.h"
#include "profile/ui/ProfilePage.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/Labels.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::profile::ui {

// The card's number on one line, shrinking to 60 % of its size before it is cut.
class StatValue : public QWidget
{
public:
    explicit StatValue(QWidget *parent) : QWidget(parent)
    {
        // Ignoring the width hint keeps a long number from widening its card. The height is that
        // of the full-size font, so shrinking the text moves nothing below it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(vesk::ui::systemFont(22, QFont::Bold)).height());
        vesk::ui::repaintOnThemeChange(this);
    }
    void setValue(const QString &value)
    {
        m_value = value;
        update();
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont font = vesk::ui::systemFont(22, QFont::Bold);
        const qreal natural = QFontMetricsF(font).horizontalAdvance(m_value);
        if (natural > width() && natural > 0) {
            // In a width of 80, text 100 wide gives 0.8 and 17 pixels, cut down from 17.6. In a
            // width of 50 the ratio 0.5 is raised to 0.6, giving 13 pixels, and the elision below
            // cuts the rest.
            const qreal scale = std::max(0.6, width() / natural);
            font.setPixelSize(std::max(1, int(22 * scale)));
        }
        p.setFont(font);
        p.setPen(vesk::ui::Theme::textPrimary());
        const QString shown = QFontMetrics(font).elidedText(m_value, Qt::ElideRight, width());
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_value;
};

StatCardButton::StatCardButton(const StatCard &card, vesk::ui::ColorToken tint, QWidget *parent)
    : vesk::ui::HoverButton(parent)
{
    setMinimumHeight(minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addWidget(new IconTile(card.icon, tint, 30, 14, 9, IconTile::Backdrop::SoftTint, vesk::ui::ColorToken::Fill, this));
    column->addSpacing(12);
    column->addStretch(1);
    m_value = new StatValue(this);
    column->addWidget(m_value);
    column->addSpacing(2);
    m_label = vesk::ui::label(localized(card.labelKey), 12, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, this);
    m_label->setWordWrap(false);
    column->addWidget(m_label);
    m_caption = vesk::ui::label(QString(), 10.5, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
    // Leaves room for two lines and 2 pixels more: a line spacing of 13 allows 28.
    m_caption->setMaximumHeight(QFontMetrics(m_caption->font()).lineSpacing() * 2 + 2);
    column->addWidget(m_caption);
    // Lets a press anywhere on the card reach the button. It runs once the children exist, and
    // show() adds none.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    show(card);
}

// Refreshes number, caption and spoken name. The icon and label stay from construction, so the
// card passed in should be of the same kind.
void StatCardButton::show(const StatCard &card)
{
    m_value->setValue(QString::number(card.value));
    m_caption->setText(card.caption);
    setAccessibleName(m_label->text() + QStringLiteral(": ") + m_value->value() + QStringLiteral(", ") + card.caption);
}

// The whole number, even where the painted text is shortened.
QString StatCardButton::value() const
{
    return m_value->value();
}

QString StatCardButton::caption() const
{
    return m_caption->text();
}

void StatCardButton::paintEvent(QPaintEvent *)
{
    using vesk::ui::ColorToken;
    QPainter p(this);
    vesk::ui::paintCard(p, QRectF(rect()), {.radius = radius, .fill = isDown() ? ColorToken::Fill : ColorToken::Surface});
    // Hover lays a half-opaque fill over the surface; a press has already drawn the full fill, so
    // it is skipped then.
    if (isHovered() && !isDown())
        vesk::ui::paintCard(p, QRectF(rect()), {.radius = radius, .fill = ColorToken::Fill, .fillOpacity = 0.5});
}

} // namespace vesk::profile::ui
