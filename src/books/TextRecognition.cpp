/*
 * Turns recognised lines into either a page's text or a guess at a cover's title. Both paths run
 * the recogniser in the background and pass its lines to a function that works on plain values.
 * Only the page path has a fallback: without a letter found here, the photo is sent to the back
 * end.
 */
#include "books/TextRecognition.h"

#include "books/BooksAPI.h"
#include "core/text/Text.h"
#include "platform/BackgroundWork.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vesk::books {

bool containsLetter(const QString &text)
{
    // Whole code points are tested, because a letter outside the basic plane is two surrogates in
    // a QString, and neither half is a letter.
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return QChar::isLetter(char32_t(c)); });
}

QString capitalizedWords(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool startOfWord = true;
    for (const uint point : text.toUcs4()) {
        const char32_t c = point;
        // Hyphens and apostrophes do not separate, so "WELL-KNOWN" becomes "Well-known".
        const bool separator = c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C
                               || c == 0x85 || c == 0x2028 || c == 0x2029;
        const QString one = QString::fromUcs4(&c, 1);
        // Case is changed on a string, not a character, as the result can be longer: "ß" becomes
        // "SS".
        out += separator ? one : startOfWord ? one.toUpper() : one.toLower();
        startOfWord = separator;
    }
    return out;
}

std::optional<QString> pageTextFromLines(const QList<platform::RecognizedLine> &lines)
{
    QStringList texts;
    texts.reserve(lines.size());
    for (const platform::RecognizedLine &line : lines)
        texts.append(line.text);
    // Trimming after the join drops blank lines at both ends and keeps those in between.
    const QString text = text::trimmedWhitespaceAndNewlines(texts.join(QLatin1Char('\n')));
    if (!containsLetter(text))
        return std::nullopt;
    return text;
}

std::optional<QString> recognizeText(const QByteArray &imageData, const platform::TextRecognizer &recognizer)
{
    return pageTextFromLines(recognizer.recognize(imageData));
}

QCoro::Task<QString> recognizePageText(image::PreparedImage image, APIClient &client,
                                       const platform::TextRecognizer &recognizer)
{
    const QByteArray jpeg = image.jpeg;
    // Named, not a temporary inside the co_await (g++ 12 destroys those twice).
    QFuture<std::optional<QString>> reading =
        platform::runInBackground([jpeg, &recognizer] { return recognizeText(jpeg, recognizer); });
    const std::optional<QString> onDevice = co_await reading;
    if (onDevice)
        co_return *onDevice;
    const OcrResult answer = co_await BooksAPI::requestOcr(image.base64, image.width, image.height, client);
    co_return answer.fullText;
}

std::optional<QString> coverTitleFromLines(const QList<platform::RecognizedLine> &lines)
{
    struct CoverLine
    {
        QString text;
        QRectF box;
    };
    QList<CoverLine> kept;
    for (const platform::RecognizedLine &line : lines) {
        // The comparison is made in float: 0.4 as a double lies just below 0.4f and would be
        // dropped.
        if (float(line.confidence) < 0.4f)
            continue;
        const QString text = text::trimmedWhitespaceAndNewlines(line.text);
        if (text::graphemeCount(text) < 2 || !containsLetter(text))
            continue;
        kept.append({text, line.box});
    }
    if (kept.isEmpty())
        return std::nullopt;
    // Measured after the filter, so a rejected line cannot set the bar. Heights of 100, 80 and 60
    // give a bar of 70, and the 60 goes.
    double tallest = 0;
    for (const CoverLine &line : kept)
        tallest = std::max(tallest, line.box.height());
    kept.removeIf([tallest](const CoverLine &line) { return line.box.height() < 0.7 * tallest; });
    // The box's y grows upwards: the higher centre comes first.
    std::stable_sort(kept.begin(), kept.end(), [](const CoverLine &a, const CoverLine &b) {
        return a.box.center().y() > b.box.center().y();
    });
    QStringList texts;
    for (const CoverLine &line : kept)
        texts.append(line.text);
    const QString joined = texts.join(QLatin1Char(' '));
    if (joined.isEmpty())
        return std::nullopt;
    // Digits do not matter to the test: "ROOM 2" becomes "Room 2". A script without case passes
    // through unchanged.
    return joined == joined.toUpper() ? capitalizedWords(joined) : joined;
}

QCoro::Task<std::optional<QString>> recognizeCoverTitle(QByteArray imageData, const platform::TextRecognizer &recognizer)
{
    QFuture<std::optional<QString>> reading =
        platform::runInBackground([imageData, &recognizer] { return coverTitleFromLines(recognizer.recognize(imageData)); });
    co_return co_await reading;
}

} // namespace vesk::books
