#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

namespace vesk::ui {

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

} // namespace vesk::ui
