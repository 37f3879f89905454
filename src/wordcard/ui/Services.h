#pragma once

#include "wordcard/Hooks.h"

// The kit's side of what the word screens need of the rest of the program.
namespace vesk::ui {
class ToastCenter;
}

namespace vesk::wordcard::ui {

// Shows the toasts on the window's toast centre (nothing once it is gone).
Toaster toasterFor(vesk::ui::ToastCenter *center);

} // namespace vesk::wordcard::ui
