#include "wordcard/InlineMarkdown.h"

#include <QUrl>

namespace vesk::wordcard {

namespace {

QString escaped(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\n': out += QLatin1String("<br>"); break;
        default: out += c;
        }
    }
    return out;
}

bool isSafeLink(const QString &address)
{
    if (address.isEmpty() || address.contains(QLatin1Char(' ')))
        return false;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString render(QStringView s);

// The end of a span that opens at `from` and closes with `mark`: an inner text that is not
// empty and does not begin or end with a space. -1 when there is none.
qsizetype closing(QStringView s, qsizetype from, QStringView mark)
{
    if (from >= s.size() || s.at(from).isSpace())
        return -1;
    for (qsizetype at = s.indexOf(mark, from); at > from; at = s.indexOf(mark, at + 1)) {
        if (!s.at(at - 1).isSpace())
            return at;
    }
    return -1;
}

QString render(QStringView s)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < n && s.at(i + 1).isPunct()) {
            out += escaped(s.mid(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == QLatin1Char('`')) {
            const qsizetype end = s.indexOf(QLatin1Char('`'), i + 1);
            if (end > i + 1) {
                out += QLatin1String("<code>") + escaped(s.mid(i + 1, end - i - 1)) + QLatin1String("</code>");
                i = end + 1;
                continue;
            }
        }
        struct Span
        {
            const char16_t *mark;
            const char *open;
            const char *close;
        };
        static constexpr Span spans[] = {
            {u"**", "<b>", "</b>"}, {u"__", "<b>", "</b>"}, {u"~~", "<s>", "</s>"},
            {u"*", "<i>", "</i>"},  {u"_", "<i>", "</i>"},
        };
        bool matched = false;
        for (const Span &span : spans) {
            const QStringView mark(span.mark);
            if (!s.mid(i).startsWith(mark))
                continue;
            // "_" inside a word (snake_case) is a plain character.
            if (mark.front() == QLatin1Char('_') && i > 0 && s.at(i - 1).isLetterOrNumber())
                continue;
            const qsizetype end = closing(s, i + mark.size(), mark);
            if (end < 0)
                continue;
            out += QLatin1String(span.open) + render(s.mid(i + mark.size(), end - i - mark.size()))
                   + QLatin1String(span.close);
            i = end + mark.size();
            matched = true;
            break;
        }
        if (matched)
            continue;
        if (c == QLatin1Char('[')) {
            const qsizetype labelEnd = s.indexOf(QLatin1String("]("), i + 1);
            const qsizetype urlEnd = labelEnd < 0 ? -1 : s.indexOf(QLatin1Char(')'), labelEnd + 2);
            if (labelEnd > i + 1 && urlEnd > labelEnd + 2) {
                const QStringView label = s.mid(i + 1, labelEnd - i - 1);
                const QString address = s.mid(labelEnd + 2, urlEnd - labelEnd - 2).trimmed().toString();
                if (isSafeLink(address)) {
                    const QString href = QString::fromUtf8(QUrl(address, QUrl::StrictMode).toEncoded());
                    out += QLatin1String("<a href=\"") + escaped(href) + QLatin1String("\">") + render(label)
                           + QLatin1String("</a>");
                } else {
                    out += render(label);
                }
                i = urlEnd + 1;
                continue;
            }
        }
        out += escaped(s.mid(i, 1));
        ++i;
    }
    return out;
}

} // namespace

QString inlineMarkdownToHtml(const QString &markdown)
{
    return render(markdown);
}

QString stripStrongMarks(const QString &text)
{
    QString out = text;
    out.remove(QStringLiteral("**"));
    return out;
}

} // namespace vesk::wordcard
