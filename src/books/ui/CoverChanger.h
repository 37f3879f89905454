#pragma once

#include "books/ui/PictureSources.h"

#include <QAbstractButton>

namespace vesk::ui {
class BookCover;
}

// The cover at the head of a book's screen, 60 × 80 with a camera badge at its lower corner.
// A click offers a file (and the camera when there is one); the picture's bytes go out through
// picked(). While the screen updates the cover it is dimmed under a spinner and takes no clicks.
namespace vesk::books::ui {

class CoverChanger : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr QSize coverSize{60, 80};
    static constexpr int badgeOverhang = 4;

    explicit CoverChanger(CaptureServices services, QWidget *parent = nullptr);

    void setBook(const QString &title, const std::optional<QString> &url);
    void setUpdating(bool updating);
    bool isUpdating() const { return m_updating; }
    vesk::ui::BookCover *cover() const { return m_cover; }

    // Where a click looks for a picture.
    PictureSources *sources() const { return m_sources; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void picked(const QByteArray &bytes);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    PictureSources *m_sources;
    vesk::ui::BookCover *m_cover;
    QWidget *m_overlay;
    bool m_updating = false;
};

} // namespace vesk::books::ui
