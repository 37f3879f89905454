#pragma once

#include <QString>

namespace vesk::words {

// One short meaning of a translation, fit for a quiz tile or a clue: the primary translation
// without its list number, cut before a later numbered meaning ("1) dog 2) cat" → "dog") and at
// the first semicolon or double quote, trimmed of " ,;:=-". May be empty; never falls back to
// the whole translation. Pure.
QString shortMeaning(const QString &translation);

} // namespace vesk::words
