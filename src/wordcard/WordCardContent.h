#pragma once

#include "wordcard/WordCardRecords.h"
#include "words/Word.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the word card shows, worked out from the chat record, the saved translation and the form
// the learner met, apart from any widget. An element whose data is missing is left out; texts are
// not trimmed before that test, so a text of spaces still shows.
namespace vesk::wordcard {

// Part of speech, CEFR level, register, frequency and gender, in that order, the absent ones left out.
QStringList detailChips(const WordChat &chat);
// The US pronunciation, else the UK one; an empty text counts as present.
std::optional<QString> cardPronunciation(const WordChat &chat);

// The learner's primary translation when not empty, else the first two AI translations joined by "; ".
std::optional<QString> headlineTranslation(const WordChat &chat, const std::optional<QString> &savedTranslation);
// The gloss of a saved translation, shown only when it holds "=".
std::optional<QString> translationGloss(const std::optional<QString> &savedTranslation);

// An example text cut at every "**": the odd pieces are the marked ones.
struct TextRun
{
    QString text;
    bool marked = false;
};
QList<TextRun> markedRuns(const QString &text);
// The example as rich text for a label: every run escaped, the marked ones bold and, when
// `markColor` is given ("#rrggbb"), in that colour; the "**" marks themselves are not shown.
QString markedRunsHtml(const QString &text, const QString &markColor = {});

// The senses other than the primary one (the first whose translation matches the first AI
// translation, else the first sense), in order; the first is numbered 2.
QList<WordSense> otherSenses(const WordChat &chat);

// "word (pos)" joined by "  ·  ".
QString relatedFormsText(const QList<RelatedWord> &related);

// A pair list's items: (phrase or word, meaning or note).
struct PairItem
{
    QString main;
    std::optional<QString> secondary;
};
QList<PairItem> pairItems(const QList<Collocation> &items);
QList<PairItem> pairItems(const QList<SynonymEntry> &items);

// The verb forms in display order, shown only when the map holds "past".
struct FormRow
{
    QString key;   // "past", …; its label is "wordCard.forms.<key>"
    QString value;
    bool youMet = false;
};
QList<FormRow> formRows(const WordChat &chat, const std::optional<QString> &typedForm);
// A value ("ran/runned") matches the typed form when one of its "/" pieces, trimmed of spaces
// and tabs, equals it lower-cased; the typed form itself is not trimmed.
bool formMatches(const QString &value, const std::optional<QString> &typedForm);

} // namespace vesk::wordcard
