#include "words/TranslationVariants.h"

#include "core/text/Text.h"
#include "words/Word.h"

#include <QStringTokenizer>

namespace vesk::words {
namespace {

std::optional<QString> nonEmpty(QString s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// "body: note = explanation": a colon that is not the first character and is followed,
// somewhere, by "=".
qsizetype colonNoteAt(const QString &s)
{
    const qsizetype colon = s.indexOf(QLatin1Char(':'));
    if (colon <= 0 || s.indexOf(QLatin1Char('='), colon) < 0)
        return -1;
    return colon;
}

// Whether `c` may be white space to the expressions' "\s" (Unicode white space, and to be safe
// every control character).
bool maySpace(QChar c)
{
    return c.unicode() < 0x20 || c.isSpace() || c.unicode() == 0x85 || c.unicode() == 0x180E;
}

// False only when "^\s*\d" cannot match: the first character that is not a plain space or tab
// is a letter.
bool mayStartWithListNumber(const QString &s)
{
    for (const QChar c : s) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        return !c.isLetter();
    }
    return false;
}

// False only when replacing "\s+" by one space changes nothing: the only white space is single
// plain spaces.
bool mayHoldSpaceRun(const QString &s)
{
    bool lastWasSpace = false;
    for (const QChar c : s) {
        if (c == QLatin1Char(' ')) {
            if (lastWasSpace)
                return true;
            lastWasSpace = true;
            continue;
        }
        if (maySpace(c))
            return true;
        lastWasSpace = false;
    }
    return false;
}

} // namespace

std::optional<QString> cleanTranslationPiece(const QString &part)
{
    static const QRegularExpression listNumber = text::regex(QStringLiteral(R"(^\s*\d+\)\s*)"));
    static const QRegularExpression spaces = text::regex(QStringLiteral(R"(\s+)"));
    QString s = part;
    // The expressions are asked only when they may find something: most pieces start with a
    // letter and hold single plain spaces, and a long list has many pieces.
    if (mayStartWithListNumber(s)) {
        const auto m = listNumber.match(s);
        if (m.hasMatch())
            s.remove(0, m.capturedLength());
    }
    if (mayHoldSpaceRun(s))
        s.replace(spaces, QStringLiteral(" "));
    s = text::trimmedWhitespace(s);
    while (s.endsWith(QLatin1Char(',')))
        s.chop(1);
    return nonEmpty(text::trimmedWhitespace(s));
}

namespace {

// The part of a trimmed translation its variants come from (before a note's colon, brackets
// blanked), and the note, when `note` asks for it.
QString variantsBody(const QString &s, std::optional<QString> *note)
{
    static const QRegularExpression bracket = text::regex(QStringLiteral(R"(\([^)]*\)?)"));
    QString body = s;
    if (const qsizetype colon = colonNoteAt(s); colon > 0) {
        body = s.left(colon);
        if (note)
            *note = nonEmpty(text::trimmedWhitespace(s.mid(colon + 1)));
    } else if (const qsizetype open = s.indexOf(QLatin1Char('(')); open > 0 && note) {
        QString rest = text::trimmedWhitespace(s.mid(open + 1));
        if (rest.endsWith(QLatin1Char(')')))
            rest.chop(1);
        *note = nonEmpty(text::trimmedWhitespace(rest));
    }
    if (body.contains(QLatin1Char('(')))
        body.replace(bracket, QStringLiteral(" "));
    return body;
}

} // namespace

QString primaryVariant(const QString &translation)
{
    const QString s = text::trimmedWhitespaceAndNewlines(translation);
    for (const QStringView part : QStringTokenizer(variantsBody(s, nullptr), u';', Qt::SkipEmptyParts))
        if (std::optional<QString> piece = cleanTranslationPiece(part.toString()))
            return *piece;
    return s;
}

TranslationVariants translationVariants(const QString &translation)
{
    const QString s = text::trimmedWhitespaceAndNewlines(translation);
    std::optional<QString> note;
    const QString body = variantsBody(s, &note);
    QStringList pieces;
    for (const QString &part : body.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (auto piece = cleanTranslationPiece(part))
            pieces.append(*piece);

    TranslationVariants out;
    for (const QString &piece : std::as_const(pieces))
        for (const QString &part : piece.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (QString v = text::trimmedWhitespace(part); !v.isEmpty())
                out.variants.append(v);
    out.primary = pieces.isEmpty() ? s : pieces.first();
    if (out.variants.isEmpty())
        out.variants = {s};
    out.note = note;
    return out;
}

} // namespace vesk::words

namespace vesk::words {

QString primaryTranslation(const QString &translation)
{
    const QString s = text::trimmedWhitespaceAndNewlines(translation);
    if (const qsizetype colon = colonNoteAt(s); colon > 0)
        return text::trimmedWhitespace(s.left(colon));
    return s;
}

QString normalizeAnswer(const QString &input)
{
    // Canonically equivalent texts are one answer: "й" typed as и + combining breve is "й".
    QString s = text::trimmedWhitespaceAndNewlines(input.normalized(QString::NormalizationForm_C)).toLower();
    for (QChar &c : s) {
        switch (c.unicode()) {
        case u'ё': c = u'е'; break;
        case u'.': case u',': case u'!': case u'?': case u';': case u':': case u'\'': case u'"':
        case u'(': case u')': case u'«': case u'»': case u'-':
            c = u' ';
            break;
        default: break;
        }
    }
    // Runs of spaces collapse to one, none at either end; in place, as most answers have none.
    qsizetype kept = 0;
    bool space = false;
    for (const QChar c : std::as_const(s)) {
        if (c == QLatin1Char(' ')) {
            space = kept > 0;
            continue;
        }
        if (space)
            s[kept++] = QLatin1Char(' ');
        space = false;
        s[kept++] = c;
    }
    s.truncate(kept);
    for (const QLatin1String prefix : {QLatin1String("a "), QLatin1String("an "), QLatin1String("the ")}) {
        if (s.startsWith(prefix)) {
            s.remove(0, prefix.size());
            break;
        }
    }
    return text::trimmedWhitespace(s);
}

QStringList acceptedAnswers(const Word &word, const QStringList &moreTranslations, RecallDirection direction)
{
    if (direction == RecallDirection::ToEnglish) {
        const QString answer = normalizeAnswer(word.word);
        return answer.isEmpty() ? QStringList{} : QStringList{answer};
    }
    QStringList answers;
    auto add = [&answers](const QString &text) {
        const QString answer = normalizeAnswer(text);
        if (!answer.isEmpty() && !answers.contains(answer))
            answers.append(answer);
    };
    for (const QString &variant : translationVariants(word.translation).variants)
        add(variant);
    for (const QString &more : moreTranslations)
        add(more);
    return answers;
}

bool isAnswerAccepted(const QString &input, const QStringList &answers, RecallDirection direction)
{
    const QString n = normalizeAnswer(input);
    if (n.isEmpty())
        return false;
    if (answers.contains(n))
        return true;
    if (direction != RecallDirection::ToNative || text::graphemeCount(n) < 3)
        return false;
    for (const QString &answer : answers)
        if (answer.startsWith(n) && text::graphemeCount(answer) >= 3)
            return true;
    return false;
}

} // namespace vesk::words
