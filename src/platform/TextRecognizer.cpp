#include "platform/TextRecognizer.h"

#include "core/image/ImagePreparation.h"
#include "platform/TesseractModule.h"

#include <QLoggingCategory>

namespace vesk::platform {

namespace {
Q_LOGGING_CATEGORY(lcRecognizer, "vesk.recognizer")
}

TesseractRecognizer::TesseractRecognizer(ModuleLoader modules, QString dataPath)
    : m_modules(std::move(modules))
    , m_dataPath(std::move(dataPath))
{
}

TesseractRecognizer::Recognize TesseractRecognizer::engine() const
{
    std::call_once(m_loadOnce, [this] {
        static_assert(std::is_same_v<Recognize, TesseractRecognize>);
        QString error;
        m_recognize = reinterpret_cast<Recognize>(m_modules.resolve(kTesseractModule, kTesseractEntry, &error));
        if (!m_recognize) {
            m_moduleError = error;
            qCWarning(lcRecognizer).noquote() << "No text recognition on this machine (pages are read by the server):"
                                              << error;
        }
    });
    return m_recognize;
}

QString TesseractRecognizer::moduleError() const
{
    engine();
    return m_moduleError;
}

bool TesseractRecognizer::isAvailable() const
{
    const Recognize recognize = engine();
    return recognize && recognize(QImage(), m_dataPath, nullptr);
}

QList<RecognizedLine> TesseractRecognizer::recognize(const QByteArray &imageData) const
{
    const std::optional<QImage> image = image::decodeUpright(imageData);
    if (!image)
        return {};
    return recognizeImage(*image);
}

QList<RecognizedLine> TesseractRecognizer::recognizeImage(const QImage &picture) const
{
    if (picture.isNull())
        return {};
    const Recognize recognize = engine();
    QList<RecognizedLine> lines;
    if (!recognize || !recognize(picture, m_dataPath, &lines))
        return {};
    return lines;
}

} // namespace vesk::platform
