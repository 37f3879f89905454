#pragma once

#include "ui/Paint.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollBar;
class QVBoxLayout;
class QHBoxLayout;

// The desktop chrome of the window's screens: the screen title bar, round bar buttons, titled
// card sections with hairline dividers, and full-width rows with hover and pressed highlights.
namespace vesk::ui {

// A centred title (15 px semibold) with an optional subtitle; trailing controls sit at the right
// end on a layer of their own, so the title stays centred on the bar's full width.
class ScreenBar : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenBar(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                          QWidget *trailing = nullptr, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    void setTrailing(QWidget *trailing);

private:
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    QHBoxLayout *m_trailingRow;
};

// A 40 px round icon button on Theme.surface; the label is its tooltip and accessible name.
// Active: the icon in the accent colour and a small accent dot at the top right.
class BarButton : public HoverButton
{
    Q_OBJECT
public:
    BarButton(const QString &systemImage, const QString &label, bool active = false, QWidget *parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QString systemImage() const { return m_image; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_image;
    bool m_active;
};

// A titled group of rows on one rounded card. The header appears when there is a title or an
// action title; the action button only when there is also an action.
class CardSection : public QWidget
{
    Q_OBJECT
public:
    CardSection(const std::optional<QString> &title = std::nullopt,
                const std::optional<QString> &actionTitle = std::nullopt,
                std::function<void()> action = {}, QWidget *parent = nullptr);
    // Changes the header (the same rules as the constructor's).
    void setTitle(const std::optional<QString> &title, const std::optional<QString> &actionTitle = std::nullopt,
                  std::function<void()> action = {});
    QString title() const;
    void addRow(QWidget *row);
    // Adds a CardDivider between the rows (convenience for lists).
    void addDivider();
    // Adds the rows with a divider between each two.
    void addRows(const QList<QWidget *> &rows);
    // Removes every row and divider.
    void clearRows();
    int rowCount() const { return m_rowCount; }
    QWidget *card() const { return m_card; }
    QWidget *header() const { return m_header; }
    QAbstractButton *actionButton() const { return m_actionButton; }

private:
    QWidget *m_header;
    QLabel *m_title;
    QAbstractButton *m_actionButton;
    std::function<void()> m_action;
    QWidget *m_card;
    QVBoxLayout *m_rows;
    int m_rowCount = 0;
};

// The 0.5 px hairline between two rows of a card, inset 16 px from the leading edge.
class CardDivider : public QWidget
{
    Q_OBJECT
public:
    explicit CardDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The row highlight rule: pressed wins over hover.
struct RowStyle
{
    static constexpr int padX = 16;
    static constexpr int padY = 12;
    static std::optional<ColorToken> background(bool pressed, bool hovering)
    {
        if (pressed)
            return ColorToken::Border;
        if (hovering)
            return ColorToken::Fill;
        return std::nullopt;
    }
};

// A full-width button row inside a card: put any content into contentLayout(). The whole row is
// the hit and hover area; child labels pass their clicks on to it.
class Row : public HoverButton
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, const QRect &)>;
    explicit Row(QWidget *parent = nullptr);
    // A row `height` high whose content `paint` draws into the padded content rectangle (long
    // lists build these instead of a widget per line).
    Row(int height, Painter paint, QWidget *parent = nullptr);
    // A row with a title and, optionally, trailing secondary text and a chevron.
    static Row *withText(const QString &title, const QString &detail = {}, bool chevron = true);
    QHBoxLayout *contentLayout() const { return m_layout; }
    bool isHovering() const { return isHovered(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QHBoxLayout *m_layout;
    int m_height = 0;
    Painter m_paint;
};

// The rounded outline of the card that holds `child`, in the child's coordinates (empty when the
// child is not on a card): rows clip their highlight to it.
QPainterPath cardClipPath(const QWidget *child);

// A thin vertical scroll bar in the theme's colours, following appearance changes.
void styleScrollBar(QScrollBar *bar);

// A plain label coloured with a theme token, kept in step with the appearance.
QLabel *themedLabel(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent = nullptr);

} // namespace vesk::ui
