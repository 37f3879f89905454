/*
 * Holds the word form's rules as plain functions without shared state. formValues() turns a word
 * into form texts, canSubmit() tests such texts, and editBody() merges the word as it is now, the
 * texts first filled in and the texts typed into what is sent. The other two functions collect and
 * shorten the origins on offer.
 */
#include "wordcard/WordForm.h"

#include "core/text/Text.h"

#include <algorithm>

namespace vesk::wordcard {

bool canSubmit(const WordFormValues &values)
{
    return !text::trimmedWhitespace(values.word).isEmpty() && !text::trimmedWhitespace(values.translation).isEmpty();
}

QStringList originSuggestions(const QList<words::Word> &words)
{
    QList<const words::Word *> ordered;
    ordered.reserve(words.size());
    for (const words::Word &w : words)
        ordered.append(&w);
    // Stable, so words with equal dates, among them those without one, keep their order in the
    // list.
    std::stable_sort(ordered.begin(), ordered.end(), [](const words::Word *a, const words::Word *b) {
        return words::dateOrDistantPast(a->createdAt) > words::dateOrDistantPast(b->createdAt);
    });
    QStringList out;
    QSet<QString> seen;
    for (const words::Word *w : std::as_const(ordered)) {
        if (!w->origin)
            continue;
        const QString origin = text::trimmedWhitespace(*w->origin);
        if (origin.isEmpty())
            continue;
        // With "Dune" on the newest word and "dune" on an older one, both fold to "dune" and only
        // "Dune" is offered.
        const QString folded = origin.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.append(origin);
        if (out.size() == maxOriginSuggestions)
            break;
    }
    return out;
}

QString originChipTitle(const QString &suggestion)
{
    constexpr int maxLength = 36;
    if (text::graphemeCount(suggestion) <= maxLength)
        return suggestion;
    // A suggestion of 40 characters becomes 35 and the ellipsis, 36 in all; cutting by graphemes
    // keeps a visible character whole.
    return text::graphemePrefix(suggestion, maxLength - 1) + QChar(0x2026);
}

WordFormValues formValues(const words::Word &word)
{
    return {word.word, word.translation, word.transcription.value_or(QString()), word.example.value_or(QString()),
            word.origin.value_or(QString())};
}

namespace {
// As typed; "" only when it empties a text the word had, else left out.
std::optional<QString> freeText(const QString &typed, const std::optional<QString> &had)
{
    if (!typed.isEmpty())
        return typed;
    if (had && !had->isEmpty())
        return QString(QLatin1String(""));
    return std::nullopt;
}
} // namespace

words::WordWriteBody editBody(const words::Word &current, const WordFormValues &filled, const WordFormValues &values)
{
    // A field the learner left as it was filled takes the word's current text.
    auto pick = [](const QString &typed, const QString &was, const QString &now) { return typed == was ? now : typed; };
    const WordFormValues now = formValues(current);
    words::WordWriteBody body;
    // Filled with "run" and left alone while the list's copy became "ran", the word goes out as
    // "ran".
    body.word = values.word == filled.word ? current.word : text::trimmedWhitespace(values.word);
    body.translation = pick(values.translation, filled.translation, now.translation);
    body.description = current.description;
    body.status = current.status;
    body.progress = current.progress;
    body.tip = current.tip;
    // pick() runs first, so freeText() judges the text that would go out: an example the learner
    // cleared becomes "" if the current copy has one and is left out if it has none.
    body.transcription = freeText(pick(values.transcription, filled.transcription, now.transcription), current.transcription);
    body.example = freeText(pick(values.example, filled.example, now.example), current.example);
    body.language = current.language;
    body.translatedTo = current.translatedTo;
    body.type = current.type.value;
    body.origin = pick(values.origin, filled.origin, now.origin);
    return body;
}

} // namespace vesk::wordcard
