#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;

// The learner's avatar: one of the program's own thirty pictures ("rand-01" … "rand-30"),
// scaled to fill a circle of the given diameter. The name comes from the account as stored on
// the back end, so it is only ever looked up in that set (and only when it is a plain name of
// letters, digits, "-" and "_"): any other text, a missing name or a picture that fails to
// draw shows "rand-01". A server text never names a file.
namespace vesk::ui {

class AvatarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCount = 30;

    explicit AvatarView(std::optional<QString> id = std::nullopt, int diameter = 40, QWidget *parent = nullptr);

    void setAvatarId(std::optional<QString> id);
    const std::optional<QString> &avatarId() const { return m_id; }
    // The picture actually shown for avatarId().
    QString imageName() const { return resolvedName(m_id); }
    void setDiameter(int diameter);
    int diameter() const { return m_diameter; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // "rand-01": the default avatar.
    static QString defaultName();
    // "rand-01" … "rand-30" in order.
    static QStringList allNames();
    // `id` when it names one of the set, else the default.
    static QString resolvedName(const std::optional<QString> &id);
    // The picture of `name` (resolved first) as a circle `diameter` logical pixels across at
    // `devicePixelRatio`, drawn once per name and size and then taken from a cache.
    static QPixmap circle(const QString &name, int diameter, qreal devicePixelRatio = 1.0);
    // Draws the circle of `name` into the square of `rect` (painted grids and lists).
    static void paint(QPainter &painter, const QRectF &rect, const QString &name);
    // Drops every drawn circle (benchmarks measure the first drawing with it).
    static void clearCache();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<QString> m_id;
    int m_diameter;
};

} // namespace vesk::ui
