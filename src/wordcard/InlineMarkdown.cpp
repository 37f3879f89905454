#include "wordcard/InlineMarkdown.h"

#include <QUrl>

#include <array>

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

// Renders one level of text. Each search for a closing mark remembers where it ended, so a
// later opener of the same kind never scans the same stretch again: a text full of openers
// that never close ("*a *a *a …") renders in time proportional to its length. Spans nest only
// a few levels deep (a span cannot hold another of its own kind), so the whole text is too.
class Renderer
{
public:
    explicit Renderer(QStringView s) : m_s(s) {}

    QString render();

private:
    // The remembered outcome of one kind of search: from any start in [from, found) (or
    // [from, end) when nothing was found) the search gives `found` again.
    struct Memo
    {
        qsizetype from = -1;
        qsizetype found = -1;
        bool holds(qsizetype start) const { return from >= 0 && start >= from && (found < 0 || start < found); }
        qsizetype keep(qsizetype start, qsizetype result)
        {
            from = start;
            found = result;
            return result;
        }
    };

    qsizetype find(Memo &memo, qsizetype from, QStringView needle)
    {
        // A plain search gives the same match from any start up to and including it.
        if (memo.from >= 0 && from >= memo.from && (memo.found < 0 || from <= memo.found))
            return memo.found;
        return memo.keep(from, m_s.indexOf(needle, from));
    }

    // The end of a span that opens at `from` and closes with `mark`: an inner text that is not
    // empty and does not begin or end with a space. -1 when there is none.
    qsizetype closing(Memo &memo, qsizetype from, QStringView mark)
    {
        // A mark right at the start ("***") closes nothing.
        if (from >= m_s.size() || m_s.at(from).isSpace() || m_s.sliced(from).startsWith(mark))
            return -1;
        if (memo.holds(from))
            return memo.found;
        for (qsizetype at = m_s.indexOf(mark, from + 1); at >= 0; at = m_s.indexOf(mark, at + 1)) {
            if (!m_s.at(at - 1).isSpace())
                return memo.keep(from, at);
        }
        return memo.keep(from, -1);
    }

    QStringView m_s;
    std::array<Memo, 5> m_spans;
    Memo m_code;
    Memo m_labelEnd;
    Memo m_urlEnd;
};

QString render(QStringView s)
{
    return Renderer(s).render();
}

QString Renderer::render()
{
    const QStringView s = m_s;
    QString out;
    out.reserve(s.size());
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
            const qsizetype end = find(m_code, i + 1, u"`");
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
        for (std::size_t k = 0; k < std::size(spans); ++k) {
            const Span &span = spans[k];
            const QStringView mark(span.mark);
            if (!s.mid(i).startsWith(mark))
                continue;
            // "_" inside a word (snake_case) is a plain character.
            if (mark.front() == QLatin1Char('_') && i > 0 && s.at(i - 1).isLetterOrNumber())
                continue;
            const qsizetype end = closing(m_spans[k], i + mark.size(), mark);
            if (end < 0)
                continue;
            out += QLatin1String(span.open) + wordcard::render(s.mid(i + mark.size(), end - i - mark.size()))
                   + QLatin1String(span.close);
            i = end + mark.size();
            matched = true;
            break;
        }
        if (matched)
            continue;
        if (c == QLatin1Char('[')) {
            const qsizetype labelEnd = find(m_labelEnd, i + 1, u"](");
            const qsizetype urlEnd = labelEnd < 0 ? -1 : find(m_urlEnd, labelEnd + 2, u")");
            if (labelEnd > i + 1 && urlEnd > labelEnd + 2) {
                const QStringView label = s.mid(i + 1, labelEnd - i - 1);
                const QString address = s.mid(labelEnd + 2, urlEnd - labelEnd - 2).trimmed().toString();
                if (isSafeLink(address)) {
                    const QString href = QString::fromUtf8(QUrl(address, QUrl::StrictMode).toEncoded());
                    out += QLatin1String("<a href=\"") + escaped(href) + QLatin1String("\">")
                           + wordcard::render(label) + QLatin1String("</a>");
                } else {
                    out += wordcard::render(label);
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

QString inlineMarkdownToHtml(const QString &markdown, qsizetype markdownLimit)
{
    if (markdown.size() <= markdownLimit)
        return render(markdown);
    qsizetype cut = markdownLimit;
    if (cut > 0 && markdown.at(cut - 1).isHighSurrogate())
        --cut; // keep a character written as a surrogate pair whole
    const QStringView all(markdown);
    return render(all.first(cut)) + escaped(all.sliced(cut));
}

QString stripStrongMarks(const QString &text)
{
    QString out = text;
    out.remove(QStringLiteral("**"));
    return out;
}

} // namespace vesk::wordcard
