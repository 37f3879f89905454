#pragma once

#include "profile/ProfileRules.h"
#include "ui/HoverButton.h"
#include "ui/Theme.h"

#include <QWidget>

class QLabel;

// The profile's statistic cards: a tinted symbol, the number, its label and a caption.
namespace vesk::profile::ui {

class StatValue;

class StatCardButton : public vesk::ui::HoverButton
{
public:
    static constexpr int radius = 16;
    static constexpr int minHeight = 116;
    StatCardButton(const StatCard &card, vesk::ui::ColorToken tint, QWidget *parent);
    void show(const StatCard &card);
    QString value() const;
    QString caption() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    StatValue *m_value;
    QLabel *m_label;
    QLabel *m_caption;
};

} // namespace vesk::profile::ui
