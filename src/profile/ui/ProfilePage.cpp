/*
 * Provides the scrolling frame for a page, a tile that paints an icon, and small helpers for
 * button sizing, review statistics and opening addresses. scrollColumn builds the content widget
 * and its layout, hands the widget to scrollPage and puts the resulting area into the page;
 * callers then add their widgets to the returned column.
 */
#include "profile/ui/ProfilePage.h"

#include "profile/ui/ProfileServices.h"
#include "ui/Icons.h"
#include "ui/ScrollBarStyle.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace vesk::profile::ui {

// The area comes back without a parent, so the caller must place it in a layout or own it; the
// area itself takes ownership of content.
QScrollArea *scrollPage(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vesk::ui::styleScrollBar(area->verticalScrollBar());
    vesk::ui::fillBackground(area->viewport(), vesk::ui::ColorToken::Background);
    vesk::ui::fillBackground(content, vesk::ui::ColorToken::Background);
    area->setWidget(content);
    return area;
}

IconTile::IconTile(QString icon, vesk::ui::ColorToken tint, int side, int iconSize, qreal radius, Backdrop backdrop,
                   vesk::ui::ColorToken fill, QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_tint(tint)
    , m_iconSize(iconSize)
    , m_radius(radius)
    , m_backdrop(backdrop)
    , m_fill(fill)
{
    setFixedSize(side, side);
    vesk::ui::repaintOnThemeChange(this);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_backdrop != Backdrop::None) {
        p.setPen(Qt::NoPen);
        // The soft tint is the default, replaced below for the other two painted backdrops; m_fill
        // counts only for Token.
        QColor fill = vesk::ui::withAlpha(vesk::ui::Theme::color(m_tint), 0.1);
        if (m_backdrop == Backdrop::Token)
            fill = vesk::ui::Theme::color(m_fill);
        else if (m_backdrop == Backdrop::Solid)
            fill = vesk::ui::Theme::color(m_tint);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
    // One offset serves both axes because the tile is square: side 30 with a 16 px icon gives 7.
    const qreal o = (width() - m_iconSize) / 2.0;
    const QColor symbol = m_backdrop == Backdrop::Solid ? vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor) : vesk::ui::Theme::color(m_tint);
    vesk::ui::icons::paint(p, QRectF(o, o, m_iconSize, m_iconSize), m_icon, symbol);
}

QVBoxLayout *scrollColumn(QWidget *page, int spacing, int top)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, top, 20, 20);
    column->setSpacing(spacing);
    outer->addWidget(scrollPage(content));
    return column;
}

void wrapToWidth(QWidget *button)
{
    // Ignored lets the layout go narrower than the size hint. The height-for-width flag only makes
    // the layout ask, so the button has to implement heightForWidth itself.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
}

std::function<QCoro::Task<ReviewStats>()> ProfileServices::statsLoader() const
{
    // A loader that was set wins, and client may then be null; without one, client is required.
    if (loadStats)
        return loadStats;
    Q_ASSERT(client);
    // Captures client rather than this, so the function stays usable after the ProfileServices
    // object is gone.
    return [client = client] { return fetchReviewStats(*client); };
}

void openAddress(const wordcard::UrlOpener &open, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address without a scheme, such as "help/page", counts as relative and is dropped
    // silently, as are an empty or malformed one and a missing opener.
    if (!url.isValid() || url.isRelative() || !open)
        return;
    open(url);
}

} // namespace vesk::profile::ui
