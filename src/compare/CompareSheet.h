#pragma once

#include "compare/CompareRecords.h"
#include "ui/Paint.h"
#include "words/Word.h"

#include <QCoroTask>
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
class Spinner;
}
}

// The comparison sheet: one of the learner's saved words set against another English word or
// phrase, typed or picked from the learner's words or the word's saved comparisons, and the
// back end's contrast of the two. It keeps everything in its own state while it is open and
// drops whatever answers after it closed.
namespace vesk::compare {

// A row of the sheet's lists: an optional icon, a title, an optional subtitle on one line, an
// optional check mark. The whole row takes the click.
class CompareRow : public ui::HoverButton
{
    Q_OBJECT
public:
    CompareRow(QString icon, QString title, QString subtitle, bool checked, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool isChecked() const { return m_checked; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_title;
    QString m_subtitle;
    bool m_checked;
};

// The result card, detailed (the two terms with emoji, meaning and example, and a memory tip)
// or plain (the two terms, the introduction and a line on each), ending with the delete
// button. All of its text can be selected and copied; none of it is read as markup.
class CompareResultCard : public QWidget
{
    Q_OBJECT
public:
    explicit CompareResultCard(const CompareResult &result, QWidget *parent = nullptr);

    const CompareResult &result() const { return m_result; }
    bool isDetailed() const { return m_result.details.has_value(); }
    QAbstractButton *deleteButton() const { return m_delete; }
    // While the deletion runs the button takes no clicks.
    void setDeleting(bool deleting);
    // The failure of the last deletion under the button; empty hides it.
    void setDeleteError(const QString &text);
    QString deleteError() const;

Q_SIGNALS:
    void deleteRequested();

private:
    void buildDetailed(QVBoxLayout *column);
    void buildPlain(QVBoxLayout *column);

    CompareResult m_result;
    QAbstractButton *m_delete = nullptr;
    QLabel *m_deleteError = nullptr;
};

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
    const std::optional<CompareResult> &result() const { return m_result; }
    const std::optional<QString> &comparing() const { return m_comparing; }
    const std::optional<QString> &errorText() const { return m_error; }
    // Beside a failed comparison: compares the same text again.
    ui::LinkButton *retryButton() const { return m_retry; }
    const QList<CompareSession> &sessions() const { return m_sessions; }
    QList<CompareRow *> savedRows() const;
    QList<CompareRow *> wordRows() const; // the typed-text row first, when shown
    bool showsLibraryEmpty() const;
    bool showsBusyRow() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadSessions();
    QCoro::Task<> runCompare(QString text);
    QCoro::Task<> runDelete(CompareResult result);
    void buildPanel();
    void rebuildLists();
    void refresh();

    words::Word m_word;
    QPointer<words::WordsStore> m_store;
    APIClient &m_client;

    std::optional<CompareResult> m_result;
    std::optional<QString> m_comparing;
    std::optional<QString> m_error;
    std::optional<QString> m_failedText; // the text of the comparison that failed
    QList<CompareSession> m_sessions;
    bool m_loadStarted = false;
    bool m_deleting = false;

    ui::LinkButton *m_back = nullptr;
    ui::LinkButton *m_done = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorLabel = nullptr;
    ui::LinkButton *m_retry = nullptr;
    QWidget *m_busyRow = nullptr;
    QWidget *m_savedSection = nullptr;
    QVBoxLayout *m_savedRows = nullptr;
    QVBoxLayout *m_wordRows = nullptr;
    QLabel *m_libraryEmpty = nullptr;
    QPointer<CompareResultCard> m_card;
};

} // namespace vesk::compare
