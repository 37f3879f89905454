#include "addword/AddWordRules.h"

#include "core/text/Text.h"

#include <QStringList>

namespace vesk::addword {

namespace {

// The parts of an emoji sequence that are not symbols themselves: variation selectors, the
// zero-width joiner, the keycap mark and the tag characters.
bool isEmojiComponent(char32_t c)
{
    return c == 0xFE0E || c == 0xFE0F || c == 0x200D || c == 0x20E3 || (c >= 0xE0020 && c <= 0xE007F);
}

bool trimmable(char32_t c)
{
    return QChar::isSpace(c) || QChar::isPunct(c) || QChar::isSymbol(c) || isEmojiComponent(c);
}

} // namespace

QString clean(const QString &text)
{
    static const QRegularExpression runs = text::regex(QStringLiteral("\\s+"));
    QString s = text;
    s.replace(runs, QStringLiteral(" "));
    const std::u32string points = s.toStdU32String();
    size_t begin = 0, end = points.size();
    while (begin < end && trimmable(points[begin]))
        ++begin;
    while (end > begin && trimmable(points[end - 1]))
        --end;
    return QString::fromStdU32String(points.substr(begin, end - begin));
}

bool isAccepted(const QString &cleaned)
{
    const int length = text::graphemeCount(cleaned);
    if (length < kMinGraphemes || length > kMaxGraphemes)
        return false;
    return cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= kMaxWords;
}

namespace messages {

namespace {
QString quoted(const QString &s)
{
    return QStringLiteral("“") + s + QStringLiteral("”");
}
} // namespace

QString rejected()
{
    return QStringLiteral("Select a single word or a short phrase");
}

QString adding(const QString &cleaned)
{
    return QStringLiteral("Adding ") + quoted(cleaned) + QStringLiteral("…");
}

QString signInFirst()
{
    return QStringLiteral("Sign in to VESK first");
}

QString selectWordFirst()
{
    return QStringLiteral("Select a word first");
}

QString copyWordFirst()
{
    return QStringLiteral("Copy the word (Ctrl+C) and try again");
}

QString notAdded(const QString &cleaned)
{
    return QStringLiteral("Couldn't add ") + quoted(cleaned) + QStringLiteral(". Try again.");
}

Status outcome(const words::QuickAddResult &result, const QString &cleaned)
{
    if (result.notEnglish()) {
        QStringList words;
        for (const words::VocabHit &hit : result.suggestions.value_or(QList<words::VocabHit>{})) {
            if (words.size() == 3)
                break;
            words.append(hit.word);
        }
        const QString joined = words.join(QStringLiteral(", "));
        if (!joined.isEmpty())
            return {StatusKind::Warning, QStringLiteral("Not English. Did you mean: ") + joined + QStringLiteral("?")};
        return {StatusKind::Warning, quoted(cleaned) + QStringLiteral(" isn't an English word")};
    }
    if (!result.word)
        return {StatusKind::Warning, notAdded(cleaned)};
    const QString suffix =
        result.from ? QStringLiteral(" (base form of ") + quoted(*result.from) + QStringLiteral(")") : QString();
    if (result.exists())
        return {StatusKind::Done, quoted(result.word->word) + suffix + QStringLiteral(" is already in your words")};
    return {StatusKind::Done, QStringLiteral("Added ") + quoted(result.word->word) + suffix};
}

} // namespace messages

} // namespace vesk::addword
