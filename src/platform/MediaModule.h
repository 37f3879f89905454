#pragma once

#include "platform/ModuleLoader.h"

#include <QImage>
#include <QString>

#include <functional>

class QObject;

// The media module ("vesk-media"): Qt Multimedia and the sound and codec libraries it brings
// in, kept out of the program so that it starts without them. It is loaded the first time the
// fox chirps or the camera is asked for.
namespace vesk::platform {

inline const QString kMediaModule = QStringLiteral("vesk-media");
inline constexpr char kMediaEntry[] = "vesk_media_module"; // const MediaModule *() in the module

// Where an open camera reports, always on the thread that opened it.
struct CameraCallbacks
{
    std::function<void(const QImage &)> preview; // every picture of the live view
    std::function<void(const QImage &)> photo;   // the photo taken
    std::function<void(const QString &)> failed; // the camera stopped working
};

struct MediaModule
{
    // Raised whenever this table or CameraCallbacks changes: a module of another build is refused.
    static constexpr int kVersion = 1;
    int version;

    // An output on the default audio device for mono float samples at `sampleRate`, a child of
    // `parent` (deleting it stops the sound). Null when there is no device or it takes neither
    // float nor 16-bit samples.
    QObject *(*openAudioOutput)(int sampleRate, QObject *parent);
    // Stops whatever `output` plays and plays these `count` samples from their start. Returns
    // at once: the device reads them as it needs them.
    void (*playAudio)(QObject *output, const float *samples, qsizetype count);

    // Whether the system lists a camera (this starts the media back end: tens of milliseconds).
    bool (*hasCamera)();
    // The default camera, a child of `parent`, started and reporting through `callbacks`
    // (deleting it stops the camera). Null when the system lists none.
    QObject *(*openCamera)(const CameraCallbacks &callbacks, QObject *parent);
    // Takes a photo, which comes to `photo`; a capture that fails or is not ready gives the
    // latest live picture instead (nothing before the first).
    void (*takePhoto)(QObject *camera);
};

// The media module's table from `modules`; null with `error` set when it is missing, does not
// load or belongs to another build.
const MediaModule *loadMediaModule(const ModuleLoader &modules, QString *error = nullptr);

} // namespace vesk::platform
