/*
 * Works out the texts and lists a word card shows from the chat record, the saved translation and
 * the typed form. The functions are free, keep no state and can be called in any order;
 * markedRunsHtml builds on markedRuns, and formRows asks formMatches about each row. A section
 * absent from the record gives an empty list or nullopt, which tells the caller to leave that
 * element out.
 */
#include "wordcard/WordCardContent.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "words/TranslationVariants.h"

namespace vesk::wordcard {

QStringList detailChips(const WordChat &chat)
{
    QStringList chips;
    if (!chat.extras)
        return chips;
    const WordExtras &x = *chat.extras;
    // The list holds pointers, so no optional is copied: *d is the optional and **d its text. A
    // present but empty text still becomes a chip.
    for (const auto *d : {&x.partOfSpeech, &x.cefrLevel, &x.register_, &x.frequency, &x.gender})
        if (*d)
            chips << **d;
    return chips;
}

std::optional<QString> cardPronunciation(const WordChat &chat)
{
    return chat.pronunciationUs ? chat.pronunciationUs : chat.pronunciationUk;
}

std::optional<QString> headlineTranslation(const WordChat &chat, const std::optional<QString> &savedTranslation)
{
    if (savedTranslation) {
        const QString primary = words::primaryTranslation(*savedTranslation);
        // A saved translation with an empty primary part falls through to the AI translations.
        if (!primary.isEmpty())
            return primary;
    }
    if (chat.extras && chat.extras->translations)
        return chat.extras->translations->mid(0, 2).join(QStringLiteral("; "));
    return std::nullopt;
}

std::optional<QString> translationGloss(const std::optional<QString> &savedTranslation)
{
    if (!savedTranslation)
        return std::nullopt;
    auto note = words::translationVariants(*savedTranslation).note;
    if (note && note->contains(QLatin1Char('=')))
        return note;
    return std::nullopt;
}

QList<TextRun> markedRuns(const QString &text)
{
    QList<TextRun> runs;
    // Empty pieces must survive the split, as the index decides the marking: "**b** c" gives "",
    // "b", " c", so "b" sits at 1 and is marked. They are skipped only afterwards. An unclosed
    // "**" marks everything up to the end.
    const QStringList pieces = text.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!pieces[i].isEmpty())
            runs.append({pieces[i], i % 2 == 1});
    return runs;
}

QString markedRunsHtml(const QString &text, const QString &markColor)
{
    const QString open = markColor.isEmpty() ? QStringLiteral("<span style=\"font-weight:700;\">")
                                             : QStringLiteral("<span style=\"color:%1; font-weight:700;\">").arg(markColor);
    QString html;
    for (const TextRun &run : markedRuns(text)) {
        // Escaping is done per run, after the cut, so that "<" in an example shows as a character
        // while the span tags stay markup.
        const QString escaped = run.text.toHtmlEscaped();
        html += run.marked ? open + escaped + QStringLiteral("</span>") : escaped;
    }
    return html;
}

namespace {
QString senseKey(const QString &s) { return text::trimmedWhitespace(s).toLower(); }
} // namespace

QList<WordSense> otherSenses(const WordChat &chat)
{
    if (!chat.extras || !chat.extras->senses)
        return {};
    QList<WordSense> senses = *chat.extras->senses;
    std::optional<QString> reference;
    if (chat.extras->translations && !chat.extras->translations->isEmpty())
        reference = senseKey(chat.extras->translations->first());
    // Index 0 stands when nothing matches, so one sense is taken out of any non-empty list.
    qsizetype primary = 0;
    for (qsizetype i = 0; i < senses.size(); ++i) {
        const auto &t = senses[i].translation;
        // With a reference, only a sense with an equal translation matches; without one, only a
        // sense that has no translation. For the first translation "Haus" and senses "Heim",
        // "haus", index 1 is primary and "Heim" is returned.
        const bool same = t ? (reference && senseKey(*t) == *reference) : !reference;
        if (same) {
            primary = i;
            break;
        }
    }
    if (!senses.isEmpty())
        senses.removeAt(primary);
    return senses;
}

QString relatedFormsText(const QList<RelatedWord> &related)
{
    QStringList parts;
    for (const RelatedWord &r : related)
        parts << r.word + QStringLiteral(" (") + r.pos.value_or(QString()) + QLatin1Char(')');
    return parts.join(QStringLiteral("  ·  "));
}

QList<PairItem> pairItems(const QList<Collocation> &items)
{
    QList<PairItem> out;
    for (const Collocation &c : items)
        out.append({c.phrase, c.meaning});
    return out;
}

QList<PairItem> pairItems(const QList<SynonymEntry> &items)
{
    QList<PairItem> out;
    for (const SynonymEntry &s : items)
        out.append({s.word, s.note});
    return out;
}

bool formMatches(const QString &value, const std::optional<QString> &typedForm)
{
    if (!typedForm)
        return false;
    const QString typed = typedForm->toLower();
    // Needed because a piece made only of spaces trims to an empty text and would equal an empty
    // typed form.
    if (typed.isEmpty())
        return false;
    // "Ran / runned" splits into "ran " and " runned"; after trimming, a typed "Runned" matches
    // the second.
    for (const QString &piece : value.toLower().split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (text::trimmedWhitespace(piece) == typed)
            return true;
    return false;
}

QList<FormRow> formRows(const WordChat &chat, const std::optional<QString> &typedForm)
{
    if (!chat.extras || !chat.extras->conjugations || !chat.extras->conjugations->contains(QStringLiteral("past")))
        return {};
    const auto &map = *chat.extras->conjugations;
    QList<FormRow> rows;
    // This list sets the order, since QMap sorts its keys alphabetically. Forms under other names
    // are not shown.
    for (const char *key : {"base", "third_person", "past", "past_participle", "present_participle", "future",
                            "present_perfect"}) {
        const QString k = QString::fromLatin1(key);
        if (map.contains(k))
            rows.append({k, map.value(k), formMatches(map.value(k), typedForm)});
    }
    return rows;
}

} // namespace vesk::wordcard
