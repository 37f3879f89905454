/*
 * Works out what a recall step accepts and shows, from a word and its optional card. Answers and
 * tips reach the card's extras through one helper that gives null when the card or its extras are
 * absent, so a word without a card still gets what its own fields provide. Tips are built afresh
 * on each call from the number opened, and nothing is kept between calls.
 */
#include "training/RecallTips.h"

#include "core/text/Text.h"

#include <QTextBoundaryFinder>

namespace vesk::training {

namespace {

// The pointer leads into the card itself, so it is good only while that card lives unchanged.
const wordcard::WordExtras *extras(const std::optional<wordcard::WordCardData> &card)
{
    return card && card->extras ? &*card->extras : nullptr;
}

// The first letter and the number of non-white-space characters of a text (trimmed first).
void setLetters(TipContent &tips, const QString &expected)
{
    const QString s = text::trimmedWhitespace(expected);
    // A blank text leaves the first letter as it was and ends with a length of 0.
    if (!s.isEmpty())
        tips.firstLetter = text::graphemePrefix(s, 1);
    int length = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    // Walks whole graphemes, so a letter with a combining accent counts once; "look up" gives 6,
    // as the space is skipped.
    for (qsizetype end = finder.toNextBoundary(); end != -1 && end > start; end = finder.toNextBoundary()) {
        const QString cluster = s.mid(start, end - start);
        const char32_t first = cluster.toUcs4().value(0);
        if (!QChar::isSpace(first))
            ++length;
        start = end;
    }
    tips.length = length;
}

} // namespace

QStringList acceptedAnswers(const words::Word &word, const std::optional<wordcard::WordCardData> &card, words::RecallDirection direction)
{
    QStringList more;
    if (const wordcard::WordExtras *x = extras(card)) {
        if (x->translations)
            more << *x->translations;
        if (x->senses)
            for (const wordcard::WordSense &sense : *x->senses)
                if (sense.translation)
                    more << *sense.translation;
    }
    return words::acceptedAnswers(word, more, direction);
}

TipContent tipContent(const words::Word &word, const std::optional<wordcard::WordCardData> &card, int opened, words::RecallDirection direction)
{
    opened = std::clamp(opened, 0, 2);
    TipContent tips;
    const wordcard::WordExtras *x = extras(card);
    if (x)
        tips.pos = x->partOfSpeech;
    if (direction == words::RecallDirection::ToNative) {
        if (card)
            tips.ipa = card->pronunciationUk ? card->pronunciationUk : card->pronunciationUs;
        if (opened >= 1 && x && x->synonyms && !x->synonyms->isEmpty())
            tips.synonym = x->synonyms->first().word;
    } else if (opened >= 1) {
        tips.context = contextTip(word, card);
    }
    if (opened >= 2) {
        // With no translation variants, value(0) gives an empty string, which setLetters treats as
        // blank.
        const QString expected = direction == words::RecallDirection::ToNative
                                     ? words::translationVariants(word.translation).variants.value(0)
                                     : word.word;
        setLetters(tips, expected);
    }
    return tips;
}

std::optional<QString> contextTip(const words::Word &word, const std::optional<wordcard::WordCardData> &card)
{
    QStringList sentences;
    if (word.example)
        sentences << *word.example;
    if (card && card->examples)
        for (const wordcard::ExampleSentence &example : *card->examples)
            sentences << example.text;
    // Escaped so that a dot or bracket in the word matches only itself.
    const QRegularExpression pattern = text::regex(
        QStringLiteral("\\b") + QRegularExpression::escape(word.word) + QStringLiteral("\\w*"),
        QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid())
        return std::nullopt;
    // Taken by copy because the replacement edits it. For "run", "She was running" becomes "She
    // was _____", while "rerun" does not match.
    for (QString sentence : std::as_const(sentences)) {
        if (!pattern.match(sentence).hasMatch())
            continue;
        sentence.replace(pattern, QStringLiteral("_____"));
        return sentence;
    }
    return std::nullopt;
}

} // namespace vesk::training
