#include "addword/AddWordService.h"

#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "platform/SelectionReader.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

namespace vesk::addword {

AddWordService::AddWordService(APIClient &client, StatusDisplay &status, platform::SelectionSource &selection,
                               QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_status(status)
    , m_selection(selection)
{
}

void AddWordService::attach(words::WordsStore *words)
{
    m_words = words;
    m_attached = true;
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &text : waiting)
        handle(text);
}

void AddWordService::addWord(const QString &text)
{
    if (!m_attached) {
        m_waiting.append(text);
        return;
    }
    handle(text);
}

QCoro::Task<> AddWordService::addSelectedWord()
{
    QPointer<AddWordService> self(this);
    const platform::SelectionSource::Kind kind = m_selection.kind();
    const std::optional<QString> text = co_await m_selection.read();
    if (!self)
        co_return;
    if (text && !text->isEmpty()) {
        co_await handle(*text);
        co_return;
    }
    m_status.show(StatusKind::Warning, kind == platform::SelectionSource::Kind::X11Primary
                                           ? messages::selectWordFirst()
                                           : messages::copyWordFirst());
}

QCoro::Task<> AddWordService::handle(QString text)
{
    QPointer<AddWordService> self(this);
    const QString cleaned = clean(text);
    if (!isAccepted(cleaned)) {
        m_status.show(StatusKind::Warning, messages::rejected());
        co_return;
    }
    m_status.show(StatusKind::Working, messages::adding(cleaned));
    Status outcome;
    const QPointer<words::WordsStore> words = m_words;
    const quint64 generation = words ? words->generation() : 0;
    try {
        const words::QuickAddResult result = co_await words::WordsAPI::quickAdd(cleaned, std::nullopt, m_client);
        if (!self)
            co_return;
        // A sign-out while the call ran leaves the next learner's list alone.
        if (!result.notEnglish() && result.word && words && words->generation() == generation)
            words->upsert(*result.word);
        outcome = messages::outcome(result, cleaned);
    } catch (const ApiError &e) {
        outcome = {StatusKind::Warning, e.kind() == ApiError::Kind::Unauthorized ? messages::signInFirst()
                                                                                   : e.description()};
    } catch (const std::exception &e) {
        outcome = {StatusKind::Warning, describe(e)};
    }
    if (!self)
        co_return;
    m_status.show(outcome.kind, outcome.text);
}

} // namespace vesk::addword
