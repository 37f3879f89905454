#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// What the sentence tools remember in the user defaults, each record capped in count and in
// size: the chat about a sentence (40 sentences, 14 lines each, 512 KB of text in all),
// translations (200, 256 KB of text in all) and the keys of the sentences whose translation was
// shown (800, 128 KB in all). What alone is more than its record may hold is not stored: the
// newest entries that fit stay. Every record is keyed by the sentence text exactly as the
// reader hands it over. A record that is absent or unreadable counts as empty. GUI thread only.
namespace vesk {
class Defaults;
}

namespace vesk::sentences {

// One message of a sentence chat.
struct ChatLine
{
    QUuid id = QUuid::createUuid();
    QString role; // "user" or "assistant"
    QString text;

    bool operator==(const ChatLine &) const = default;
};

struct StoredChats
{
    QStringList order;                   // least recently saved first
    QHash<QString, QList<ChatLine>> chats;
};

inline constexpr int kMaxStoredChats = 40;
inline constexpr int kMaxStoredLines = 14;
inline constexpr int kMaxTranslations = 200;
inline constexpr int kMaxVisited = 800;
// Text sizes in UTF-16 units, counted over sentences and texts together.
inline constexpr qsizetype kMaxStoredChatUnits = 512 * 1024;
inline constexpr qsizetype kMaxTranslationStoreUnits = 256 * 1024;
inline constexpr qsizetype kMaxVisitedUnits = 128 * 1024;

// The records, kept in the user defaults the application hands in. A copy works on the same
// records.
class SentenceCaches
{
public:
    explicit SentenceCaches(Defaults &defaults) : m_defaults(&defaults) {}

    StoredChats loadChats() const;
    // Stores the last 14 lines as the sentence's chat and makes it the most recent; an empty list
    // removes the chat. The oldest chats beyond 40 go, and then the oldest while all the chats
    // hold more text than kMaxStoredChatUnits; past that, this chat's oldest lines (its last line
    // stays). A chat whose sentence and last line alone hold more is not stored (an older one of
    // the sentence goes).
    void saveChat(const QList<ChatLine> &lines, const QString &sentence);

    // None for a blank entry too.
    std::optional<QString> cachedTranslation(const QString &sentence) const;
    // When the record is full, other entries make room first (one for the count, as many as it
    // takes for the size).
    void storeTranslation(const QString &translation, const QString &sentence);

    // Adds the sentence's visited key (visitedSentenceKey) unless it is there; the oldest beyond
    // 800 go, and then the oldest while the keys hold more than kMaxVisitedUnits. A key larger
    // than that alone is not stored.
    void markVisited(const QString &sentence);
    QStringList visitedKeys() const;

    // At sign-out: the chats, translations and visited marks belong to the learner.
    void forgetLearnerRecords();
    // At every sign-in: records whose the chats, translations and visited marks are, and forgets
    // them first when they are another learner's. Those kept before an owner was recorded go to
    // the first learner who signs in. None (signed out) changes nothing.
    void setLearner(const std::optional<QString> &learnerId);

private:
    std::optional<QJsonObject> translations() const;

    Defaults *m_defaults;
};

} // namespace vesk::sentences
