#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The byte-level halves of the two calls that read an answer while it arrives, kept apart
// from the network so they can be tried on any bytes.
namespace vesk::net {

// The UTF-8 text of a streamed answer, decoded up to the last publication point that arrived
// (a line feed, space or full stop). Publication points are ASCII bytes, so a prefix ending in
// one ends on a character boundary exactly when the bytes are valid. Only the bytes after the
// last decoded point are kept, and each byte is decoded once.
class StreamedText
{
public:
    // Takes a piece of the answer and decodes up to its last publication point. False once
    // any byte before such a point was not UTF-8: the text then stays at the last good point
    // and nothing more is taken.
    bool append(QByteArrayView piece);
    // Decodes what is left after the last point (the answer ended). False when that is not
    // UTF-8 (a character cut off, say); the text then stays as it was.
    bool finish();
    const QString &text() const { return m_text; }

    static bool isPublicationPoint(char byte) { return byte == '\n' || byte == ' ' || byte == '.'; }
    // The index of the first publication point in `bytes`, -1 when there is none.
    static qsizetype firstPublicationPoint(QByteArrayView bytes);

private:
    void decodeThrough(qsizetype end);
    bool decode(qsizetype from, qsizetype to);

    QByteArray m_pending; // bytes after the last decoded point
    QString m_text;
    bool m_broken = false;
};

// Splits an event stream into lines ("\n" or "\r\n"), decoded as UTF-8. A line longer than
// kMaxLineBytes is dropped whole rather than buffered without end.
class LineReader
{
public:
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

    void append(QByteArrayView bytes) { m_buffer.append(bytes); }
    // The next whole line, or none until more bytes arrive.
    std::optional<QString> next();

private:
    QString take(qsizetype length, qsizetype skip);

    QByteArray m_buffer;
    qsizetype m_scanned = 0;   // bytes of m_buffer known to hold no line feed
    bool m_discarding = false; // inside a line that grew past the cap
};

} // namespace vesk::net
