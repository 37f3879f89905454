#pragma once

#include "reader/ReadingLayout.h"
#include "reader/VocabLookup.h"
#include "reader/ui/ReaderServices.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vesk::ui {
class PrimaryButton;
class GlassButton;
class Sheet;
}

// The look-up of a picked word or phrase in the reader's side panel: the text, its translation
// from the learner's words or the dictionary, and a button that adds it to the words with the
// page as its source. For a text that is already a word it lists where the word came from,
// offers to link it to this page and opens the word's own screen. A header row copies the text
// and closes the panel; an optional button asks the AI about the word in its sentence. A look-up
// that fails says what failed (never that the dictionary lacks the word) and can be asked again. The
// look-up belongs to the panel; adds and links run to their end when it goes.
namespace vesk::reader::ui {

class WordLookupSheet : public QWidget
{
    Q_OBJECT
public:
    // `onSentence` empty: no ask-AI button.
    WordLookupSheet(LookupTarget target, ReaderServices services, std::function<void()> onSentence,
                    std::function<void()> onClose, QWidget *parent = nullptr);
    ~WordLookupSheet() override;

    const LookupTarget &target() const { return m_target; }
    VocabLookupEntry::Status status() const { return m_status; }
    QString translation() const { return m_translation; }
    bool isSaved() const { return m_saved; }
    bool isAdding() const { return m_adding; }
    bool isLinking() const { return m_linking; }
    // The learner's word with the target's key, as the store holds it now.
    const words::Word *existingWord() const;

    QLabel *statusLabel() const { return m_statusLabel; }
    // Asks the dictionary again after a failed look-up.
    QAbstractButton *retryButton() const { return m_retry; }
    vesk::ui::PrimaryButton *addButton() const { return m_add; }
    QAbstractButton *linkButton() const;
    QAbstractButton *inYourWordsRow() const { return m_inWords; }
    QAbstractButton *askButton() const { return m_ask; }
    QAbstractButton *closeButton() const { return m_close; }
    QWidget *sourcesView() const { return m_sources; }
    // The word screen's sheet while it is open.
    vesk::ui::Sheet *wordSheet() const { return m_wordSheet; }

    void addToWords();
    void linkToPage();
    void openWord();

private:
    void refresh();
    void retry();
    static QCoro::Task<> lookUp(QPointer<WordLookupSheet> self);
    static QCoro::Task<> runAdd(QPointer<WordLookupSheet> self, ReaderServices services, LookupTarget target);
    static QCoro::Task<> runLink(QPointer<WordLookupSheet> self, ReaderServices services, QString wordId, QString pageId);

    LookupTarget m_target;
    ReaderServices m_services;
    std::function<void()> m_onSentence;
    std::function<void()> m_onClose;

    VocabLookupEntry::Status m_status = VocabLookupEntry::Status::Checking;
    QString m_translation;
    bool m_unreachable = false;
    bool m_saved = false;
    bool m_adding = false;
    bool m_linking = false;

    QLabel *m_statusLabel;
    QAbstractButton *m_retry;
    QWidget *m_statusSpinner;
    QWidget *m_checkingBar;
    vesk::ui::PrimaryButton *m_add;
    QWidget *m_savedSection;
    QAbstractButton *m_inWords;
    QVBoxLayout *m_savedLayout;
    QWidget *m_sources = nullptr;
    QList<words::WordSource> m_shownSources;
    bool m_sourcesShown = false;
    vesk::ui::GlassButton *m_link = nullptr;
    QAbstractButton *m_ask = nullptr;
    QAbstractButton *m_close;
    QPointer<vesk::ui::Sheet> m_wordSheet;
};

} // namespace vesk::reader::ui
