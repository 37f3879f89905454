/*
 * Turns each route the search screen emits into a pushed word screen with a sheet header, and
 * keeps m_path in step with the stack. open() adds to the path, and the depthChanged handler trims
 * it when pages are popped.
 */
#include "addword/ui/AddWordFlow.h"

#include "addword/ui/AddWordSearchView.h"
#include "core/i18n/Localization.h"
#include "wordcard/ui/Install.h"

#include <optional>

namespace vesk::addword::ui {

AddWordFlow::AddWordFlow(AddWordServices services, const QString &initialQuery, QWidget *parent)
    : NavStack(nullptr, parent)
    , m_services(services)
    , m_search(new AddWordSearchView(*services.client, *services.words, services.books, initialQuery))
{
    setObjectName(QStringLiteral("addWordFlow"));
    vesk::ui::sheetDestination<AddWordRoute>(this, [this](const AddWordRoute &route) -> QWidget * {
        std::optional<QString> note;
        if (route.from)
            note = localized(QStringLiteral("words.savedAsBase"), {{QStringLiteral("from"), *route.from}});
        QWidget *screen = wordcard::ui::makeWordScreen(route.word, m_services.words, *m_services.client, m_services.toast,
                                                       m_services.speaker, m_services.drafts, *m_services.defaults, note,
                                                       route.from);
        return vesk::ui::withSheetHeader(screen, route.word);
    });
    connect(m_search, &AddWordSearchView::routeRequested, this, &AddWordFlow::open);
    // The root takes one level, so depth 3 keeps two routes and depth 1 keeps none.
    connect(this, &NavStack::depthChanged, this, [this](int depth) {
        while (m_path.size() > std::max(0, depth - 1))
            m_path.removeLast();
    });
    setRoot(m_search);
}

void AddWordFlow::open(const AddWordRoute &route)
{
    // Appended before the push, so whoever reads path() during it already finds the route; a
    // refused push takes it back.
    m_path.append(route);
    if (!pushValue(QVariant::fromValue(route)))
        m_path.removeLast();
}

} // namespace vesk::addword::ui
