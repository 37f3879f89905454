#include "wordcard/WordChatAPI.h"

#include "words/WordsAPI.h"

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
    co_return co_await client.get<QList<WordChatMessage>>(std::move(r));
}

QCoro::Task<WordChatMessage> sendWordChatMessage(QString chatId, QString message, APIClient &client)
{
    ApiRequest r = words::WordsAPI::sendWordChatMessageRequest(chatId, message);
    co_return co_await client.get<WordChatMessage>(std::move(r));
}

} // namespace vesk::wordcard::WordChatAPI
