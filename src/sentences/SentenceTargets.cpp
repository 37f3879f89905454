/*
 * Builds a short key from a sentence's length and beginning: "Hi." gives "3|Hi.".
 */
#include "sentences/SentenceTargets.h"

#include "core/text/Text.h"

namespace vesk::sentences {

QString visitedSentenceKey(const QString &sentence)
{
    return QString::number(text::graphemeCount(sentence)) + QLatin1Char('|') + text::graphemePrefix(sentence, 60);
}

} // namespace vesk::sentences
