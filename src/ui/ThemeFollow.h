#pragma once

#include "ui/Theme.h"

#include <QWidget>

#include <functional>

namespace vesk::ui {

// Calls `apply` now and whenever the appearance changes, for as long as `owner` lives.
void followTheme(QObject *owner, std::function<void()> apply);
// Fills `widget`'s background with a token colour, following the appearance.
void fillBackground(QWidget *widget, ColorToken token);

} // namespace vesk::ui
