/*
 * Keeps chats, translations and visited keys as three JSON records in the user defaults, with a
 * fourth that names their owner. A save reads the whole record, changes it in memory, trims it to
 * its limits and writes it back, so the object holds no state of its own between calls. Reading is
 * all or nothing: one malformed entry makes its whole record count as empty, and the next write
 * replaces it. setLearner guards the three records by comparing owners and clearing them when the
 * learner changes.
 */
#include "sentences/SentenceCaches.h"

#include "core/settings/Defaults.h"
#include "core/text/Text.h"
#include "sentences/SentenceTargets.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vesk::sentences {
namespace {

const QString kChatsKey = QStringLiteral("vesk.sentence-chats-v1");
const QString kTranslationsKey = QStringLiteral("vesk.sentence-translations-v2");
const QString kVisitedKey = QStringLiteral("vesk.visited-sentences-v1");
const QString kOwnerKey = QStringLiteral("vesk.sentence-learner-v1"); // whose all the records above are

std::optional<QList<ChatLine>> linesFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<ChatLine> lines;
    for (const QJsonValue &v : value.toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        const QJsonValue role = o.value(QStringLiteral("role"));
        const QJsonValue text = o.value(QStringLiteral("text"));
        // toObject gives an empty object for a value of another type, so the lookups above are
        // harmless and this one test covers both the element and its three members.
        if (!v.isObject() || !id.isString() || !role.isString() || !text.isString())
            return std::nullopt;
        const QString idText = id.toString();
        const QUuid uuid = QUuid::fromString(idText);
        // QUuid::fromString also accepts the form in braces, which has 38 characters. The length
        // test admits only the plain 36-character form that linesToJson writes, and a null id is
        // what text that can't be parsed gives.
        if (idText.size() != 36 || uuid.isNull())
            return std::nullopt;
        lines.append({uuid, role.toString(), text.toString()});
    }
    return lines;
}

QJsonArray linesToJson(const QList<ChatLine> &lines)
{
    QJsonArray out;
    for (const ChatLine &l : lines) {
        // QUuid prints lower-case digits, so the upper case is set here; linesFromJson reads
        // either case.
        out.append(QJsonObject{{QStringLiteral("id"), l.id.toString(QUuid::WithoutBraces).toUpper()},
                               {QStringLiteral("role"), l.role},
                               {QStringLiteral("text"), l.text}});
    }
    return out;
}

qsizetype unitsOf(const QList<ChatLine> &lines)
{
    qsizetype units = 0;
    for (const ChatLine &l : lines)
        units += l.text.size();
    return units;
}

} // namespace

// The translations, or none when the record is no object of strings.
std::optional<QJsonObject> SentenceCaches::translations() const
{
    const QJsonValue value = m_defaults->value(kTranslationsKey);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    return o;
}

StoredChats SentenceCaches::loadChats() const
{
    const QJsonValue value = m_defaults->value(kChatsKey);
    const QJsonObject o = value.toObject();
    const QJsonValue order = o.value(QStringLiteral("order"));
    const QJsonValue chats = o.value(QStringLiteral("chats"));
    if (!value.isObject() || !order.isArray() || !chats.isObject())
        return {};
    StoredChats stored;
    for (const QJsonValue &v : order.toArray()) {
        if (!v.isString())
            return {};
        stored.order.append(v.toString());
    }
    const QJsonObject map = chats.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto lines = linesFromJson(it.value());
        if (!lines)
            return {};
        stored.chats.insert(it.key(), *lines);
    }
    return stored;
}

void SentenceCaches::saveChat(const QList<ChatLine> &lines, const QString &sentence)
{
    StoredChats stored = loadChats();
    // Taking the sentence out first lets the append below move it to the recent end: with A, B, C
    // stored, saving A gives B, C, A.
    stored.order.removeAll(sentence);
    // Even cut to its last line, a chat may be more than the record holds: it is not kept.
    const bool fits = !lines.isEmpty() && sentence.size() + lines.last().text.size() <= kMaxStoredChatUnits;
    if (fits) {
        stored.order.append(sentence);
        // With 20 lines the copy starts at index 6 and keeps the last 14; with 14 or fewer it
        // starts at 0.
        stored.chats.insert(sentence, lines.mid(std::max<qsizetype>(0, lines.size() - kMaxStoredLines)));
    } else {
        stored.chats.remove(sentence);
    }
    while (stored.order.size() > kMaxStoredChats)
        stored.chats.remove(stored.order.takeFirst());
    qsizetype units = 0;
    // The sum covers sentences and message texts only; ids, roles and JSON punctuation are not
    // counted.
    for (auto it = stored.chats.cbegin(); it != stored.chats.cend(); ++it)
        units += it.key().size() + unitsOf(it.value());
    // Stops at one chat, so a chat just saved is never dropped here: it stands last in the order.
    while (units > kMaxStoredChatUnits && stored.order.size() > 1) {
        const QString oldest = stored.order.takeFirst();
        units -= oldest.size() + unitsOf(stored.chats.take(oldest));
    }
    // Only one chat is left by now. For one just saved, the sentence and last line are known to
    // fit, so dropping lines from the front gets under the limit. With a sentence of 100 units and
    // two lines of 300000, the sum 600100 exceeds 524288; without the first line it is 300100.
    if (units > kMaxStoredChatUnits && !stored.order.isEmpty()) {
        QList<ChatLine> &own = stored.chats[stored.order.last()];
        while (units > kMaxStoredChatUnits && own.size() > 1)
            units -= own.takeFirst().text.size();
    }
    QJsonObject chats;
    for (auto it = stored.chats.cbegin(); it != stored.chats.cend(); ++it)
        chats.insert(it.key(), linesToJson(it.value()));
    m_defaults->set(kChatsKey, QJsonObject{{QStringLiteral("order"), QJsonArray::fromStringList(stored.order)},
                                           {QStringLiteral("chats"), chats}});
}

std::optional<QString> SentenceCaches::cachedTranslation(const QString &sentence) const
{
    const auto all = translations();
    if (!all || !all->contains(sentence))
        return std::nullopt;
    const QString translation = all->value(sentence).toString();
    // A blank entry (left by an older version) is no translation: the sentence is asked again.
    if (text::isBlank(translation))
        return std::nullopt;
    return translation;
}

void SentenceCaches::storeTranslation(const QString &translation, const QString &sentence)
{
    QJsonObject all = translations().value_or(QJsonObject());
    // The old entry goes first so that replacing a translation neither counts its old size nor
    // pushes out another entry when the record is full.
    all.remove(sentence);
    // Tests for the limit itself because one entry is still to be added: 200 become 199, then 200
    // again. QJsonObject iterates in key order and no age is stored, so the entry that goes is the
    // first by key.
    if (all.size() >= kMaxTranslations)
        all.erase(all.begin());
    qsizetype units = sentence.size() + translation.size();
    for (auto it = all.begin(); it != all.end(); ++it)
        units += it.key().size() + it.value().toString().size();
    while (units > kMaxTranslationStoreUnits && !all.isEmpty()) {
        units -= all.begin().key().size() + all.begin().value().toString().size();
        all.erase(all.begin());
    }
    // Reached with all other entries dropped, but only from the local copy: returning before the
    // set leaves the stored record as it was.
    if (units > kMaxTranslationStoreUnits)
        return; // this one alone is more than the record may hold
    all.insert(sentence, translation);
    m_defaults->set(kTranslationsKey, all);
}

QStringList SentenceCaches::visitedKeys() const
{
    const QJsonValue value = m_defaults->value(kVisitedKey);
    if (!value.isArray())
        return {};
    QStringList keys;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isString())
            return {};
        keys.append(v.toString());
    }
    return keys;
}

void SentenceCaches::markVisited(const QString &sentence)
{
    // A key holds the sentence's first 60 graphemes, which combining marks can make any length.
    const QString key = visitedSentenceKey(sentence);
    if (key.size() > kMaxVisitedUnits)
        return;
    QStringList keys = visitedKeys();
    // A key that is already there keeps its place, so the order is that of first visits, and
    // nothing is written.
    if (keys.contains(key))
        return;
    keys.append(key);
    if (keys.size() > kMaxVisited)
        keys = keys.mid(keys.size() - kMaxVisited);
    qsizetype units = 0;
    for (const QString &k : std::as_const(keys))
        units += k.size();
    qsizetype drop = 0;
    // The early size check ensures that the newest key fits alone, so this ends before reaching
    // it. Keys of 100000, 20000 and 30000 units make 150000, over 131072; dropping the first
    // leaves 50000, with drop at 1.
    while (units > kMaxVisitedUnits)
        units -= keys.at(drop++).size();
    keys = keys.mid(drop);
    m_defaults->set(kVisitedKey, QJsonArray::fromStringList(keys));
}

void SentenceCaches::forgetLearnerRecords()
{
    // The owner record stays. If the same learner signs in again, setLearner finds a match and
    // changes nothing.
    m_defaults->remove(kChatsKey);
    m_defaults->remove(kTranslationsKey);
    m_defaults->remove(kVisitedKey);
}

void SentenceCaches::setLearner(const std::optional<QString> &learnerId)
{
    if (!learnerId)
        return;
    const QJsonValue owner = m_defaults->value(kOwnerKey);
    // Equal only when the stored value is a string with this same id; a value of another type goes
    // on to the clearing below.
    if (owner == QJsonValue(*learnerId))
        return;
    // An owner record that is there but unreadable may be anyone's: its records go as well.
    if (!owner.isUndefined())
        forgetLearnerRecords();
    // Set after the clearing, so another learner's records never stand under the new id.
    m_defaults->set(kOwnerKey, *learnerId);
}

} // namespace vesk::sentences
