#pragma once

#include "sentences/SentenceChat.h"
#include "sentences/SentenceTargets.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vesk {
class APIClient;
class Defaults;
namespace words {
class WordsStore;
}
namespace platform {
class Speaker;
}
namespace ui {
class GlassButton;
class GrowingTextField;
class Panel;
class Sheet;
class StreamingText;
class ToastCenter;
} // namespace ui
} // namespace vesk

// The sheet the page reader opens to talk with the AI tutor about one sentence: the sentence with
// a listen button, its translation with a copy button, and a chat about it that is remembered per
// sentence (the SentenceChat it owns). The learner types questions in the ask bar at the bottom
// (Return sends, Shift+Return breaks the line), taps one of three follow-up questions after an
// answer, copies answers and clears the chat. When the reader handed over a selection inside the
// sentence, the sheet also explains it and saves it to the learner's words with the sentence as its
// context.
//
// Closing (deleting) the sheet stops speech and the arriving answer; what had arrived is kept for
// the next opening. Failures show as error toasts; a save under way goes on after closing.
namespace vesk::sentences::ui {

// What the sheet works with; all of it outlives the sheet.
struct SentenceSheetServices
{
    APIClient *client = nullptr;       // the chat and the save
    words::WordsStore *words = nullptr;       // the in-your-words test, reloaded after a save
    vesk::ui::ToastCenter *toast = nullptr;  // copies, saves and errors
    platform::Speaker *speaker = nullptr;
    Defaults *defaults = nullptr;            // where the chat and the translation are kept
};

// One line of the chat: the learner's question on the trailing side (white on the accent), an
// answer on the leading side with a copy button under it (not while it is still arriving). The
// bubble's context menu copies its text. The text is always plain, never markup.
class SentenceChatRow : public QWidget
{
    Q_OBJECT
public:
    SentenceChatRow(const ChatLine &line, QWidget *parent = nullptr);
    const ChatLine &line() const { return m_line; }
    bool isQuestion() const { return m_line.role == QStringLiteral("user"); }
    void setText(const QString &text);
    vesk::ui::StreamingText *textView() const { return m_text; }
    QAbstractButton *copyButton() const { return m_copy; } // null for a question
    void setArriving(bool arriving);

Q_SIGNALS:
    void copyRequested(const QString &text);

private:
    ChatLine m_line;
    vesk::ui::Panel *m_bubble = nullptr;
    vesk::ui::StreamingText *m_text = nullptr;
    QAbstractButton *m_copy = nullptr;
};

class SentenceSheet : public QWidget
{
    Q_OBJECT
public:
    // The follow-up questions after an answer, as text keys, in their order.
    static const QStringList &promptKeys();

    SentenceSheet(SentenceTarget target, SentenceSheetServices services, QWidget *parent = nullptr);
    ~SentenceSheet() override;

    // A new sheet for `target` in the standard sheet over `host`'s layer.
    static vesk::ui::Sheet *present(QWidget *host, SentenceTarget target, SentenceSheetServices services);

    SentenceChat &chat() { return *m_chat; }
    // The selection the selection block works on: the target's selection when it is not the
    // whole sentence (compared as it stands).
    std::optional<QString> distinctSelection() const;
    // Whether the selection is among the learner's words (saved during this sheet, or a stored
    // word equal to it after trimming, collapsing white space and lower-casing).
    bool selectionInWords() const;
    bool isSaving() const { return m_saving; }

    // The controls, for tests and the focus order.
    vesk::ui::GrowingTextField *askField() const { return m_field; }
    QAbstractButton *sendButton() const;
    QAbstractButton *listenButton() const;
    QAbstractButton *translationCopyButton() const { return m_translationCopy; }
    QLabel *translationLabel() const { return m_translationText; }
    QWidget *translationSpinner() const { return m_translationSpinner; }
    QLabel *translationFailedLabel() const { return m_translationFailed; }
    QList<SentenceChatRow *> chatRows() const;
    QWidget *waitingBubble() const { return m_waiting; }
    QWidget *promptsRow() const { return m_prompts; }
    QList<QAbstractButton *> promptButtons() const { return m_promptButtons; }
    QAbstractButton *clearButton() const { return m_clear; }
    QAbstractButton *retryButton() const;
    QWidget *selectionBlock() const { return m_selectionBlock; }
    QAbstractButton *explainButton() const;
    QAbstractButton *saveButton() const;
    QWidget *inYourWordsLabel() const { return m_inWords; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // The submit of the ask bar (Return, the send button): sends the draft and empties the field,
    // except while an answer is arriving, when the draft stays for later.
    void submitDraft();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void buildChat(QVBoxLayout *column);
    void buildSelection(QVBoxLayout *column);
    QWidget *buildAskBar();

    void updateTranslation();
    void syncRows();
    bool onlyLastLineGrew() const;
    void scheduleFrame();
    void updateChrome();
    void updateSelection();
    void scrollToEnd();
    void copy(const QString &text);
    void saveSelection();
    void setSaving(bool saving);

    SentenceSheetServices m_services;
    SentenceChat *m_chat;
    bool m_saving = false;
    bool m_justSaved = false;
    bool m_focusParked = false; // the save button's focus waits in the ask field while it is busy
    bool m_shownOnce = false;
    bool m_frameQueued = false; // a growing answer waits for the next frame
    QElapsedTimer m_lastFrame;

    QScrollArea *m_scroll = nullptr;
    vesk::ui::GlassButton *m_listen = nullptr;
    QWidget *m_translationSpinner = nullptr;
    QLabel *m_translationFailed = nullptr;
    QWidget *m_translationReady = nullptr;
    QLabel *m_translationText = nullptr;
    QAbstractButton *m_translationCopy = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_waiting = nullptr;
    QWidget *m_prompts = nullptr;
    QList<QAbstractButton *> m_promptButtons;
    vesk::ui::GlassButton *m_retry = nullptr;
    QWidget *m_selectionBlock = nullptr;
    vesk::ui::GlassButton *m_explain = nullptr;
    vesk::ui::GlassButton *m_save = nullptr;
    QWidget *m_inWords = nullptr;
    QAbstractButton *m_clear = nullptr;
    vesk::ui::GrowingTextField *m_field = nullptr;
    vesk::ui::GlassButton *m_send = nullptr;
};

} // namespace vesk::sentences::ui
