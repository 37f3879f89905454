#pragma once

#include "core/net/APIClient.h"
#include "ui/Sheets.h"
#include "wordcard/GoDeeper.h"
#include "wordcard/ui/SelectableText.h"
#include "wordcard/ui/Services.h"
#include "wordcard/WordChatSession.h"
#include "wordcard/ui/WordScreenParts.h"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QTextEdit;
class QVBoxLayout;

namespace vesk {
class Drafts;
namespace words {
class WordsStore;
}
}
namespace vesk::platform {
class Speaker;
}

// The screen of one term: it opens the term's AI chat (a ticker counts the wait), shows the AI
// card, the saved word's sources and notes, the conversation with its question bar and the
// go-deeper chips, and adds words the learner picks to the list. When the chat can't be opened
// a saved word still shows what the list knows of it.
namespace vesk::wordcard::ui {

// What the screen needs of the program. Tests record toasts, addresses and sheets instead.
struct WordLabDeps
{
    words::WordsStore *words = nullptr;
    Toaster toast;
    UrlOpener openUrl = systemUrlOpener();
    std::function<void(const QString &word)> speak; // null: silent
    platform::Speaker *speaker = nullptr;           // the card's speak buttons; null: silent
    APIClient *client = nullptr;                     // always given
    ExternalChatSites sites;
    WordScreenParts parts = defaultWordScreenParts();
    // Shows a sheet over the window and calls `closed` when it goes. Null: the kit's sheet over the window.
    std::function<void(QWidget *host, QWidget *content, std::function<void()> closed)> presentSheet;
    Drafts *drafts = nullptr; // where a note's text waits through an ended session; none: not kept
};

class WordLabView : public QWidget, public vesk::ui::NavPage, public vesk::ui::DraftHolder
{
    Q_OBJECT
public:
    enum class State { Waiting, Failed, Open };

    WordLabView(QString term, std::optional<QString> note, std::optional<QString> typedForm, WordLabDeps deps,
                QWidget *parent = nullptr);
    ~WordLabView() override;

    // Each time the screen is shown: the add item's title follows the interface language, and
    // the chat is opened (again).
    void appeared() override;
    // A question typed and not sent yet.
    bool hasUnsavedChanges() const override;

    const QString &term() const { return m_term; }
    State state() const;
    WordChatSession *session() const { return m_session; }

    // The learner's saved word for the term, and the saved translation of a text.
    std::optional<words::Word> savedWord() const;
    std::optional<QString> savedTranslation(const QString &text) const;

    // Adds a picked word (returns at once; the work goes on after the screen has gone).
    void addToWords(const QString &text);
    // A go-deeper chip's action.
    void runDeeperPrompt(const QString &key);
    // What the send button does.
    void submitInput();
    // Sends a typed question; one that gets no answer goes back to the empty field.
    QCoro::Task<> ask(QString text);

    // For tests and screenshots.
    QTextEdit *inputField() const { return m_input; }
    QAbstractButton *sendButton() const { return m_send; }
    QWidget *composer() const { return m_composer; }
    QAbstractButton *helpButton() const { return m_help; }
    QAbstractButton *compareButton() const { return m_compare; }
    QList<QAbstractButton *> deeperChipButtons() const;
    QWidget *messagesView() const { return m_messagesHost; }
    // Whether every message has its row with all its text (long answers come in over a few
    // turns of the event loop).
    bool showsAllMessages() const
    {
        return !m_showingLater && m_filling.isEmpty() && m_messageRows.size() == m_session->messages().size();
    }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *contentWidget() const;
    bool isShowingHelp() const { return m_helpSheet != nullptr; }
    bool isShowingCompare() const { return m_compareSheet != nullptr; }
    void showHelp();
    void showCompare();

private:
    void buildChrome();
    void rebuildBody();
    void rebuildCard();
    void rebuildSaved();
    // Brings the conversation's rows in line with the session's messages.
    void showMessages();
    void removeMessageRow(qsizetype at);
    void rebuildDeeper();
    void updateWaiting();
    void updateToolbar();
    void updateComposer();
    void updateChipsEnabled();
    // A change of the list: the saved word's pieces follow it in place.
    void onWordsChanged();
    WordCardInputs cardInputs() const;
    void updateCard();
    void updateSaved(const words::Word &before);
    // False when the fallback can't take the word in place.
    bool updateFallback(const words::Word &before);
    // A slot holding the saved word's sources, hidden when there are none.
    void fillSources(QWidget *slot, const words::Word &word);
    QWidget *buildWaiting();
    QWidget *buildFailed();
    QWidget *buildFallback(const words::Word &word);
    // The row of `message`; of an answer longer than `room` characters, only the first of them,
    // the rest coming in later turns. Adds the characters put in to `made`.
    QWidget *buildMessage(const WordChatMessage &message, qsizetype room, qsizetype &made);
    // Puts up to `room` characters more into the answers still coming in; returns how many.
    qsizetype fillAnswers(qsizetype room);
    void showMessagesLater();
    void present(QPointer<QWidget> &slot, QWidget *content);

    QString m_term;
    std::optional<QString> m_note;
    std::optional<QString> m_typedForm;
    WordLabDeps m_deps;
    WordChatSession *m_session;
    std::optional<words::Word> m_savedWord;
    std::optional<QString> m_savedTranslation;
    std::optional<State> m_shownState;

    QLabel *m_title = nullptr;
    QAbstractButton *m_help = nullptr;
    QAbstractButton *m_compare = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_composer = nullptr;
    QTextEdit *m_input = nullptr;
    QAbstractButton *m_send = nullptr;

    // Open state pieces (owned by m_body).
    QWidget *m_cardHost = nullptr;
    QWidget *m_savedHost = nullptr;
    QWidget *m_messagesHost = nullptr;
    QWidget *m_sendingRow = nullptr;
    QWidget *m_deeperHost = nullptr;
    QWidget *m_savedSources = nullptr;
    QPointer<QWidget> m_savedNotes;
    // Failed state pieces of a saved word (owned by m_body).
    struct Fallback
    {
        QLabel *title = nullptr;
        QAbstractButton *speak = nullptr;
        QLabel *translation = nullptr;
        QWidget *sources = nullptr;
        QPointer<QWidget> origin;
        QPointer<QWidget> notes;
    } m_fallback;
    // Waiting state pieces.
    QLabel *m_stepLabel = nullptr;
    QLabel *m_takingLong = nullptr;

    QPointer<QWidget> m_helpSheet;
    QPointer<QWidget> m_compareSheet;
    int m_shownMessages = 0;
    // The conversation's rows in order, each with the message it shows.
    struct MessageRow
    {
        WordChatMessage message;
        QWidget *row = nullptr;
    };
    QList<MessageRow> m_messageRows;
    // Text put into the rows after this many characters waits for the next turn of the event
    // loop: laying out a long answer whole would hold the window for tens of milliseconds.
    static constexpr qsizetype kLongMessage = 8 * 1024;
    // Answers whose rows show only the start of their text yet, top to bottom.
    struct Filling
    {
        QPointer<SelectableText> text;
        QString full;
        qsizetype shown = 0;
    };
    QList<Filling> m_filling;
    bool m_showingLater = false; // the rows still missing are on their way
    bool m_scrollToLast = false; // the last row comes into view once the rows are in
};

} // namespace vesk::wordcard::ui
