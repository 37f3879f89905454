/*
 * Draws a titled page by hand and adds a real Close button when a dismiss callback is given. The
 * title and the line below it are painted text, so their offsets and the button's position must be
 * kept in step.
 */
#include "shell/standins/StandinWidgets.h"

#include "shell/Texts.h"
#include "ui/Theme.h"

#include <QPushButton>
#include <QPainter>
#include <QPainterPath>

namespace vesk::shell::standin {

using ui::Theme;

PlaceholderScreen::PlaceholderScreen(const QString &title, std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("placeholder"));
    setAccessibleName(title);
    // An empty function gets no button, since there is nothing to close.
    if (dismiss) {
        auto *close = new QPushButton(localizedText("common.close"), this);
        close->setObjectName(QStringLiteral("placeholderClose"));
        close->move(24, 100);
        connect(close, &QPushButton::clicked, this, std::move(dismiss));
    }
}

void PlaceholderScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Theme::textPrimary());
    // The 28 px title starts at y 24, the small line at y 64 and the button at y 100, so they do
    // not overlap.
    painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignLeft | Qt::AlignTop, m_title);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(Theme::textSecondary());
    painter.drawText(rect().adjusted(24, 64, -24, -24), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("This screen is on its way."));
}

} // namespace vesk::shell::standin
