#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// What the reader hands to the sentence tools.
namespace vesk::sentences {

// One sentence the learner asked about: the sheet shows it, the peek bar shows it in short.
struct SentenceTarget
{
    QUuid id = QUuid::createUuid();
    QString text;
    std::optional<QString> paragraph;
    std::optional<QString> selection; // a word or phrase of the sentence the learner picked
    std::optional<QString> pageId;

    bool operator==(const SentenceTarget &) const = default;
};

// What the peek bar shows: a sentence, and optionally the word and reading segment it came from.
struct PeekTarget
{
    SentenceTarget sentence;
    std::optional<QString> word;
    std::optional<qint64> segmentId;

    bool operator==(const PeekTarget &) const = default;
};

// The key a sentence is remembered by once its translation was shown: its length in characters
// (graphemes), "|", then its first 60 characters. Two sentences of one length and one beginning
// share a key.
QString visitedSentenceKey(const QString &sentence);

} // namespace vesk::sentences
