// Typed answers checked against a word, as training, the games and the quiz do. The input is
// the word's translation, then after a new line the typed answer, then the word itself.
#include "words/TranslationVariants.h"
#include "words/Word.h"

#include <QSet>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = input.split(QLatin1Char('\n'));
    vesk::words::Word word;
    word.translation = lines.value(0);
    word.word = lines.value(2);
    const QString typed = lines.value(1);

    const vesk::words::TranslationVariants variants = vesk::words::translationVariants(word.translation);
    if (variants.variants.isEmpty())
        __builtin_trap();
    (void)vesk::words::primaryTranslation(word.translation);

    for (const auto direction : {vesk::words::RecallDirection::ToNative, vesk::words::RecallDirection::ToEnglish}) {
        const QStringList answers = vesk::words::acceptedAnswers(word, {typed}, direction);
        // No empty answers and no repeats.
        if (answers.contains(QString()) || QSet<QString>(answers.begin(), answers.end()).size() != answers.size())
            __builtin_trap();
        // The typed answer is among the accepted ones on the way to the native language, so it
        // is right exactly when it normalises to something.
        const bool accepted = vesk::words::isAnswerAccepted(typed, answers, direction);
        const bool blank = vesk::words::normalizeAnswer(typed).isEmpty();
        if ((accepted && blank) || (direction == vesk::words::RecallDirection::ToNative && accepted == blank))
            __builtin_trap();
    }
    return 0;
}
