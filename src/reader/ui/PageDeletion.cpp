/*
 * Asks for confirmation, then runs the deletion as a coroutine that outlasts the sheet's callback.
 * The reader may be destroyed at either wait, so it is held through a QPointer and tested again
 * after each.
 */
#include "reader/ui/PageDeletion.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "ui/ConfirmationSheet.h"
#include "ui/Toasts.h"
#include "ui/Sheets.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace vesk::reader::ui {
namespace {

// Whether `view` is what its navigation stack shows now.
bool isTopOfStack(QWidget *view)
{
    // The nearest navigation stack decides, and `view` may sit deep inside its current page.
    // Without a stack the answer is false and nothing is closed.
    for (QWidget *w = view->parentWidget(); w; w = w->parentWidget()) {
        if (auto *stack = qobject_cast<vesk::ui::NavStack *>(w)) {
            QWidget *top = stack->currentPage();
            return top && (top == view || top->isAncestorOf(view));
        }
    }
    return false;
}

// Parameters are taken by value because the coroutine still needs them after the caller has
// returned.
QCoro::Task<> deletePage(QPointer<QWidget> reader, ReaderServices services, QString bookId, QString pageId)
{
    try {
        co_await services.books->deletePage(bookId, pageId);
    } catch (...) {
        // A failed deletion leaves the reader open. The exception ends here, since the caller
        // drops the task and would not see it.
        if (services.toast)
            services.toast->show(Phrase::key(QStringLiteral("books.deletePageFailed")), true);
        co_return;
    }
    if (services.toast)
        services.toast->show(Phrase::key(QStringLiteral("books.pageDeleted")), false);
    // Leave the reader only while it is what the learner sees: a blind pop would close another screen.
    if (reader && isTopOfStack(reader))
        vesk::ui::dismiss(reader);
}

} // namespace

void askToDeletePage(QWidget *reader, ReaderServices services, QString bookId, QString pageId, int pageNum)
{
    QPointer<QWidget> self(reader);
    vesk::ui::ConfirmationSheet::ask(reader, localized(QStringLiteral("books.deletePage")),
                                     localized(QStringLiteral("books.deletePageConfirm"), {{QStringLiteral("num"), pageNum}}),
                                     localized(QStringLiteral("books.deletePage")),
                                     [self, services = std::move(services), bookId = std::move(bookId), pageId = std::move(pageId)] {
                                         // If the reader is gone before the learner confirms,
                                         // nothing is deleted.
                                         if (self)
                                             deletePage(self, services, bookId, pageId);
                                     });
}

} // namespace vesk::reader::ui
