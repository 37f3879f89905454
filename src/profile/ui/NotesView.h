#pragma once

#include "core/i18n/Phrase.h"
#include "profile/NotesAPI.h"
#include "ui/Sheets.h"
#include "wordcard/ui/LimitedEditorSheet.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace vesk {
class APIClient;
class Drafts;
}
namespace vesk::ui {
class ToastCenter;
}

// The learner's personal notes: the list in the back end's order (each row opens the editor;
// its context menu copies or deletes it, and so does the Delete key), the add button, and
// the state over the list (a spinner on the first load; when the load failed with nothing
// listed, what failed and why with Try Again; the idle fox when there is nothing yet). Each
// appearance loads again.
namespace vesk::profile::ui {

class NotesView : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    enum class State { Loading, Failed, Empty, List };

    // A note's text waits in `drafts` when the session ends before it is saved (none: not kept).
    NotesView(APIClient &client, vesk::ui::ToastCenter *toast, Drafts *drafts, QWidget *parent = nullptr);
    ~NotesView() override;

    void appeared() override;

    const QList<UserNote> &notes() const { return m_notes; }
    bool isLoaded() const { return m_loaded; }
    bool hasFailed() const { return m_failed; }
    State state() const;
    // Why the last load failed, in the learner's words (empty after a success or a cancel).
    QString failureText() const { return m_failure.text(); }
    QAbstractButton *addButton() const { return m_add; }
    QList<QAbstractButton *> rows() const;
    QWidget *stateView() const { return m_stateView; }
    QWidget *editor() const { return m_editor; }

    // What the row actions do.
    QCoro::Task<> load();
    void openEditor(std::optional<UserNote> note);
    void copy(const UserNote &note);
    void remove(const UserNote &note);

Q_SIGNALS:
    void loadFinished();

private:
    void showNotes();
    void showState();

    APIClient &m_client;
    vesk::ui::ToastCenter *m_toast;
    Drafts *m_drafts;
    QList<UserNote> m_notes;
    bool m_loaded = false;
    bool m_failed = false;
    Phrase m_failure;
    quint64 m_loads = 0;
    QAbstractButton *m_add;
    QVBoxLayout *m_list;
    QWidget *m_listHolder;
    QWidget *m_overlay;
    QPointer<QWidget> m_stateView;
    QPointer<QWidget> m_editor;
};

// Writes a new note or changes one: 5000 characters at most, counted as the learner sees them.
// Save sends the trimmed text; after a success the screen's reload runs to its end before the
// sheet closes; a failure keeps the text and shows an error toast. A new note whose answer was
// lost once the request had gone out counts as saved when the notes then hold it: a note with
// its text that is none of those `listed` (the ids the screen held as Save was pressed).
class UserNoteEditor : public wordcard::ui::LimitedEditorSheet
{
    Q_OBJECT
public:
    static constexpr int kLimit = 5000;
    // Opens with the text `drafts` kept for this note when the session ended, if any, and keeps
    // the text there when a save finds the session ended.
    UserNoteEditor(APIClient &client, std::optional<UserNote> note, std::function<QCoro::Task<>()> onSaved,
                   std::function<QSet<QString>()> listed, vesk::ui::ToastCenter *toast, Drafts *drafts,
                   QWidget *parent = nullptr);
};

} // namespace vesk::profile::ui
