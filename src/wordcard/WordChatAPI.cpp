#include "wordcard/WordChatAPI.h"

#include "platform/BackgroundWork.h"
#include "words/WordsAPI.h"

#include <QCoroFuture>

#include <exception>

namespace vesk::wordcard::WordChatAPI {

namespace {
constexpr qint64 kMaxChatHistoryBytes = qint64(64) << 20;
} // namespace

QCoro::Task<WordChat> openWordChat(QString word, APIClient &client)
{
    ApiRequest r = words::WordsAPI::openWordChatRequest(word);
    co_return co_await client.get<WordChat>(std::move(r));
}

QCoro::Task<QList<WordChatMessage>> wordChatMessages(QString chatId, APIClient &client)
{
    ApiRequest r = words::WordsAPI::wordChatMessagesRequest(chatId);
    // A history may hold many long answers, each cut to what the screen shows once it is read.
    r.maxBytes = kMaxChatHistoryBytes;
    QByteArray bytes = co_await client.send(std::move(r));
    // Megabytes of them are read off the GUI thread, so the window keeps turning meanwhile.
    struct Decoded
    {
        QList<WordChatMessage> messages;
        std::exception_ptr error;
    };
    QFuture<Decoded> decoding = platform::runInBackground([bytes = std::move(bytes)]() mutable {
        Decoded decoded;
        try {
            decoded.messages = APIClient::decodeEnvelope<QList<WordChatMessage>>(std::move(bytes));
        } catch (...) {
            decoded.error = std::current_exception();
        }
        return decoded;
    });
    Decoded decoded = co_await decoding;
    if (decoded.error)
        std::rethrow_exception(decoded.error);
    QList<WordChatMessage> messages = std::move(decoded.messages);
    co_return messages;
}

QCoro::Task<WordChatMessage> sendWordChatMessage(QString chatId, QString message, APIClient &client)
{
    ApiRequest r = words::WordsAPI::sendWordChatMessageRequest(chatId, message);
    co_return co_await client.get<WordChatMessage>(std::move(r));
}

} // namespace vesk::wordcard::WordChatAPI
