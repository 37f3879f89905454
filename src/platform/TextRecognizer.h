#pragma once

#include "platform/ModuleLoader.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <mutex>

// Reading printed text in a picture on this machine. The application builds the Tesseract
// recogniser and hands it to the screens that read pages and covers; tests hand in a scripted
// one. Recognition is slow: callers run it off the GUI thread.
namespace vesk::platform {

// One line of print as the engine found it.
struct RecognizedLine
{
    QString text;      // the line's text, without the engine's trailing line breaks
    double confidence; // 0 to 1
    QRectF box;        // normalised to the picture (0 to 1), origin at the lower left: a larger y lies higher

    bool operator==(const RecognizedLine &) const = default;
};

class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;
    // The lines of `imageData` (any format Qt's image readers decode, turned upright by its EXIF
    // orientation) in the engine's reading order. A picture that does not decode, or an engine
    // without its language data, gives no lines; nothing is thrown. Safe to call from several
    // threads at once.
    virtual QList<RecognizedLine> recognize(const QByteArray &imageData) const = 0;
};

// Tesseract 5 with English and Russian together (which reads either language without being
// told which), the LSTM engine and automatic page layout. One engine per thread: Tesseract's
// engines are not thread-safe, and starting one costs more than a small picture's recognition.
// The engine lives in the recogniser module, loaded at the first picture; without the module
// this machine reads nothing (callers then leave the reading to the back end), and says why
// once in the log.
class TesseractRecognizer final : public TextRecognizer
{
public:
    static constexpr const char *kLanguages = "eng+rus";

    // `modules`: where the recogniser module is found. `dataPath`: the folder holding the
    // .traineddata files; empty: Tesseract's own default (TESSDATA_PREFIX, else the installed data).
    explicit TesseractRecognizer(ModuleLoader modules, QString dataPath = {});

    QList<RecognizedLine> recognize(const QByteArray &imageData) const override;
    QList<RecognizedLine> recognizeImage(const QImage &image) const;
    // Whether the engine starts with its language data (loads the module and starts an
    // engine on the calling thread).
    bool isAvailable() const;
    // Why the module cannot be used (loads it to find out); empty when it can.
    QString moduleError() const;

private:
    using Recognize = bool (*)(const QImage &, const QString &, QList<RecognizedLine> *);
    Recognize engine() const;

    ModuleLoader m_modules;
    QString m_dataPath;
    mutable std::once_flag m_loadOnce;
    mutable Recognize m_recognize = nullptr;
    mutable QString m_moduleError;
};

} // namespace vesk::platform
