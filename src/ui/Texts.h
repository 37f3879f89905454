#pragma once

#include <QString>

// The interface texts this kit shows itself (close, back, copy), looked up by key.
namespace vesk::ui {
QString uiText(const char *key);
}
