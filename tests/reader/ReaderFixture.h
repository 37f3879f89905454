#pragma once

#include "reader/Segmentation.h"

#include <QStringList>

// Builders and a readable form of segments for the reader's tests.
namespace vesk::reader::test {

inline books::BookVocabItem item(const QString &term, std::optional<books::VocabCategory> category = std::nullopt,
                          const QString &id = {})
{
    books::BookVocabItem v;
    v.id = id.isEmpty() ? term : id;
    v.term = term;
    v.category = category;
    return v;
}

// "word 'Hello' @0", "expr 'take  off' @5 [take off]".
inline QStringList describe(const QList<ReadingSegment> &segments)
{
    QStringList out;
    for (const ReadingSegment &s : segments) {
        const char *kind = s.kind == ReadingKind::Expression ? "expr" : s.kind == ReadingKind::Word ? "word" : "text";
        QString line = QStringLiteral("%1 '%2' @%3").arg(QLatin1String(kind), s.text).arg(s.start);
        if (s.vocab)
            line += QStringLiteral(" [%1]").arg(s.vocab->term);
        out.append(line);
    }
    return out;
}

} // namespace vesk::reader::test
