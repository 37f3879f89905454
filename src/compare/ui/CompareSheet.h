#pragma once

#include "compare/CompareRecords.h"
#include "compare/ui/CompareResultCard.h"
#include "compare/ui/CompareRow.h"
#include "words/Word.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace vesk {
class APIClient;
namespace words {
class WordsStore;
}
namespace ui {
class LinkButton;
}
namespace compare {
class CompareController;
}
}

// The comparison sheet: one of the learner's saved words set against another English word or
// phrase, typed or picked from the learner's words or the word's saved comparisons, and the
// back end's contrast of the two. Its CompareController keeps the sheet's state while it is
// open; whatever answers after it closed is dropped.
namespace vesk::compare::ui {

class CompareSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{560, 640};

    // `store` may be null (no suggestions).
    CompareSheet(words::Word word, words::WordsStore *store, APIClient &client, QWidget *parent = nullptr);
    ~CompareSheet() override;

    // Starts a comparison of the word with `text`, sent exactly as given.
    void compare(const QString &text);
    // Return in the search field: compares the trimmed text when it may be compared.
    void submit();
    // Back: the input panel again, as it was left.
    void goBack();

    // What tests and the screenshot gallery look at.
    QLineEdit *searchField() const { return m_search; }
    QWidget *inputPanel() const { return m_panel; }
    CompareResultCard *resultCard() const { return m_card; }
    QAbstractButton *backButton() const;
    QAbstractButton *doneButton() const;
    const std::optional<CompareResult> &result() const;
    const std::optional<QString> &comparing() const;
    const std::optional<QString> &errorText() const;
    // Beside a failed comparison: compares the same text again.
    vesk::ui::LinkButton *retryButton() const { return m_retry; }
    const QList<CompareSession> &sessions() const;
    QList<CompareRow *> savedRows() const;
    QList<CompareRow *> wordRows() const; // the typed-text row first, when shown
    bool showsLibraryEmpty() const;
    bool showsBusyRow() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPanel();
    void rebuildLists();
    void refresh();
    // A new result takes the focus, so that the keyboard reads it at once.
    void takeFocusForResult();

    CompareController *m_controller;

    vesk::ui::LinkButton *m_back = nullptr;
    vesk::ui::LinkButton *m_done = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorLabel = nullptr;
    vesk::ui::LinkButton *m_retry = nullptr;
    QWidget *m_busyRow = nullptr;
    QWidget *m_savedSection = nullptr;
    QVBoxLayout *m_savedRows = nullptr;
    QVBoxLayout *m_wordRows = nullptr;
    QLabel *m_libraryEmpty = nullptr;
    QPointer<CompareResultCard> m_card;
};

} // namespace vesk::compare::ui
