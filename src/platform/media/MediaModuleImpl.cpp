// The media module: the fox's sound output and the camera, over Qt Multimedia, loaded by the
// program the first time either is used.
#include "platform/MediaModule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace vesk::platform {
namespace {

QAudioFormat monoFormat(int sampleRate, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(sampleFormat);
    return format;
}

// A sink on one device, played from a buffer of its own in pull mode.
class AudioOutput final : public QObject
{
public:
    // Sink and buffer are children of this object, and the sample format is fixed here: play()
    // converts to whatever openAudioOutput() settled on.
    AudioOutput(const QAudioDevice &device, const QAudioFormat &format, QObject *parent)
        : QObject(parent)
        , m_sink(new QAudioSink(device, format, this))
        , m_buffer(new QBuffer(this))
        , m_floatSamples(format.sampleFormat() == QAudioFormat::Float)
    {
    }
    // Runs before QObject deletes the children, so the sink has stopped reading by the time the
    // buffer goes.
    ~AudioOutput() override { m_sink->stop(); }

    void play(const float *samples, qsizetype count)
    {
        // A new sound cuts off the one still playing. The sink stops before its buffer closes, and
        // the buffer must be closed because QBuffer ignores setData() while open.
        m_sink->stop();
        m_buffer->close();
        QByteArray bytes;
        if (m_floatSamples) {
            // This constructor copies the samples, so the caller's array may go as soon as play()
            // returns, although the device reads later.
            bytes = QByteArray(reinterpret_cast<const char *>(samples), count * qsizetype(sizeof(float)));
        } else {
            bytes.resize(count * qsizetype(sizeof(qint16)));
            auto *out = reinterpret_cast<qint16 *>(bytes.data());
            // Clamping first keeps the product inside qint16: 1.5 becomes 1.0 and gives 32767,
            // -1.0 gives -32767, and 0.5 gives 16383 (the fraction is dropped).
            for (qsizetype i = 0; i < count; ++i)
                out[i] = qint16(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
        }
        m_buffer->setData(bytes);
        m_buffer->open(QIODevice::ReadOnly);
        // The sink reads from the buffer as the device asks; start() does not wait.
        m_sink->start(m_buffer);
    }

private:
    QAudioSink *m_sink;
    QBuffer *m_buffer;
    bool m_floatSamples;
};

// Prefers float samples, which play() passes on unchanged, and falls back to 16-bit ones at the
// same rate. Null when there is no default output or it takes neither format.
QObject *openAudioOutput(int sampleRate, QObject *parent)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format = monoFormat(sampleRate, QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format = monoFormat(sampleRate, QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return nullptr;
    }
    return new AudioOutput(device, format, parent);
}

void playAudio(QObject *output, const float *samples, qsizetype count)
{
    // The module's callers hold a plain QObject; null or an object of another type plays nothing.
    if (auto *audio = dynamic_cast<AudioOutput *>(output))
        audio->play(samples, count);
}

// One capture session of the default camera: a live view, a still capture and its errors.
class Camera final : public QObject
{
public:
    Camera(const QCameraDevice &device, CameraCallbacks callbacks, QObject *parent)
        : QObject(parent)
        , m_callbacks(std::move(callbacks))
        , m_session(new QMediaCaptureSession(this))
        , m_camera(new QCamera(device, this))
        , m_capture(new QImageCapture(this))
        , m_sink(new QVideoSink(this))
    {
        // Session, outputs and handlers are all wired before start(), so an error or a frame from
        // the starting camera already finds its receiver.
        m_session->setCamera(m_camera);
        m_session->setImageCapture(m_capture);
        m_session->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // Kept even when nobody listens to the preview: takePhoto() and a failed capture fall
            // back on this last frame.
            m_preview = frame.toImage();
            if (m_callbacks.preview)
                m_callbacks.preview(m_preview);
        });
        connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &photo) { give(photo); });
        // A capture that fails still has the live picture to give.
        connect(m_capture, &QImageCapture::errorOccurred, this,
                [this](int, QImageCapture::Error, const QString &) { give(m_preview); });
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &message) {
            if (error != QCamera::NoError && m_callbacks.failed)
                m_callbacks.failed(message);
        });
        m_camera->start();
    }
    ~Camera() override
    {
        // Nothing reports while the camera stops: the owner may be going too.
        m_callbacks = {};
        m_camera->stop();
    }

    void takePhoto()
    {
        // A ready capture answers later through imageCaptured or errorOccurred; otherwise the last
        // live frame is given at once, within this call.
        if (m_capture->isReadyForCapture())
            m_capture->capture();
        else
            give(m_preview);
    }

private:
    void give(const QImage &photo)
    {
        // Before the first frame m_preview is null, so a request made that early reports no photo
        // at all.
        if (!photo.isNull() && m_callbacks.photo)
            m_callbacks.photo(photo);
    }

    CameraCallbacks m_callbacks;
    QMediaCaptureSession *m_session;
    QCamera *m_camera;
    QImageCapture *m_capture;
    QVideoSink *m_sink;
    QImage m_preview;
};

bool hasCamera()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

// Null without a default camera. The returned object starts filming in its constructor and stops
// when it is deleted, by `parent` or by the caller.
QObject *openCamera(const CameraCallbacks &callbacks, QObject *parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return nullptr;
    return new Camera(device, callbacks, parent);
}

void takePhoto(QObject *camera)
{
    if (auto *open = dynamic_cast<Camera *>(camera))
        open->takePhoto();
}

// The initialisers are positional: they must follow the order of MediaModule's members.
constexpr MediaModule kModule{
    MediaModule::kVersion, &openAudioOutput, &playAudio, &hasCamera, &openCamera, &takePhoto,
};

} // namespace
} // namespace vesk::platform

// C linkage keeps the exported name unmangled, so it can be looked up by that plain string. The
// table is static and lives as long as the module stays loaded.
extern "C" Q_DECL_EXPORT const vesk::platform::MediaModule *vesk_media_module()
{
    return &vesk::platform::kModule;
}
