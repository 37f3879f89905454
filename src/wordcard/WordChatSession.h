#pragma once

#include "core/net/APIClient.h"
#include "core/time/Clock.h"
#include "wordcard/Hooks.h"
#include "wordcard/WordCardRecords.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <stop_token>

// The state of one term's screen, apart from its widgets: opening (or creating) the term's AI
// chat while a ticker counts the wait, the conversation, and sending one question at a time.
// Lives on the GUI thread. Work that outlives the session (a send whose screen was closed)
// finishes without touching it.
namespace vesk::wordcard {

class WordChatSession : public QObject
{
    Q_OBJECT
public:
    static constexpr Millis tickInterval = 2200ms;
    // From this tick on the waiting view adds the "taking long" line (five texts plus six).
    static constexpr int takingLongStep = 11;

    // `client` is never null and outlives the session.
    WordChatSession(QString term, Toaster toast, APIClient *client, QObject *parent = nullptr);
    ~WordChatSession() override;

    const QString &term() const { return m_term; }
    const std::optional<WordChat> &chat() const { return m_chat; }
    const QList<WordChatMessage> &messages() const { return m_messages; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    bool isSending() const { return m_sending; }
    int loadingStep() const { return m_loadingStep; }

    // The waiting texts' keys in order, the key shown now, and whether the long-wait line shows.
    static const QStringList &loadingStepKeys();
    QString loadingStepKey() const;
    bool showsTakingLong() const { return m_loadingStep >= takingLongStep; }

    // Opens the chat (each time the screen is shown) and then fetches its messages; a failed
    // message list counts as empty. Never throws. The waiting ticker runs while loading.
    QCoro::Task<> open();

    // Sends one question: trimmed of white space and line breaks; nothing happens for an empty
    // text, without a chat or while another question is on its way. The question shows at
    // once; a failure takes it away again and reports the error as a toast. True once the answer
    // has come: otherwise the caller still holds the question (a screen gives it back to its field).
    QCoro::Task<bool> send(QString text);

    // Whether the send button is enabled for the typed text (line breaks are not trimmed here).
    bool canSend(const QString &input) const;

    // "local-" and a new upper-case UUID.
    static QString newLocalId();
    static void boundAnswer(WordChatMessage &message);

Q_SIGNALS:
    void stateChanged();    // loading, failed or the chat changed
    void messagesChanged();
    void sendingChanged(bool sending);
    void loadingStepChanged(int step);

private:
    APIClient &client() const;
    void startTicker();
    void stopTicker();
    QCoro::Task<> tick(std::stop_token stop);
    void finishLoading();

    QString m_term;
    Toaster m_toast;
    APIClient *m_client;
    std::optional<WordChat> m_chat;
    QList<WordChatMessage> m_messages;
    bool m_loading = true;
    bool m_failed = false;
    bool m_sending = false;
    int m_loadingStep = 0;
    std::unique_ptr<std::stop_source> m_ticker;
};

} // namespace vesk::wordcard
