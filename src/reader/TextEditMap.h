#pragma once

#include "reader/ReadingLayout.h"

#include <QList>
#include <QString>

#include <optional>

// Where a piece of a page's text went when the text was edited: the characters the two texts
// share at their start and at their end stay matched, and between them whole words (runs
// without white space) are matched in order, so a word survives edits on both sides of it.
namespace vesk::reader {

class TextEditMap
{
public:
    TextEditMap(QString from, QString to);

    // The range of the new text that holds exactly the characters of `range` of the old one,
    // carried across the edit; none when the edit touched any of them.
    std::optional<TextRange> map(TextRange range) const;

private:
    std::optional<qint64> mapPosition(qint64 position) const;

    struct Match
    {
        qint64 from = 0; // start of the word in the old text
        qint64 to = 0;   // and in the new one
        qint64 length = 0;
    };

    QString m_from;
    QString m_to;
    qint64 m_prefix = 0;
    qint64 m_suffix = 0;
    QList<Match> m_words; // matched words between the shared start and end, in text order
};

} // namespace vesk::reader
