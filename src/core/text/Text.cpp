#include "core/text/Text.h"

#include <QTextBoundaryFinder>

namespace vesk::text {
namespace {

bool isWhitespace(char32_t c)
{
    return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template<typename Pred>
QString trimmedBy(const QString &s, Pred strip)
{
    // Code points are read in place, so surrogate pairs are never split and a text with nothing
    // to trim is neither converted nor copied (the word lists call this for every word).
    const QChar *units = s.constData();
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end) {
        char32_t c = units[begin].unicode();
        qsizetype width = 1;
        if (units[begin].isHighSurrogate() && begin + 1 < end && units[begin + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(units[begin], units[begin + 1]);
            width = 2;
        }
        if (!strip(c))
            break;
        begin += width;
    }
    while (end > begin) {
        char32_t c = units[end - 1].unicode();
        qsizetype width = 1;
        if (units[end - 1].isLowSurrogate() && end - 2 >= begin && units[end - 2].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(units[end - 2], units[end - 1]);
            width = 2;
        }
        if (!strip(c))
            break;
        end -= width;
    }
    if (begin == 0 && end == s.size())
        return s;
    return s.mid(begin, end - begin);
}

} // namespace

QString trimmedWhitespace(const QString &s)
{
    return trimmedBy(s, [](char32_t c) { return isWhitespace(c); });
}

QString trimmedWhitespaceAndNewlines(const QString &s)
{
    return trimmedBy(s, [](char32_t c) { return isWhitespace(c) || isNewline(c); });
}

bool isBlank(const QString &s)
{
    return trimmedWhitespaceAndNewlines(s).isEmpty();
}

int graphemeCount(const QString &s)
{
    if (s.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString shownArgument(const QString &argument)
{
    QString shown = argument.size() > kShownArgumentLength ? argument.first(kShownArgumentLength) : argument;
    // A surrogate pair is not cut in two.
    if (shown.size() < argument.size() && shown.back().isHighSurrogate())
        shown.chop(1);
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    if (shown.size() < argument.size())
        shown += QChar(0x2026);
    return shown;
}

QString graphemePrefix(const QString &s, int count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return s;
        pos = next;
    }
    return s.left(pos);
}

QString boundedMessage(const QString &s, int maxGraphemes)
{
    if (maxGraphemes <= 0)
        return {};
    const QString trimmed = trimmedWhitespaceAndNewlines(s);
    // A grapheme is at least one UTF-16 unit, so a short text fits as it is.
    if (trimmed.size() <= maxGraphemes)
        return trimmed;
    // Look for boundaries only in a window at the start: the boundary finder prepares the
    // whole text it is given. Boundaries before the window's end are those of the whole text.
    constexpr qsizetype kUnitsPerGrapheme = 16;
    const qsizetype window = std::min(trimmed.size(), qsizetype(maxGraphemes) * kUnitsPerGrapheme);
    const QString head = trimmed.left(window);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    QList<qsizetype> ends; // where each grapheme ends
    for (qsizetype next = finder.toNextBoundary(); next != -1 && ends.size() <= maxGraphemes;
         next = finder.toNextBoundary()) {
        if (next == head.size() && window < trimmed.size())
            break; // the window's end is no boundary of the whole text
        ends.append(next);
    }
    if (window == trimmed.size() && ends.size() <= maxGraphemes)
        return trimmed;
    // Too long: as many graphemes as fit beside the "…".
    const qsizetype keep = std::min<qsizetype>(ends.size(), maxGraphemes - 1);
    const QString kept = keep > 0 ? trimmed.left(ends.at(keep - 1)) : QString();
    return trimmedWhitespaceAndNewlines(kept) + QStringLiteral("…");
}

QString comparisonKey(const QString &s)
{
    return trimmedWhitespaceAndNewlines(s).toLower().normalized(QString::NormalizationForm_C);
}

QStringList splitAtWhitespace(const QString &s)
{
    QStringList chunks;
    qsizetype chunkStart = -1;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype at = i;
        char32_t c = s.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        }
        ++i;
        if (QChar::isSpace(c)) {
            if (chunkStart >= 0)
                chunks.append(s.mid(chunkStart, at - chunkStart));
            chunkStart = -1;
        } else if (chunkStart < 0) {
            chunkStart = at;
        }
    }
    if (chunkStart >= 0)
        chunks.append(s.mid(chunkStart));
    return chunks;
}

QString normalizedTerm(const QString &s)
{
    return splitAtWhitespace(s).join(QLatin1Char(' ')).toLower().normalized(QString::NormalizationForm_C);
}

bool sameWord(const QString &a, const QString &b)
{
    return comparisonKey(a) == comparisonKey(b);
}

QRegularExpression regex(const QString &pattern, QRegularExpression::PatternOptions options)
{
    return QRegularExpression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
}

bool cutLongAnswer(QString &text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return false;
    qsizetype end = maxUnits;
    // A word cut in half reads worse than one left out; far back, any boundary will do.
    for (qsizetype at = end; at > maxUnits - 200 && at > 0; --at) {
        if (text.at(at - 1).isSpace()) {
            end = at;
            break;
        }
    }
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return true;
}

} // namespace vesk::text
