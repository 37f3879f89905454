// The update feed and its version numbers.
#include "update/UpdateFeed.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto info = vesk::update::parseFeed(bytes)) {
        if (!vesk::update::isAllowedDownloadUrl(info->downloadUrl) || info->notes.size() > vesk::update::kMaxNotesLength
            || !vesk::update::Version::parse(info->version))
            __builtin_trap();
    }
    // The raw input is tried as a version too, since few inputs get through the feed parser.
    if (const auto v = vesk::update::Version::parse(QString::fromUtf8(bytes))) {
        // A version reads back as itself.
        const auto again = vesk::update::Version::parse(v->toString());
        // Compares the parsed values, not the texts, so toString() may spell a version differently
        // from the input.
        if (!again || !(*again == *v))
            __builtin_trap();
    }
    return 0;
}
