#pragma once

#include "compare/CompareRecords.h"
#include "words/Word.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace vesk {
class APIClient;
namespace words {
class WordsStore;
}
}

// What the comparison sheet does with the back end: it loads the saved comparisons, compares
// the word with a text, deletes a result, and keeps the state the sheet shows. An answer that
// comes after it is gone is dropped.
namespace vesk::compare {

class CompareController : public QObject
{
    Q_OBJECT
public:
    // `store` may be null (no suggestions).
    CompareController(words::Word word, words::WordsStore *store, APIClient &client, QObject *parent = nullptr);

    const words::Word &word() const { return m_word; }
    // The learner's words offered for `query`.
    QList<words::Word> suggestionsFor(const QString &query) const;

    const std::optional<CompareResult> &result() const { return m_result; }
    const std::optional<QString> &comparing() const { return m_comparing; }
    const std::optional<QString> &errorText() const { return m_error; }
    const std::optional<QString> &failedText() const { return m_failedText; }
    const QList<CompareSession> &sessions() const { return m_sessions; }
    bool isDeleting() const { return m_deleting; }

    // Loads the saved comparisons once; a failure leaves none, silently.
    void loadSessions();
    // Starts a comparison of the word with `text`, sent exactly as given; nothing while one runs.
    void compare(const QString &text);
    // Compares the trimmed query when it may be compared.
    void submit(const QString &query);
    // Compares the text of the comparison that failed again.
    void retry();
    // Forgets the result shown.
    void goBack();
    // Deletes a comparison; nothing while a deletion runs.
    void deleteResult(const CompareResult &result);

Q_SIGNALS:
    // The result, the running comparison or the error changed.
    void changed();
    // What the lists offer changed: the saved comparisons or the learner's words.
    void listsChanged();
    // The deletion of the comparison `id` failed with `failure`.
    void deleteFailed(const QString &id, const QString &failure);

private:
    QCoro::Task<> runLoad();
    QCoro::Task<> runCompare(QString text);
    QCoro::Task<> runDelete(CompareResult result);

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
};

} // namespace vesk::compare
