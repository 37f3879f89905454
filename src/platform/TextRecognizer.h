#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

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
class TesseractRecognizer final : public TextRecognizer
{
public:
    static constexpr const char *kLanguages = "eng+rus";

    // `dataPath`: the folder holding the .traineddata files; empty: Tesseract's own default
    // (TESSDATA_PREFIX, else the installed data).
    explicit TesseractRecognizer(QString dataPath = {});

    QList<RecognizedLine> recognize(const QByteArray &imageData) const override;
    QList<RecognizedLine> recognizeImage(const QImage &image) const;
    // Whether the engine starts with its language data (starts one on the calling thread).
    bool isAvailable() const;

private:
    QString m_dataPath;
};

} // namespace vesk::platform
