/*
 * Frames a profile page's content in a scroll area and opens outside addresses through a handed-in
 * opener.
 */
#include "profile/ProfilePage.h"

#include "profile/ProfileServices.h"
#include "ui/Components.h"
#include "ui/Widgets.h"

#include <QScrollArea>
#include <QScrollBar>

namespace vesk::profile {

QScrollArea *scrollPage(QWidget *content)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::styleScrollBar(area->verticalScrollBar());
    ui::fillBackground(area->viewport(), ui::ColorToken::Background);
    ui::fillBackground(content, ui::ColorToken::Background);
    // The area takes ownership of content here; the area itself has no parent yet, so the caller
    // must place it in a layout.
    area->setWidget(content);
    return area;
}

void openAddress(const wordcard::UrlOpener &open, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // A relative address such as "privacy" has no scheme and is dropped, as is every address when
    // the opener is empty.
    if (!url.isValid() || url.isRelative() || !open)
        return;
    open(url);
}

} // namespace vesk::profile
