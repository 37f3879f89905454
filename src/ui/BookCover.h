#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// A book's cover at whatever size it is given: the accent at 10 % with the title's first letter,
// and over it the cover picture (when the book has one and it loads), filling the whole area and
// cropped, never letter-boxed. The corners are rounded by `radius`. The picture comes through
// `images`, the program's loader (none: the placeholder stays).
namespace vesk::ui {

class RemoteImages;

class BookCover : public QWidget
{
    Q_OBJECT
public:
    BookCover(RemoteImages *images, const QString &title, const std::optional<QString> &url, qreal fontSize,
              int radius = 0, QWidget *parent = nullptr);

    void setBook(const QString &title, const std::optional<QString> &url);
    QString title() const { return m_title; }
    std::optional<QString> url() const { return m_url; }
    // The placeholder letter: the title without surrounding spaces and tabs, its first grapheme
    // upper-cased; empty for a blank title.
    static QString letter(const QString &title);
    QString shownLetter() const { return letter(m_title); }
    // Whether the picture is drawn (it has arrived).
    bool hasImage() const { return !m_image.isNull(); }

    // Draws a cover into `rect`: `image` (may be null) filled over the placeholder.
    static void paintCover(QPainter &painter, const QRectF &rect, const QString &title, const QImage &image,
                           qreal fontSize, qreal radius);
    // The region of an image of `imageSize` that fills `target` when scaled to cover it, centred.
    static QRectF fillSource(const QSizeF &imageSize, const QSizeF &target);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void startLoad(bool request);
    void onFinished(const QString &address, bool ok);

    QPointer<RemoteImages> m_images; // clears itself when the loader goes first
    QString m_title;
    std::optional<QString> m_url;
    qreal m_fontSize;
    int m_radius;
    QImage m_image;
    bool m_listening = false;
};

} // namespace vesk::ui
