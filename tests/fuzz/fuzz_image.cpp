// Photo preparation on any bytes: every image format Qt reads, within the decode limit.
#include "core/image/ImagePreparation.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)vesk::image::prepareCoverImage(bytes);
    if (const auto page = vesk::image::preparePagePhoto(bytes)) {
        if (page->width > vesk::image::kPageMaxWidth || page->jpeg.isEmpty())
            __builtin_trap();
    }
    return 0;
}
