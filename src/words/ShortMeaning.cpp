/*
 * Shortens a translation by taking its primary variant, cutting it at later meanings and trimming
 * what the cuts leave.
 */
#include "words/ShortMeaning.h"

#include "core/text/Text.h"
#include "words/TranslationVariants.h"

namespace vesk::words {

QString shortMeaning(const QString &translation)
{
    static const QRegularExpression leadingNumber = text::regex(QStringLiteral(R"(^\s*\d+[.)]\s*)"));
    static const QRegularExpression laterNumber = text::regex(QStringLiteral(R"(\s\d+[.)]\s)"));

    QString s = translationVariants(translation).primary;
    // translationVariants strips only "1)" numbers, so "1. dog 2. cat" arrives whole; this leaves
    // "dog 2. cat" and the next cut "dog".
    s.remove(leadingNumber);
    if (const auto m = laterNumber.match(s); m.hasMatch())
        s.truncate(m.capturedStart());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char(';') || s.at(i) == QLatin1Char('"')) {
            s.truncate(i);
            break;
        }
    }
    // Trimming comes last because a cut can leave a separator: `dog, "pet"` is cut to "dog, " and
    // ends as "dog".
    static const QString trimmed = QStringLiteral(" ,;:=-");
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && trimmed.contains(s.at(begin)))
        ++begin;
    while (end > begin && trimmed.contains(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

} // namespace vesk::words
