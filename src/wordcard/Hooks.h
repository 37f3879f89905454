#pragma once

#include "core/i18n/Phrase.h"

#include <QString>
#include <QUrl>

#include <functional>

// What the word screens and their logic need of the rest of the program, as plain functions so
// that tests can record instead of showing or opening anything.
namespace vesk::wordcard {

// Shows a short message after one action (the window's toast centre in the program), said again
// in the new language should the interface language change while it shows.
using Toaster = std::function<void(const Phrase &text, bool isError)>;

// Opens an address in the system browser (QDesktopServices in the program).
using UrlOpener = std::function<void(const QUrl &url)>;

// The program's opener: hands http, https and mailto addresses to the desktop; anything else
// is refused.
UrlOpener systemUrlOpener();

} // namespace vesk::wordcard
