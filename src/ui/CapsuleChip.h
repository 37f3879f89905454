#pragma once

#include <QAbstractButton>

namespace vesk::ui {

// A capsule chip: filled (white on the accent) or outlined (accent on clear, a faint accent rim).
class CapsuleChip : public QAbstractButton
{
    Q_OBJECT
public:
    CapsuleChip(const QString &title, bool filled, QWidget *parent = nullptr);
    bool isFilled() const { return m_filled; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_filled;
};

} // namespace vesk::ui
