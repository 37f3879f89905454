#pragma once

#include <QWidget>

namespace vesk::ui {

// A widget that paints itself from the theme: themeChanged() runs whenever the appearance
// changes (a repaint unless overridden).
class ThemedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ThemedWidget(QWidget *parent = nullptr);

protected:
    virtual void themeChanged() { update(); }
};

// Repaints `widget` whenever the appearance changes (for widgets that paint from tokens).
void repaintOnThemeChange(QWidget *widget);

} // namespace vesk::ui
