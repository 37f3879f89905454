/*
 * Turns the bytes of an arriving answer into text in two independent ways. StreamedText decodes
 * its pending bytes through the last publication point and leaves the tail for the next append()
 * or finish(). LineReader cuts its buffer at line feeds and keeps an unfinished line for later
 * bytes.
 */
#include "core/net/StreamParsing.h"

#include <QStringDecoder>

namespace vesk::net {

qsizetype StreamedText::firstPublicationPoint(QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        if (isPublicationPoint(bytes.at(at)))
            return at;
    }
    return -1;
}

bool StreamedText::append(QByteArrayView piece)
{
    if (m_broken)
        return false;
    const qsizetype before = m_pending.size();
    m_pending.append(piece);
    // Only the new bytes are searched, since the older ones hold no point: "one two" decodes "one
    // " and leaves "two" pending.
    for (qsizetype at = m_pending.size() - 1; at >= before; --at) {
        if (isPublicationPoint(m_pending.at(at))) {
            decodeThrough(at + 1);
            break;
        }
    }
    return !m_broken;
}

bool StreamedText::finish()
{
    if (m_broken)
        return false;
    if (!m_pending.isEmpty() && !decode(0, m_pending.size())) {
        m_broken = true;
        return false;
    }
    m_pending.clear();
    return true;
}

void StreamedText::decodeThrough(qsizetype end)
{
    if (decode(0, end)) {
        m_pending.remove(0, end);
        return;
    }
    // A bad byte: keep the text up to the last point before it, point by point.
    qsizetype done = 0;
    // The failed decode added no text, so starting again from 0 repeats nothing; "a b\xFF " keeps
    // "a ".
    for (qsizetype at = 0; at < end; ++at) {
        if (!isPublicationPoint(m_pending.at(at)))
            continue;
        if (!decode(done, at + 1))
            break;
        done = at + 1;
    }
    m_pending.clear();
    m_broken = true;
}

bool StreamedText::decode(qsizetype from, qsizetype to)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString piece = decoder.decode(QByteArrayView(m_pending).sliced(from, to - from));
    if (decoder.hasError())
        return false;
    m_text += piece;
    return true;
}

std::optional<QString> LineReader::next()
{
    for (;;) {
        const qsizetype newline = m_buffer.indexOf('\n', m_scanned);
        if (newline >= 0) {
            // The exchange comes first so that the flag is cleared even when this remainder is
            // short.
            if (std::exchange(m_discarding, false) || newline > kMaxLineBytes) {
                m_buffer.remove(0, newline + 1); // the end of a line too long to keep
                m_scanned = 0;
                continue;
            }
            return take(newline, 1);
        }
        m_scanned = m_buffer.size();
        if (m_discarding || m_buffer.size() > kMaxLineBytes) {
            // The flag outlives the emptied buffer, so later bytes of the line are dropped too, up
            // to its line feed.
            m_discarding = true;
            m_buffer.clear();
            m_scanned = 0;
        }
        return std::nullopt;
    }
}

QString LineReader::take(qsizetype length, qsizetype skip)
{
    QByteArray line = m_buffer.left(length);
    m_buffer.remove(0, length + skip);
    m_scanned = 0;
    if (line.endsWith('\r'))
        line.chop(1);
    // Invalid UTF-8 becomes replacement characters here and does not fail the line.
    return QString::fromUtf8(line);
}

} // namespace vesk::net
