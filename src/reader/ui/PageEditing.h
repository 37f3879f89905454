#pragma once

#include "reader/ui/ReaderServices.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QPlainTextEdit;

// The correction of a page's text in the reader: the draft the editor starts from (the page's
// text, or a correction kept when the session ended) and saving it through the books store. A
// failed save opens the editor again with the correction; a save that meets an ended session,
// or fails after the learner has left the page, keeps it in the drafts instead, and the page's
// editor brings it back, saying it was not saved. The reader owns the editor and shows it while
// editing.
namespace vesk::reader::ui {

class PageEditing : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kSaveFailed = "Couldn't save your edit. Please try again.";

    // The text of the page as the store holds it now; none once the store lacks the page.
    using PageText = std::function<std::optional<QString>()>;

    PageEditing(QString bookId, QString pageId, ReaderServices services, QPlainTextEdit *editor, PageText pageText,
                QObject *parent = nullptr);

    bool isEditing() const { return m_editing; }
    // Editing, with a text that differs from the page's.
    bool hasUnsavedChanges() const;

    // Starts editing with the page's text, or saves the draft; nothing without a page.
    void toggle();
    void cancel();

Q_SIGNALS:
    // Editing started or ended; the editor already holds the draft when it starts.
    void editingChanged(bool editing);

private:
    void setEditing(bool editing);
    static QCoro::Task<> save(QPointer<PageEditing> self, ReaderServices services, QString bookId, QString pageId,
                              QString draft, QString pageText);

    QString m_bookId;
    QString m_pageId;
    ReaderServices m_services;
    QPlainTextEdit *m_editor;
    PageText m_pageText;
    bool m_editing = false;
    QString m_draft;
};

} // namespace vesk::reader::ui
