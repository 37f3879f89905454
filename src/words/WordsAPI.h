#pragma once

#include "core/net/APIClient.h"
#include "words/WordRecords.h"

#include <QCoroTask>

// Every back-end call about the learner's words, the dictionary, the term search and its recent
// searches, a word's sources and notes, and the practice report. Each call sends one request
// through the given client and decodes the {"data": ...}
// envelope; ids go into paths as single encoded segments, so an empty id, "." or ".." fails
// with ApiError::invalidUrl() and sends nothing.
namespace vesk::words {

// The body of creating or changing a word. Keys without a value are left out, and the back end
// reads a left-out key as "unchanged"; an empty text ("") is a value, which clears that field
// (how the edit form empties a transcription, an example or the origin).
struct WordWriteBody
{
    QString word;
    QString translation;
    std::optional<QString> description;
    std::optional<WordStatus> status;
    std::optional<qint64> progress; // 0 is a value
    std::optional<QString> tip;
    std::optional<QString> transcription;
    std::optional<QString> example;
    std::optional<QString> language;
    std::optional<QString> translatedTo;
    std::optional<WordType> type;
    std::optional<QString> origin;

    bool operator==(const WordWriteBody &) const = default;
    QJsonObject toJson() const;
};

// One practice answer, as training, the games and the push quiz report it.
struct PracticeBody
{
    QString exercise; // "recognition", "recall", ...
    QString outcome;  // "correct", "wrong", "revealed", "skipped"
    std::optional<qint64> tipsUsed;
    std::optional<qint64> mistakes;

    bool operator==(const PracticeBody &) const = default;
    QJsonObject toJson() const;
};

namespace WordsAPI {

// POST /words/quick, 30 s. With a book id (an empty one too) the body names that book as the source.
QCoro::Task<QuickAddResult> quickAdd(QString word, std::optional<QString> bookId,
                                     APIClient &client);
// GET /vocabulary/search?q=...
QCoro::Task<QList<VocabHit>> searchVocabulary(QString query, APIClient &client);
// GET /vocabulary/random?limit=N
QCoro::Task<QList<VocabHit>> randomVocabulary(int limit, APIClient &client);
// GET /words: the whole list.
QCoro::Task<QList<Word>> fetchWords(APIClient &client);
// GET /words, the answer's body as it came, for a caller that decodes it elsewhere
// (WordsAPI::decodeWords, on any thread). `arriving`, if given, gets a successful answer's bytes
// as they come (to decode them meanwhile); without `keep`, those bytes are not kept and the body
// of a successful answer is empty.
QCoro::Task<QByteArray> fetchWordsBody(APIClient &client, ArrivingBytes arriving = {}, bool keep = true);
QList<Word> decodeWords(QByteArray body);
// GET /search/recent
QCoro::Task<QList<RecentSearch>> recentSearches(APIClient &client);
// GET /search?q=... (q is sent even when empty)
QCoro::Task<QList<SearchHit>> search(QString query, APIClient &client);
// POST /search/recent, DELETE /search/recent/<id>, DELETE /search/recent: fire and forget,
// every failure is dropped.
QCoro::Task<> saveRecentSearch(QString query, APIClient &client);
QCoro::Task<> deleteRecentSearch(QString id, APIClient &client);
QCoro::Task<> clearRecentSearches(APIClient &client);
// PUT /words/<id>: the word as stored after the change.
QCoro::Task<Word> updateWord(QString id, WordWriteBody body, APIClient &client);
// POST /vocabulary/translate
QCoro::Task<TranslateResult> translate(QString word, APIClient &client);
// POST /words
QCoro::Task<AddWordResult> createWord(WordWriteBody body, APIClient &client);
// POST /word-cards, 60 s: asks the back end to prepare a term's card. Never fails.
QCoro::Task<> requestWordCard(QString word, APIClient &client);
// POST /words/<wordId>/sources: links a book page; the word's sources afterwards.
QCoro::Task<QList<WordSource>> linkSource(QString wordId, QString pageId, APIClient &client);
// The notes of a word: GET, POST /words/<wordId>/notes; PUT, DELETE /words/<wordId>/notes/<noteId>.
QCoro::Task<QList<WordNote>> notes(QString wordId, APIClient &client);
QCoro::Task<WordNote> addNote(QString wordId, QString text, APIClient &client);
QCoro::Task<WordNote> updateNote(QString wordId, QString noteId, QString text, APIClient &client);
QCoro::Task<> deleteNote(QString wordId, QString noteId, APIClient &client);
// DELETE /words/<id>: any 2xx is success, whatever the body.
QCoro::Task<> deleteWord(QString id, APIClient &client);
// POST /practice/<wordId>. Callers usually drop its failures.
QCoro::Task<PracticeResult> practice(QString wordId, PracticeBody body, APIClient &client);

// The term chat's requests (their answers are the word card's records, decoded there):
// POST /word-chats {"word"} (60 s), GET /word-chats/<chatId>/messages,
// POST /word-chats/<chatId>/messages {"message"} (60 s).
ApiRequest openWordChatRequest(const QString &word);
ApiRequest wordChatMessagesRequest(const QString &chatId);
ApiRequest sendWordChatMessageRequest(const QString &chatId, const QString &message);

} // namespace WordsAPI
} // namespace vesk::words
