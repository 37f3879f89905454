#pragma once

#include <QByteArrayView>

// The CRC-32 that PNG chunks and gzip streams carry (the reflected 0xEDB88320 polynomial).
namespace vesk::test {

inline quint32 crc32(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace vesk::test
