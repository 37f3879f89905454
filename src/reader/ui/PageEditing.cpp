#include "reader/ui/PageEditing.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Drafts.h"
#include "reader/PageEdit.h"
#include "ui/Toasts.h"

#include <QPlainTextEdit>

namespace vesk::reader::ui {

PageEditing::PageEditing(QString bookId, QString pageId, ReaderServices services, QPlainTextEdit *editor,
                         PageText pageText, QObject *parent)
    : QObject(parent)
    , m_bookId(std::move(bookId))
    , m_pageId(std::move(pageId))
    , m_services(std::move(services))
    , m_editor(editor)
    , m_pageText(std::move(pageText))
{
}

bool PageEditing::hasUnsavedChanges() const
{
    if (!m_editing)
        return false;
    return m_editor->toPlainText() != m_pageText().value_or(QString());
}

void PageEditing::setEditing(bool editing)
{
    m_editing = editing;
    if (editing)
        m_editor->setPlainText(m_draft);
    Q_EMIT editingChanged(editing);
}

void PageEditing::toggle()
{
    const std::optional<QString> pageText = m_pageText();
    if (!pageText)
        return;
    if (!m_editing) {
        // A correction kept when the session ended comes back once the learner is in again.
        // So does one whose save failed after the learner had left the page: either way it was
        // not saved, and the learner is told so.
        std::optional<QString> kept;
        if (m_services.drafts)
            kept = m_services.drafts->take(pageDraftKey(m_bookId, m_pageId));
        m_draft = kept.value_or(*pageText);
        setEditing(true);
        if (kept && m_services.toast)
            m_services.toast->show(Phrase::key(QStringLiteral("books.unsavedEditBack")), true);
        return;
    }
    m_draft = m_editor->toPlainText();
    save(this, m_services, m_bookId, m_pageId, m_draft, *pageText);
}

void PageEditing::cancel()
{
    if (m_editing)
        setEditing(false);
}

QCoro::Task<> PageEditing::save(QPointer<PageEditing> self, ReaderServices services, QString bookId, QString pageId,
                                QString draft, QString pageText)
{
    const std::optional<QString> text = correctedPageText(draft, pageText);
    self->setEditing(false);
    if (!text)
        co_return;
    try {
        co_await services.books->updatePageText(bookId, pageId, *text);
    } catch (const std::exception &e) {
        // The correction is not lost: the editor opens again with it. A session that ended takes
        // the page with it, and the learner may have left the page (or begun editing it afresh)
        // before the answer came: then the correction waits in the drafts for the page's editor.
        const bool ended = isSessionEnd(e);
        const bool reopens = self && !self->m_editing && self->m_pageText();
        if ((ended || !reopens) && services.drafts)
            services.drafts->keep(pageDraftKey(bookId, pageId), draft);
        if (services.toast)
            services.toast->show(ended ? Phrase::key(QStringLiteral("common.sessionEndedTextKept")) : Phrase(QString::fromLatin1(kSaveFailed)),
                                 true);
        if (reopens) {
            self->m_draft = draft;
            self->setEditing(true);
        }
    }
}

} // namespace vesk::reader::ui
