/*
 * Splits text into sentences with offsets into the original string. splitSentences() finds
 * paragraphs by pattern, chunksOf() cuts each one at Unicode sentence boundaries, and a loop then
 * joins chunks until one really ends a sentence. Chunk offsets count from the paragraph and are
 * shifted by its start when a range is added.
 */
#include "sentences/SentenceSplitter.h"

#include "core/text/Text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace vesk::sentences {
namespace {

// Compiled once per process (static locals are initialised thread-safely) and only read after.
struct Patterns
{
    QRegularExpression paragraph = text::regex(QStringLiteral(R"(\S[\s\S]*?(?=\n\s*\n|$))"));
    // Closing quotes and brackets may follow the final mark, so a chunk ending in .") still counts
    // as finished.
    QRegularExpression sentenceEnd = text::regex(QStringLiteral(R"([.!?…]["'”’)\]]*\s*$)"));
    QRegularExpression abbreviation = text::regex(
        QStringLiteral(R"(\b(?:mr|mrs|ms|mx|dr|prof|st|mt|jr|sr|vs|fr|rev|hon|capt|col|gen|lt|sgt|messrs|e\.g|i\.e|b|bt|d|c|ca|r)\.\s*$)"),
        QRegularExpression::CaseInsensitiveOption);

    Patterns()
    {
        paragraph.optimize();
        sentenceEnd.optimize();
        abbreviation.optimize();
    }
};

const Patterns &patterns()
{
    static const Patterns shared;
    return shared;
}

bool isSpaceOrNewline(QChar c)
{
    return c.isSpace();
}

struct Chunk
{
    qsizetype start = 0; // within the paragraph
    qsizetype length = 0;
};

// The paragraph cut by the Unicode sentence rules, each chunk without its surrounding white space.
QList<Chunk> chunksOf(const QString &paragraph)
{
    QList<Chunk> chunks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, paragraph);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        if (to <= from)
            continue;
        qsizetype b = from;
        qsizetype e = to;
        while (b < e && isSpaceOrNewline(paragraph.at(b)))
            ++b;
        while (e > b && isSpaceOrNewline(paragraph.at(e - 1)))
            --e;
        if (e > b)
            chunks.append({b, e - b});
        // Continues from the untrimmed boundary; the trimmed ends b and e only shape the chunk.
        from = to;
    }
    return chunks;
}

} // namespace

QList<SentenceRange> splitSentences(const QString &text)
{
    QList<SentenceRange> result;
    const Patterns &p = patterns();
    if (!p.paragraph.isValid())
        return result;
    auto it = p.paragraph.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype base = m.capturedStart();
        const QString paragraph = m.captured();
        const QList<Chunk> chunks = chunksOf(paragraph);
        if (chunks.isEmpty())
            continue;
        auto add = [&](qsizetype from, qsizetype to) {
            // Taken from the page text, so white space between joined chunks is kept as it was.
            result.append({base + from, base + to, text.mid(base + from, to - from)});
        };
        // Start of the sentence being built; it stays put while chunks are joined. "He met Dr.
        // Smith left." may come as chunks 0 to 10 and 11 to 22; the first ends in an abbreviation,
        // so one range 0 to 22 results.
        qsizetype pending = chunks.first().start;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const Chunk &chunk = chunks.at(i);
            const qsizetype chunkEnd = chunk.start + chunk.length;
            // The last chunk closes the sentence whatever it ends with, so no text of the
            // paragraph is lost.
            if (i == chunks.size() - 1) {
                add(pending, chunkEnd);
                break;
            }
            const QString t = paragraph.mid(chunk.start, chunk.length);
            // Must be tested before sentenceEnd, since the full stop of "Dr." would pass that test
            // too.
            if (p.abbreviation.isValid() && p.abbreviation.match(t).hasMatch())
                continue;
            if (p.sentenceEnd.isValid() && p.sentenceEnd.match(t).hasMatch()) {
                add(pending, chunkEnd);
                pending = chunks.at(i + 1).start;
            }
        }
    }
    return result;
}

} // namespace vesk::sentences
