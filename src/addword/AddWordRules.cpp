/*
 * Turns a raw text into the form to be added, decides whether that form may be added, and words
 * the statuses shown for it. clean() replaces invisible code points, folds white space and trims
 * both ends. isAccepted() relies on that result, since it splits at plain spaces only, and
 * outcome() then maps a quick-add answer to a status kind and text.
 */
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

// The emoji components must count here: a heart followed by U+FE0F ends in a mark that is neither
// punctuation nor symbol, so trimming from the end would stop there and keep the heart.
bool trimmable(char32_t c)
{
    return QChar::isSpace(c) || QChar::isPunct(c) || QChar::isSymbol(c) || isEmojiComponent(c);
}

// Control, format (but for the parts of emoji sequences), private-use and lone surrogate code
// points are invisible or meaningless in a word: they count as spaces. A soft hyphen only marks
// where a word may break, and goes.
QString visibleText(const QString &text)
{
    std::u32string points;
    points.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A pair is joined so that its category is that of the whole character. An unpaired half
        // keeps its own value, falls under Other_Surrogate below and becomes a space.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (c == 0x00AD)
            continue;
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
            // Tabs and line breaks are control characters too, but are white space already; they
            // pass unchanged and clean() folds them.
            if (!QChar::isSpace(c) && !isEmojiComponent(c))
                c = U' ';
            break;
        default:
            break;
        }
        points.push_back(c);
    }
    return QString::fromStdU32String(points);
}

} // namespace

QString clean(const QString &text)
{
    static const QRegularExpression runs = text::regex(QStringLiteral("\\s+"));
    QString s = visibleText(text);
    s.replace(runs, QStringLiteral(" "));
    // Trimming works on whole code points, so it can't cut a surrogate pair in half. For "(hi
    // there)!", 11 points long, begin stops at 1 and end at 9, which leaves the 8 points of "hi
    // there".
    const std::u32string points = s.toStdU32String();
    size_t begin = 0, end = points.size();
    while (begin < end && trimmable(points[begin]))
        ++begin;
    // The bound on begin keeps the length below from wrapping around: a text of punctuation alone
    // ends with both equal and gives an empty string, which isAccepted() refuses.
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

QString about(const QString &cleaned, const QString &text)
{
    return quoted(cleaned) + QStringLiteral(": ") + text;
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
    // Has to come before the lines below, which dereference the word.
    if (!result.word)
        return {StatusKind::Warning, notAdded(cleaned)};
    // With the word "run" and the typed form "ran", the status reads: Added “run” (base form of
    // “ran”).
    const QString suffix =
        result.from ? QStringLiteral(" (base form of ") + quoted(*result.from) + QStringLiteral(")") : QString();
    if (result.exists())
        return {StatusKind::Done, quoted(result.word->word) + suffix + QStringLiteral(" is already in your words")};
    return {StatusKind::Done, QStringLiteral("Added ") + quoted(result.word->word) + suffix};
}

} // namespace messages

} // namespace vesk::addword
