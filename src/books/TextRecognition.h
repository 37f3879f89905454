#pragma once

#include "core/image/ImagePreparation.h"
#include "core/net/APIClient.h"
#include "platform/TextRecognizer.h"

#include <QCoroTask>

#include <optional>

// Reading a photographed page, and guessing a book's title from its cover, with the recogniser
// on this machine; a page it cannot read goes to the back end's recognition instead. The
// recogniser's work never runs on the GUI thread.
namespace vesk::books {

// The longest page text kept, in UTF-16 code units: a printed page holds a few thousand
// characters, so a recognised text beyond this is not a page and is not stored.
inline constexpr qsizetype kMaxPageTextLength = 100'000;

// The page text of recognised lines: the lines in the engine's order joined by "\n", both ends
// trimmed of white space and new lines; none unless it holds a letter.
std::optional<QString> pageTextFromLines(const QList<platform::RecognizedLine> &lines);
// The same, recognising `imageData` (slow: call it off the GUI thread).
std::optional<QString> recognizeText(const QByteArray &imageData, const platform::TextRecognizer &recognizer);

// The page text of a prepared page photo: the recogniser's text when it found a letter (no
// request), else the back end's recognition of the same JPEG, its text exactly as received
// ("" included). Throws only the back end's errors.
QCoro::Task<QString> recognizePageText(image::PreparedImage image, APIClient &client,
                                       const platform::TextRecognizer &recognizer);

// A title guessed from a cover's lines: the confident (at least 0.4), readable (two graphemes
// or more, with a letter) lines at least 0.7 times as tall as the tallest, top first (a stable
// order), joined by spaces. All in capitals, each word is capitalised ("QUIET RIVER" gives
// "Quiet River"). None when no line is left.
std::optional<QString> coverTitleFromLines(const QList<platform::RecognizedLine> &lines);
// The same, recognising a cover photo off the GUI thread. Never fails.
QCoro::Task<std::optional<QString>> recognizeCoverTitle(QByteArray imageData,
                                                        const platform::TextRecognizer &recognizer);

// Every word (a run between spaces, tabs and line breaks) with its first character in upper
// case and the rest in lower case.
QString capitalizedWords(const QString &text);
bool containsLetter(const QString &text);

} // namespace vesk::books
