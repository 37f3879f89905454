/*
 * Lays out a clickable settings line and paints its highlight. The constructor adds the icon and
 * title, the caller may add more through layout(), and finish() then closes the row, so it has to
 * be called last.
 */
#include "profile/ui/SettingsRow.h"

#include "profile/ui/ProfilePage.h"
#include "ui/CardSection.h"
#include "ui/HoverButton.h"
#include "ui/Labels.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace vesk::profile::ui {

SettingsRow::SettingsRow(const QString &icon, const QString &title, QWidget *parent) : vesk::ui::HoverButton(parent)
{
    wrapToWidth(this);
    setAccessibleName(title);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(14, 11, 14, 11);
    m_layout->setSpacing(12);
    m_layout->addWidget(new IconTile(icon, vesk::ui::ColorToken::Accent, 32, 15, 10, IconTile::Backdrop::Token, vesk::ui::ColorToken::Fill, this));
    // The stretch of 1 gives the title the spare width, which pushes later additions to the right
    // edge.
    m_layout->addWidget(vesk::ui::label(title, 15, QFont::Medium, vesk::ui::ColorToken::TextPrimary, this), 1);
}

void SettingsRow::finish(bool chevron)
{
    if (chevron)
        m_layout->addWidget(new IconTile(QStringLiteral("chevron.right"), vesk::ui::ColorToken::TextSecondary, 12, 12, 0,
                                         IconTile::Backdrop::None, vesk::ui::ColorToken::Fill, this));
    // This covers the children present now, at any depth; a label added afterwards would swallow
    // clicks. Buttons are left out so that they keep their own.
    for (QWidget *child : findChildren<QWidget *>())
        if (!qobject_cast<QAbstractButton *>(child))
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsRow::paintEvent(QPaintEvent *)
{
    if (!isDown() && !isHovered())
        return;
    QPainter p(this);
    // Filling the card's clip path keeps the highlight of a first or last row inside the rounded
    // corners. A press wins over hover.
    p.fillPath(vesk::ui::cardClipPath(this), isDown() ? vesk::ui::Theme::border() : vesk::ui::Theme::fill());
}

} // namespace vesk::profile::ui
