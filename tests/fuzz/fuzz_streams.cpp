// The two streamed readers: text published at word boundaries and event-stream lines. The
// first byte picks the piece size the bytes arrive in.
#include "core/net/StreamParsing.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    vesk::net::StreamedText text;
    vesk::net::LineReader lines;
    QString before;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const QByteArrayView part = bytes.sliced(at, std::min(piece, bytes.size() - at));
        text.append(part);
        // The text only grows, and never ends in half a character.
        if (!text.text().startsWith(before) || (!text.text().isEmpty() && text.text().back().isHighSurrogate()))
            __builtin_trap();
        before = text.text();
        lines.append(part);
        while (const auto line = lines.next()) {
            if (line->contains(QLatin1Char('\n')) || line->size() > vesk::net::LineReader::kMaxLineBytes)
                __builtin_trap();
        }
    }
    text.finish();
    if (!text.text().startsWith(before))
        __builtin_trap();
    return 0;
}
