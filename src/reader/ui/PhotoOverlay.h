#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace vesk::ui {
class RemoteImages;
}

// The photo of the page being read, large on black, fitted against the top-trailing corner, with
// a round close button that reads on any picture (its tool tip says Escape closes too). A white spinner stands in for the photo while it
// loads, and stays when it cannot be loaded. Only an address pictures may come from is loaded
// (https, or http on a loopback host), without the back end's token, capped in size; anything
// else shows the black ground and the close button alone.
namespace vesk::reader::ui {

class PhotoOverlay : public QWidget
{
    Q_OBJECT
public:
    // `images` loads the photo (the program's loader; none: the photo cannot load).
    PhotoOverlay(std::optional<QString> url, vesk::ui::RemoteImages *images, QWidget *parent = nullptr);

    bool hasPhotoLayer() const { return m_address.has_value(); }
    bool isLoading() const { return m_address && m_image.isNull(); }
    QImage image() const { return m_image; }
    QRect photoRect() const; // where the photo is drawn, empty while none
    QAbstractButton *closeButton() const { return m_close; }

    static constexpr QSize minimumSheetSize{760, 700};

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loaded(const QString &address, bool ok);

    std::optional<QString> m_address;
    QPointer<vesk::ui::RemoteImages> m_images;
    QImage m_image;
    QWidget *m_spinner;
    QAbstractButton *m_close;
};

} // namespace vesk::reader::ui
