#pragma once

#include "platform/ModuleLoader.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>

namespace vesk::ui {
class PrimaryButton;
class LinkButton;
}
namespace vesk::platform {
struct MediaModule;
}

// Taking a photo with the computer's camera, in a full-size sheet: a live picture, a shutter
// button and Cancel. The photo goes to `onPicked` as JPEG bytes, once, after the sheet closed.
// The camera itself is the media module's, loaded from `modules`; without it the sheet says
// the camera is unavailable.
namespace vesk::books::ui {

class CameraPicker : public QWidget
{
    Q_OBJECT
public:
    CameraPicker(const platform::ModuleLoader &modules, std::function<void(QByteArray)> onPicked,
                 QWidget *parent = nullptr);
    ~CameraPicker() override;

    // Whether the system lists a camera (false without the media module).
    static bool hasCamera(const platform::ModuleLoader &modules);
    // Presents the picker full-size over the window of `from`.
    static CameraPicker *present(QWidget *from, const platform::ModuleLoader &modules,
                                 std::function<void(QByteArray)> onPicked);

    // The latest picture of the live view (null before the first).
    const QImage &preview() const { return m_preview; }
    // What the sheet says while there is no live picture ("" while the camera starts).
    const QString &message() const { return m_error; }
    // Hands a photo on as if the camera had taken it.
    void deliver(const QImage &photo);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void shoot();

    std::function<void(QByteArray)> m_onPicked;
    const platform::MediaModule *m_media = nullptr;
    QObject *m_camera = nullptr; // the module's open camera, a child of this
    QImage m_preview;
    QString m_error;
    vesk::ui::PrimaryButton *m_shutter = nullptr;
    vesk::ui::LinkButton *m_cancel = nullptr;
    bool m_delivered = false;
};

} // namespace vesk::books::ui
