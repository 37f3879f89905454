#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

class QHBoxLayout;

namespace vesk::profile::ui {

// A row of the profile's settings cards: a symbol on a tile and the title, then whatever the
// page adds to layout() before finish(). Hover and press highlight it inside its card's outline.
class SettingsRow : public vesk::ui::HoverButton
{
public:
    SettingsRow(const QString &icon, const QString &title, QWidget *parent);
    QHBoxLayout *layout() const { return m_layout; }
    // Adds the chevron when asked and lets clicks on the labels reach the row.
    void finish(bool chevron);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QHBoxLayout *m_layout;
};

} // namespace vesk::profile::ui
