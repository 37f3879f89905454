// A page's text cut into expressions, words and plain runs for reading. The input is the page
// text, then after each "|" one vocabulary term of the page. The segments must cover the text
// exactly, in order, with running ids.
#include "reader/Segmentation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList parts = input.split(QLatin1Char('|'));
    const QString text = parts.takeFirst();
    QList<vesk::books::BookVocabItem> vocab;
    for (const QString &term : parts.first(std::min<qsizetype>(parts.size(), 32))) {
        vesk::books::BookVocabItem item;
        item.id = QString::number(vocab.size());
        item.term = term;
        vocab.append(item);
    }

    const QList<vesk::reader::ReadingSegment> segments = vesk::reader::makeReadingSegments(text, vocab);
    qint64 at = 0;
    QString joined;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const auto &segment = segments[i];
        if (segment.id != i || segment.start != at || segment.text.isEmpty()
            || segment.vocab.has_value() != (segment.kind == vesk::reader::ReadingKind::Expression))
            __builtin_trap();
        at = segment.end();
        joined += segment.text;
        (void)vesk::reader::isLookupCandidate(segment);
    }
    if (joined != text)
        __builtin_trap();
    (void)vesk::reader::normalizedReadingWord(text);
    return 0;
}
