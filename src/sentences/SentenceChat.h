#pragma once

#include "core/net/APIClient.h"
#include "sentences/ReaderAsk.h"
#include "sentences/SentenceCaches.h"
#include "sentences/SentenceTargets.h"

#include <QObject>

#include <memory>
#include <optional>
#include <stop_token>

// The model behind one open sentence sheet: the sentence's translation (from the cache or the
// back end), and a short AI chat about it that is restored from and saved to the chat cache.
// One question at a time; the answer streams into one line that is rewritten in place. GUI
// thread only.
namespace vesk::sentences {

class SentenceChat : public QObject
{
    Q_OBJECT
public:
    enum class Translation { Loading, Ready, Failed };
    static constexpr int kHistoryLines = 6;
    // An answer is read this far; a longer one ends there with a note that it was cut.
    static constexpr qint64 kAnswerBoundBytes = 64 * 1024;

    // The chat and the translation are kept in `caches`.
    SentenceChat(SentenceTarget target, APIClient &client, SentenceCaches caches, QObject *parent = nullptr);
    ~SentenceChat() override;

    const SentenceTarget &target() const { return m_target; }
    Translation translationState() const { return m_translationState; }
    const QString &translation() const { return m_translation; } // when Ready
    const QList<ChatLine> &lines() const { return m_lines; }
    bool isSending() const { return m_sending; }
    // The last question got no whole answer (an error, or an answer that broke off): retry()
    // asks it again.
    bool canRetry() const { return m_canRetry; }
    // The interface text (its key) that says why the last question got no answer; none once
    // another is asked.
    const std::optional<QString> &errorKey() const { return m_errorKey; }

    // The cached translation, else the back end's. A translation that is blank after trimming
    // counts as failed and is not cached.
    void loadTranslation();
    // Sends the typed question (trimmed). False, and nothing happens, when it is blank or an
    // answer is still arriving: the caller keeps its draft then.
    bool send(const QString &typed);
    // Asks the last question again after a failure, in place of the broken-off answer. False
    // when there is nothing to retry or an answer is arriving.
    bool retry();
    // Stops a running answer and empties the chat and its stored copy.
    void clear();
    // The sheet closes: stops the answer and keeps what had arrived. No delivery comes after.
    void close();

Q_SIGNALS:
    void translationChanged();
    void linesChanged();
    void sendingChanged(bool sending);
    void errorChanged();
    void canRetryChanged();

private:
    enum class Ending { Whole, Cut, Failed, Cancelled };
    void ask(const QString &question, QList<AskTurn> history);
    void showPartialAnswer(const QString &text);
    void endAnswer(Ending ending, const std::optional<QString> &errorKey);
    void setCanRetry(bool canRetry);
    void finishSending();
    void setSending(bool sending);
    void setErrorKey(std::optional<QString> key);

    SentenceTarget m_target;
    APIClient &m_client;
    SentenceCaches m_caches;
    Translation m_translationState = Translation::Loading;
    QString m_translation;
    QList<ChatLine> m_lines;
    bool m_sending = false;
    std::optional<QString> m_errorKey;
    bool m_canRetry = false;
    std::optional<QUuid> m_answerId; // the answer line of the question on its way
    std::unique_ptr<std::stop_source> m_answerStop;
    quint64 m_generation = 0; // bumped by clear and close: an older answer's deliveries are dropped
};

// The last `count` lines as turns of the history, oldest first.
QList<AskTurn> historyOf(const QList<ChatLine> &lines, int count = SentenceChat::kHistoryLines);

} // namespace vesk::sentences
