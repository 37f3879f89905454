#pragma once

#include "addword/AddWordRoute.h"
#include "addword/AddWordSearch.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QWidget>

#include <memory>
#include <stop_token>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vesk {
class APIClient;
namespace books {
class BooksStore;
}
namespace words {
class WordsStore;
}
}
namespace vesk::ui {
class PrimaryButton;
class Spinner;
}

// The first screen of the add-word sheet: the learner types an English word or phrase, sees the
// vocabulary entry that matches it (or close ones) while typing, may name one of their books as
// the source, and with nothing typed gets eight words to discover. Adding sends the word through
// quick add; a saved word goes into the word list and its screen opens on top (routeRequested).
namespace vesk::addword::ui {

class AddWordSearchView : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = 300;

    AddWordSearchView(APIClient &client, words::WordsStore &words, books::BooksStore *books, QString initialQuery, QWidget *parent = nullptr);
    ~AddWordSearchView() override;

    const AddWordSearchState &state() const { return m_state; }
    QLineEdit *field() const { return m_field; }
    QComboBox *bookPicker() const { return m_bookPicker; }
    QWidget *bookRow() const { return m_bookRow; }
    QWidget *answerArea() const { return m_answer; }
    QLabel *errorLine() const { return m_error; }
    QWidget *discoverSection() const { return m_discover; }
    QAbstractButton *shuffleButton() const { return m_shuffle; }
    vesk::ui::PrimaryButton *addButton() const { return m_addButton; }
    vesk::ui::Spinner *busySpinner() const { return m_busySpinner; }
    // The buttons of the answer area and the discover chips, each adding its word.
    QList<QAbstractButton *> answerButtons() const;
    QList<QAbstractButton *> discoverChips() const;

    void appeared() override;
    void disappeared() override;

    // Adds a text (trimmed of spaces and tabs): dropped while another add runs.
    void add(const QString &text);
    void submit();
    void loadRandom();

Q_SIGNALS:
    void routeRequested(const vesk::addword::AddWordRoute &route);

private:
    void onTextChanged(const QString &text);
    void startSearch();
    void stopSearch();
    void refreshBooks();
    void refresh();
    void rebuildAnswer();
    void rebuildDiscover();

    APIClient &m_client;
    words::WordsStore &m_words;
    books::BooksStore *m_books;
    QString m_initialQuery;
    AddWordSearchState m_state;
    QString m_searchedFor; // the trimmed text the running (or last) search is for
    quint64 m_searchGeneration = 0;
    quint64 m_appearance = 0;
    std::unique_ptr<std::stop_source> m_searchStop;

    QLineEdit *m_field;
    vesk::ui::Spinner *m_busySpinner;
    QWidget *m_bookRow;
    QComboBox *m_bookPicker;
    QWidget *m_answer;
    QVBoxLayout *m_answerLayout;
    QLabel *m_error;
    QWidget *m_discover;
    QWidget *m_chips;
    QAbstractButton *m_shuffle;
    vesk::ui::PrimaryButton *m_addButton;
};

} // namespace vesk::addword::ui
