#pragma once

#include "platform/TextRecognizer.h"

#include <QImage>
#include <QList>
#include <QString>

// The one function of the recogniser module ("vesk-tesseract"), which holds Tesseract and its
// libraries so that the program starts without them.
namespace vesk::platform {

inline const QString kTesseractModule = QStringLiteral("vesk-tesseract");
inline constexpr char kTesseractEntry[] = "vesk_tesseract_recognize";

// Reads `image` with this thread's engine for `dataPath` (empty: Tesseract's default) into
// `lines`. False when the engine does not start (no language data); a null image or no
// `lines` only starts the engine.
using TesseractRecognize = bool (*)(const QImage &image, const QString &dataPath, QList<RecognizedLine> *lines);

} // namespace vesk::platform
