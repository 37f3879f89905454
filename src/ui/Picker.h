#pragma once

#include <QComboBox>

// A drop-down picker drawn with the theme: its value on a rounded fill with a chevron at the
// trailing edge, in either appearance, with the kit's focus ring. Its list opens as a combo
// box's does.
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
    };

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_hovered = false;
};

} // namespace vesk::ui
