#pragma once

#include "ui/Theme.h"

#include <QFont>
#include <QLabel>

namespace vesk::ui {

// A plain-text label in a token colour, wrapping (the kit's themed label).
QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color,
              QWidget *parent = nullptr);

// A plain label coloured with a theme token, kept in step with the appearance.
QLabel *themedLabel(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent = nullptr);

} // namespace vesk::ui
