#pragma once

#include "core/net/APIClient.h"
#include "wordcard/WordCardRecords.h"

#include <QCoroTask>

// The three calls of a term's AI chat. Failures are thrown as the client throws them.
namespace vesk::wordcard::WordChatAPI {

// POST /word-chats {"word"}, 60 s: opens the term's chat, or creates it.
QCoro::Task<WordChat> openWordChat(QString word, APIClient &client);
// GET /word-chats/<chatId>/messages
QCoro::Task<QList<WordChatMessage>> wordChatMessages(QString chatId, APIClient &client);
// POST /word-chats/<chatId>/messages {"message"}, 60 s: the tutor's reply.
QCoro::Task<WordChatMessage> sendWordChatMessage(QString chatId, QString message,
                                                 APIClient &client);

} // namespace vesk::wordcard::WordChatAPI
