#pragma once

#include <QWidget>

#include <functional>

// A sheet over the window that holds `from`: a dimmed layer with the content on a centred card
// and a round close button; Escape or the button closes it, deleting the content, and `closed`
// is called. Returns the layer.
namespace vesk::wordcard {

QWidget *presentOverlaySheet(QWidget *from, QWidget *content, std::function<void()> closed);

// Closes the sheet that holds `widget`; false when it is in none.
bool closeEnclosingSheet(QWidget *widget);

} // namespace vesk::wordcard
