/*
 * Runs a streamed question-and-answer chat about one sentence and fetches that sentence's
 * translation. send() and retry() both lead to ask(), which saves the chat, posts the question and
 * starts a detached coroutine. Partial texts come back through showPartialAnswer() and the outcome
 * through endAnswer(), which saves again. m_sending admits one question at a time. The answer's
 * coroutine carries the m_generation it started with, and clear() and close() raise that number,
 * so late deliveries find a mismatch and are dropped. The coroutines hold the chat through a
 * QPointer but the client as a plain pointer, so the client must outlive them.
 */
#include "sentences/SentenceChat.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/text/Text.h"
#include "sentences/ReaderAsk.h"

#include <QPointer>

namespace vesk::sentences {

QList<AskTurn> historyOf(const QList<ChatLine> &lines, int count)
{
    QList<AskTurn> turns;
    // With 9 lines and a count of 6 this starts at index 3; with 4 lines the difference is -2 and
    // is raised to 0.
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - count); i < lines.size(); ++i)
        turns.append({lines.at(i).role, lines.at(i).text});
    return turns;
}

SentenceChat::SentenceChat(SentenceTarget target, APIClient &client, SentenceCaches caches, QObject *parent)
    : QObject(parent), m_target(std::move(target)), m_client(client), m_caches(caches)
{
    // A sentence without a stored chat gives an empty list.
    m_lines = m_caches.loadChats().chats.value(m_target.text);
}

SentenceChat::~SentenceChat()
{
    // The coroutine can outlive this object; the stop request ends its download early and the
    // QPointer keeps it from calling back.
    if (m_answerStop)
        m_answerStop->request_stop();
}

void SentenceChat::loadTranslation()
{
    if (const auto cached = m_caches.cachedTranslation(m_target.text)) {
        m_translation = *cached;
        m_translationState = Translation::Ready;
        Q_EMIT translationChanged();
        return;
    }
    // The lambda captures nothing and takes everything as parameters: those are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    [](QPointer<SentenceChat> self, QString sentence, std::optional<QString> paragraph, APIClient *client,
       SentenceCaches caches) -> QCoro::Task<> {
        std::optional<QString> result;
        try {
            result = co_await translateSentence(sentence, paragraph, *client);
        } catch (...) {
        }
        // A blank translation is no translation: it is shown as failed and never cached.
        const bool usable = result && !text::isBlank(*result);
        // Stored before the check on self, so a translation that arrives after the sheet is gone
        // still reaches the cache.
        if (usable)
            caches.storeTranslation(*result, sentence);
        if (!self)
            co_return;
        self->m_translationState = usable ? Translation::Ready : Translation::Failed;
        self->m_translation = usable ? *result : QString();
        Q_EMIT self->translationChanged();
    }(this, m_target.text, m_target.paragraph, &m_client, m_caches);
}

bool SentenceChat::send(const QString &typed)
{
    const QString question = text::trimmedWhitespaceAndNewlines(typed);
    if (question.isEmpty() || m_sending)
        return false;
    // Taken before the question is appended, otherwise the question would be sent twice: in the
    // history and as the question itself.
    const QList<AskTurn> history = historyOf(m_lines);
    m_lines.append({QUuid::createUuid(), QStringLiteral("user"), question});
    Q_EMIT linesChanged();
    ask(question, history);
    return true;
}

bool SentenceChat::retry()
{
    if (!m_canRetry || m_sending)
        return false;
    // The answer that broke off goes; the question stays where it was.
    if (!m_lines.isEmpty() && m_lines.last().role != QStringLiteral("user"))
        m_lines.removeLast();
    // With Q1, A1, Q2 and half of A2, the half answer has been removed by now, Q2 is asked again
    // and the history is Q1, A1.
    if (m_lines.isEmpty() || m_lines.last().role != QStringLiteral("user"))
        return false;
    Q_EMIT linesChanged();
    // The question is a reference into m_lines; ask() copies it into the body before anything can
    // change the list.
    ask(m_lines.last().text, historyOf(m_lines.first(m_lines.size() - 1)));
    return true;
}

void SentenceChat::ask(const QString &question, QList<AskTurn> history)
{
    AskBody body;
    body.sentence = m_target.text;
    body.paragraph = m_target.paragraph;
    body.question = question;
    body.history = std::move(history);
    body.stream = true;
    body.mode = QStringLiteral("ask");

    // Without an answer line yet, the first partial text appends a new one instead of rewriting an
    // older answer.
    m_answerId.reset();
    setSending(true);
    setErrorKey(std::nullopt);
    setCanRetry(false);
    // Saved before the request starts, so the question is kept even if no answer ever arrives.
    m_caches.saveChat(m_lines, m_target.text);

    if (m_answerStop)
        m_answerStop->request_stop();
    // Each request needs a fresh source, because a stop source that was triggered once stays
    // triggered.
    m_answerStop = std::make_unique<std::stop_source>();
    ApiRequest request;
    request.method = HTTPMethod::POST;
    request.path = QStringLiteral("/reader/ask");
    request.body = body.toJson();
    request.timeout = 60s;
    request.stop = m_answerStop->get_token();
    request.maxBytes = kAnswerBoundBytes;

    [](QPointer<SentenceChat> self, quint64 generation, ApiRequest request, APIClient *client) -> QCoro::Task<> {
        std::optional<QString> error;
        Ending ending = Ending::Whole;
        try {
            // A named receiver: g++ 12 destroys temporaries of a co_await expression twice.
            APIClient::TextReceiver receiver = [self, generation](const QString &text) {
                if (self && self->m_generation == generation)
                    self->showPartialAnswer(text);
            };
            co_await client->streamText(std::move(request), std::move(receiver));
        } catch (const ApiError &e) {
            // Reaching maxBytes is not a failure: the text received so far stays, gets the "cut"
            // note, and neither an error nor a retry is offered.
            if (e.kind() == ApiError::Kind::TooLarge) {
                ending = Ending::Cut;
            } else {
                ending = Ending::Failed;
                error = e.kind() == ApiError::Kind::Http && e.status() == 429 ? QStringLiteral("books.askLimit")
                                                                             : QStringLiteral("books.askFailed");
            }
        } catch (const TransportError &e) {
            // A cancelled request sets no error text and does not enable retry.
            ending = e.kind() == TransportError::Kind::Cancelled ? Ending::Cancelled : Ending::Failed;
            if (ending == Ending::Failed)
                error = QStringLiteral("books.askFailed");
        } catch (...) {
            ending = Ending::Failed;
            error = QStringLiteral("books.askFailed");
        }
        if (!self || self->m_generation != generation)
            co_return; // cleared or closed meanwhile: nothing of this answer comes back
        self->endAnswer(ending, error);
    }(this, m_generation, std::move(request), &m_client);
}

void SentenceChat::showPartialAnswer(const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_answerId && !m_lines.isEmpty() && m_lines.last().id == *m_answerId) {
        // Each delivery holds the whole answer so far, so it replaces the line's text rather than
        // being added to it.
        m_lines.last().text = text;
    } else {
        m_lines.append({QUuid::createUuid(), QStringLiteral("assistant"), text});
        m_answerId = m_lines.last().id;
    }
    Q_EMIT linesChanged();
}

// An answer that was cut or broke off says so at its end, in the chat and in its stored copy:
// it never passes for a whole answer.
void SentenceChat::endAnswer(Ending ending, const std::optional<QString> &errorKey)
{
    // False when the request ended before any text came; the last line is then the user's question
    // and must not receive a note.
    const bool answered = m_answerId && !m_lines.isEmpty() && m_lines.last().id == *m_answerId;
    QString note;
    if (ending == Ending::Cut)
        note = localized(QStringLiteral("books.answerCut"));
    else if (ending == Ending::Failed && answered)
        note = localized(QStringLiteral("books.answerBrokenOff"));
    if (answered && !note.isEmpty()) {
        // The note becomes part of the line's text, so it is also sent along as history with later
        // questions.
        m_lines.last().text += QStringLiteral("\n\n") + note;
        Q_EMIT linesChanged();
    }
    m_answerId.reset();
    if (errorKey)
        setErrorKey(errorKey);
    setCanRetry(ending == Ending::Failed);
    // Comes last, so the stored copy includes the note and listeners to sendingChanged already see
    // the final error and retry state.
    finishSending();
}

void SentenceChat::setCanRetry(bool canRetry)
{
    if (canRetry == m_canRetry)
        return;
    m_canRetry = canRetry;
    Q_EMIT canRetryChanged();
}

void SentenceChat::finishSending()
{
    setSending(false);
    m_caches.saveChat(m_lines, m_target.text);
}

void SentenceChat::clear()
{
    // Raised before the stop request, so even a delivery triggered by the stop itself counts as
    // outdated and cannot refill the emptied chat.
    ++m_generation;
    if (m_answerStop)
        m_answerStop->request_stop();
    m_lines.clear();
    Q_EMIT linesChanged();
    setCanRetry(false);
    setSending(false);
    m_caches.saveChat({}, m_target.text);
}

void SentenceChat::close()
{
    // Nothing to save when idle: endAnswer() and clear() have already stored the chat.
    if (!m_sending)
        return;
    ++m_generation;
    if (m_answerStop)
        m_answerStop->request_stop();
    setSending(false);
    // The outdated coroutine returns without reaching endAnswer(), so the partial answer has to be
    // saved here.
    m_caches.saveChat(m_lines, m_target.text);
}

void SentenceChat::setSending(bool sending)
{
    if (sending == m_sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged(sending);
}

void SentenceChat::setErrorKey(std::optional<QString> key)
{
    if (key == m_errorKey)
        return;
    m_errorKey = std::move(key);
    Q_EMIT errorChanged();
}

} // namespace vesk::sentences
