/*
 * Runs the conversation about one term. open() fetches the chat, then its messages, and publishes
 * both together, while a ticker coroutine raises the step that selects the waiting text. send()
 * shows the question at once and, after the wait, either appends the reply or takes the question
 * out again. The coroutines hold a QPointer to the session and test it after their waits, because
 * the session can be destroyed while a request is on its way. m_chat has to be set before a
 * question goes out, and m_sending admits one at a time.
 */
#include "wordcard/WordChatSession.h"

#include "core/i18n/Localization.h"
#include "core/net/FailureText.h"
#include "core/text/Text.h"
#include "wordcard/WordChatAPI.h"

#include <QPointer>
#include <QUuid>

namespace vesk::wordcard {

WordChatSession::WordChatSession(QString term, Toaster toast, APIClient *client, QObject *parent)
    : QObject(parent)
    , m_term(std::move(term))
    , m_toast(std::move(toast))
    , m_client(client)
{
    Q_ASSERT(m_client);
}

WordChatSession::~WordChatSession()
{
    stopTicker();
}

APIClient &WordChatSession::client() const
{
    return *m_client;
}

const QStringList &WordChatSession::loadingStepKeys()
{
    static const QStringList keys{
        QStringLiteral("wordDialog.generatingCard"),   QStringLiteral("wordDialog.fetchingExamples"),
        QStringLiteral("wordDialog.buildingPronunciation"), QStringLiteral("wordDialog.lookingUpSynonyms"),
        QStringLiteral("wordDialog.almostReady"),
    };
    return keys;
}

QString WordChatSession::loadingStepKey() const
{
    // The step counts on past the keys, so it is held at the last one: with five keys, step 3
    // gives index 3 and step 11 gives index 4.
    return loadingStepKeys().at(std::min<int>(m_loadingStep, int(loadingStepKeys().size()) - 1));
}

QString WordChatSession::newLocalId()
{
    return QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool WordChatSession::canSend(const QString &input) const
{
    return !text::trimmedWhitespace(input).isEmpty() && !m_sending && m_chat.has_value();
}

void WordChatSession::startTicker()
{
    if (m_ticker || !m_loading)
        return;
    m_ticker = std::make_unique<std::stop_source>();
    tick(m_ticker->get_token());
}

void WordChatSession::stopTicker()
{
    if (m_ticker) {
        // Destroying a stop source does not request a stop, and the coroutine's token keeps the
        // shared state alive, so the request has to come first.
        m_ticker->request_stop();
        m_ticker.reset();
    }
}

QCoro::Task<> WordChatSession::tick(std::stop_token stop)
{
    QPointer<WordChatSession> self(this);
    while (!stop.stop_requested()) {
        co_await Clock::instance().sleep(tickInterval, stop);
        if (!self)
            co_return;
        // A wait cut short still counts as a step; the loop then ends.
        ++m_loadingStep;
        Q_EMIT loadingStepChanged(m_loadingStep);
        if (!self)
            co_return;
    }
}

void WordChatSession::finishLoading()
{
    // The flag and the ticker are settled before the signal, so a slot that reads the session
    // finds loading over.
    m_loading = false;
    stopTicker();
    Q_EMIT stateChanged();
}

QCoro::Task<> WordChatSession::open()
{
    QPointer<WordChatSession> self(this);
    startTicker();
    APIClient *client = &this->client();
    QString term = m_term;
    std::optional<WordChat> chat;
    try {
        chat = co_await WordChatAPI::openWordChat(std::move(term), *client);
    } catch (const std::exception &) {
        if (!self)
            co_return;
        m_failed = true;
        finishLoading();
        co_return;
    }
    if (!self)
        co_return;
    QList<WordChatMessage> messages;
    try {
        QString chatId = chat->id;
        messages = co_await WordChatAPI::wordChatMessages(std::move(chatId), *client);
    } catch (const std::exception &) {
        messages.clear();
    }
    if (!self)
        co_return;
    // Stored only after both requests: on a first opening canSend() stays false until the history
    // is in place, so no question goes out before it.
    m_chat = std::move(chat);
    m_messages = std::move(messages);
    for (WordChatMessage &m : m_messages)
        boundAnswer(m);
    Q_EMIT messagesChanged();
    finishLoading();
}

// A message long enough to freeze its view ends at the bound, with a note that it was cut.
void WordChatSession::boundAnswer(WordChatMessage &message)
{
    if (text::cutLongAnswer(message.content))
        message.content += QStringLiteral("\n\n") + localized(QStringLiteral("books.answerCut"));
}

QCoro::Task<bool> WordChatSession::send(QString text)
{
    // A lone line break passes canSend(), which does not trim it, but is empty here and is turned
    // down.
    const QString trimmed = text::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty() || m_sending || !m_chat)
        co_return false;
    QPointer<WordChatSession> self(this);
    m_sending = true;
    Q_EMIT sendingChanged(true);
    const WordChatMessage local{newLocalId(), QStringLiteral("user"), trimmed};
    m_messages.append(local);
    Q_EMIT messagesChanged();

    APIClient *client = &this->client();
    QString chatId = m_chat->id;
    QString message = trimmed;
    // A copy in the coroutine, so a failure is still reported when the session has gone during the
    // wait.
    const Toaster toast = m_toast;
    bool answered = false;
    try {
        WordChatMessage reply = co_await WordChatAPI::sendWordChatMessage(std::move(chatId), std::move(message), *client);
        boundAnswer(reply);
        // Set before the session is tested: a reply that comes after the screen was closed still
        // returns true, so the caller does not take the question back.
        answered = true;
        if (self) {
            m_messages.append(std::move(reply));
            Q_EMIT messagesChanged();
        }
    } catch (const std::exception &e) {
        if (self) {
            // Only the question of this send goes; replies received earlier stay.
            const auto at = std::find_if(m_messages.cbegin(), m_messages.cend(),
                                         [&](const WordChatMessage &m) { return m.id == local.id; });
            if (at != m_messages.cend()) {
                m_messages.erase(at);
                Q_EMIT messagesChanged();
            }
        }
        if (!isCancellation(e) && toast)
            toast(failurePhrase(e), true);
    }
    if (!self)
        co_return answered;
    m_sending = false;
    Q_EMIT sendingChanged(false);
    co_return answered;
}

} // namespace vesk::wordcard
