#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QVideoSink;

namespace vesk::ui {
class PrimaryButton;
class LinkButton;
}

// Taking a photo with the computer's camera, in a full-size sheet: a live picture, a shutter
// button and Cancel. The photo goes to `onPicked` as JPEG bytes, once, after the sheet closed.
namespace vesk::books::ui {

class CameraPicker : public QWidget
{
    Q_OBJECT
public:
    explicit CameraPicker(std::function<void(QByteArray)> onPicked, QWidget *parent = nullptr);
    ~CameraPicker() override;

    // Whether the system lists a camera.
    static bool hasCamera();
    // Presents the picker full-size over the window of `from`.
    static CameraPicker *present(QWidget *from, std::function<void(QByteArray)> onPicked);

    // The latest picture of the live view (null before the first).
    const QImage &preview() const { return m_preview; }
    // Hands a photo on as if the camera had taken it.
    void deliver(const QImage &photo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void shoot();

    std::function<void(QByteArray)> m_onPicked;
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QVideoSink *m_sink = nullptr;
    QImage m_preview;
    QString m_error;
    vesk::ui::PrimaryButton *m_shutter = nullptr;
    vesk::ui::LinkButton *m_cancel = nullptr;
    bool m_delivered = false;
};

} // namespace vesk::books::ui
