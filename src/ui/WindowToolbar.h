#pragma once

#include <QString>

class QWidget;

// The toolbar row that withWindowBack() puts above a pushed page, as the page itself reaches it
// once it is in place: a title that follows what the page shows, and items at the trailing end.
namespace vesk::ui {

// The toolbar of the pushed page that holds `from`, or null outside one.
QWidget *windowToolbarOf(QWidget *from);
// Shows `title` beside the back button (an empty title shows none). False outside a pushed page.
bool setWindowToolbarTitle(QWidget *from, const QString &title);
// Moves `items` to the trailing end of that toolbar; it then lives and goes with the page.
// False outside a pushed page (the items stay where they are).
bool setWindowToolbarItems(QWidget *from, QWidget *items);

} // namespace vesk::ui
