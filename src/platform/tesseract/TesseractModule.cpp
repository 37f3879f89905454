// The recogniser module: Tesseract 5, loaded by the program the first time a picture is read.
#include "platform/TesseractModule.h"

#include <QtGlobal>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

#include <omp.h>

namespace vesk::platform {
namespace {

// This thread's engine for one data folder; none when it could not start.
tesseract::TessBaseAPI *engineFor(const QString &dataPath)
{
    struct Engine
    {
        QString dataPath;
        std::unique_ptr<tesseract::TessBaseAPI> api;
        bool tried = false;
    };
    thread_local Engine engine;
    // Tesseract's OpenMP workers spin while they wait; on a busy machine that turns a cover of
    // half a second into half a minute. Every parallel loop runs on this thread alone (also the
    // loops that ask for their own number of threads); separate calls still run side by side.
    omp_set_num_threads(1);
    omp_set_max_active_levels(0);
    if (engine.tried && engine.dataPath == dataPath)
        return engine.api.get();
    engine = Engine{dataPath, std::make_unique<tesseract::TessBaseAPI>(), true};
    const QByteArray path = dataPath.toLocal8Bit();
    // Init prints its complaints itself; a missing language file only fails the start.
    if (engine.api->Init(dataPath.isEmpty() ? nullptr : path.constData(), TesseractRecognizer::kLanguages,
                         tesseract::OEM_LSTM_ONLY)
        != 0) {
        engine.api.reset();
        return nullptr;
    }
    engine.api->SetPageSegMode(tesseract::PSM_AUTO);
    engine.api->SetVariable("debug_file", "/dev/null");
    return engine.api.get();
}

QString withoutTrailingBreaks(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('\n') || text.back() == QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace

extern "C" Q_DECL_EXPORT bool vesk_tesseract_recognize(const QImage &picture, const QString &dataPath,
                                                       QList<RecognizedLine> *out)
{
    tesseract::TessBaseAPI *api = engineFor(dataPath);
    if (!api)
        return false;
    if (picture.isNull() || !out)
        return true;
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    api->SetImage(image.constBits(), image.width(), image.height(), 3, int(image.bytesPerLine()));
    api->SetSourceResolution(300);
    QList<RecognizedLine> &lines = *out;
    lines.clear();
    if (api->Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        const auto level = tesseract::RIL_TEXTLINE;
        if (it && !it->Empty(level)) {
            const double width = image.width();
            const double height = image.height();
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(level));
                if (!text)
                    continue;
                int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                it->BoundingBox(level, &x1, &y1, &x2, &y2);
                RecognizedLine line;
                line.text = withoutTrailingBreaks(QString::fromUtf8(text.get()));
                line.confidence = qBound(0.0, double(it->Confidence(level)) / 100.0, 1.0);
                line.box = QRectF(x1 / width, 1.0 - y2 / height, (x2 - x1) / width, (y2 - y1) / height);
                lines.append(line);
            } while (it->Next(level));
        }
    }
    api->Clear();
    return true;
}

} // namespace vesk::platform
