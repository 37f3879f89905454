#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

namespace vesk::ui {

// An emoji and a label on a capsule (topics, choices with a picture); white on the accent
// colour when selected. Clicking changes nothing: the owner sets `selected`. `value` is what the
// chip stands for.
class EmojiChip : public HoverButton
{
    Q_OBJECT
public:
    EmojiChip(const QString &emoji, const QString &label, const QString &value, QWidget *parent = nullptr);
    const QString &value() const { return m_value; }
    const QString &emoji() const { return m_emoji; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_value;
    QString m_emoji;
    QString m_label;
    bool m_selected = false;
};

} // namespace vesk::ui
