#pragma once

#include <QComboBox>

// A drop-down picker drawn with the theme: its value on a rounded fill with a chevron at the
// trailing edge, in either appearance, with the kit's focus ring. Its list opens as a combo
// box's does, drawn by the kit too: a rounded card of the surface colour with the border's edge,
// the current (and hovered) choice on the soft accent in the primary text colour.
namespace vesk::ui {

class Picker : public QComboBox
{
    Q_OBJECT
public:
    explicit Picker(QWidget *parent = nullptr);

    struct Style
    {
        static constexpr int radius = 10;
        static constexpr int padX = 12;
        static constexpr int height = 34;
        static constexpr int chevron = 12;
        static constexpr int gap = 8; // the value to the chevron
        // The open list.
        static constexpr int listRadius = 8;
        static constexpr int itemHeight = 30;
        static constexpr int itemInsetX = 5; // the current choice's fill inside the list
        static constexpr int itemInsetY = 2;
        static constexpr int itemRadius = 6;
    };

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_hovered = false;
};

} // namespace vesk::ui
