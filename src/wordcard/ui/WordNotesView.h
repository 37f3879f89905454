#pragma once

#include "ui/Theme.h"
#include "wordcard/ui/LimitedEditorSheet.h"
#include "wordcard/ui/SectionServices.h"
#include "wordcard/ui/WordScreenParts.h"
#include "words/Word.h"

#include <QAbstractButton>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

#include <optional>

class QLabel;
class QMenu;
class QVBoxLayout;

namespace vesk::ui {
class LoadFailureNotice;
class Spinner;
}

// A saved word's notes: fetched each time the section comes on screen and listed in the back
// end's order, each with a badge of its author, its date in the interface language and its text
// as inline Markdown. The learner adds, edits, copies and deletes notes; after each change the
// section updates itself, reloads the whole word list (a word's note count follows it) and
// says so in a toast. While nothing has been fetched yet a spinner shows; a fetch that fails
// then says the notes could not be loaded, why, and offers Try Again (a failed fetch of notes
// already shown keeps them). A failed save or delete shows "wordCard.noteSaveFailed".
namespace vesk::wordcard::ui {

struct NoteAuthorBadge
{
    QString textKey; // "wordCard.noteYou", "wordCard.noteClaude", "wordCard.noteChatGPT", "wordCard.noteAI"
    QString icon;    // "person.fill" or "sparkles"
    vesk::ui::ColorToken color;
};
// "user", "claude" and "chatgpt" exactly (case matters); anything else is the generic AI.
NoteAuthorBadge noteAuthorBadge(const QString &author);
// A note's creation day in the interface language (day, short month, year); a date that can't
// be read shows as the distant past.
QString noteDate(const QString &createdAt);
// The note's text as rich text: inline Markdown, everything else escaped, line breaks kept.
QString noteText(const QString &text);

class WordNotesView : public QWidget, public SavedWordSection
{
    Q_OBJECT
public:
    WordNotesView(words::Word word, SectionServices services, QWidget *parent = nullptr);

    const QList<words::WordNote> &notes() const { return m_notes; }
    // The notes have been fetched once; until then a fetch is on its way or has failed.
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loads > 0; }
    bool loadFailed() const { return m_failed; }

    QCoro::Task<> load();
    // After a save: the notes again (a note new to the list is brought into view), then a forced
    // reload of the word list (not after a failure).
    QCoro::Task<> reload();
    // Deletes a note, then reloads the word list; the confirmation's delete does the same and
    // finishes even when this section has gone meanwhile.
    QCoro::Task<> remove(words::WordNote note);
    // Takes a deleted note's row out.
    void dropNote(const QString &noteId);
    // A newer copy of the same word from the host; the notes stay as they are.
    void setWord(const words::Word &word) override;
    void copy(const words::WordNote &note);
    // No note: a new one.
    void openEditor(std::optional<words::WordNote> note = std::nullopt);
    void askToDelete(const words::WordNote &note);
    QMenu *buildMenu(const words::WordNote &note); // the caller owns it

    // For tests and screenshots.
    QAbstractButton *addButton() const { return m_add; }
    QLabel *emptyLabel() const { return m_empty; }
    QWidget *spinner() const;
    vesk::ui::LoadFailureNotice *failureNotice() const { return m_failure; }
    QList<QWidget *> rows() const;
    QWidget *editor() const { return m_editor; }
    QWidget *confirmation() const { return m_confirmation; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();
    void showState();
    // Takes in the notes of a fetch that answered, or the failure of one that did not.
    void fetched(QList<words::WordNote> notes);
    void fetchFailed(const std::exception &e);
    QWidget *buildRow(const words::WordNote &note);

    words::Word m_word;
    SectionServices m_services;
    QList<words::WordNote> m_notes;
    bool m_loaded = false;
    int m_loads = 0; // fetches on their way
    bool m_failed = false;
    QAbstractButton *m_add = nullptr;
    QLabel *m_empty = nullptr;
    vesk::ui::Spinner *m_spinner = nullptr;
    vesk::ui::LoadFailureNotice *m_failure = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_confirmation;
};

// Writes a new note, or replaces one: 2000 characters at most, counted as the learner sees them.
// After a successful save `onSaved` runs to its end before the sheet closes. A new note whose
// answer was lost once the request had gone out counts as saved when the word's notes then hold
// it, as a note none of those `listed` (the ids the screen held as Save was pressed); otherwise
// the sheet keeps the text and says the save failed.
class NoteEditorSheet : public LimitedEditorSheet
{
    Q_OBJECT
public:
    static constexpr int limit = 2000;
    NoteEditorSheet(words::Word word, std::optional<words::WordNote> note, std::function<QCoro::Task<>()> onSaved,
                    std::function<QSet<QString>()> listed, SectionServices services, QWidget *parent = nullptr);
};

} // namespace vesk::wordcard::ui
