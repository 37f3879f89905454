#pragma once

// TEMPORARY until the books records land on main: the fields of a page's vocabulary item the
// reader reads. Replaced by an include of books/BookRecords.h.
#include "core/json/Json.h"

#include <QString>

#include <optional>

namespace vesk {

enum class VocabCategory { PhrasalVerb, Idiom, Collocation, FalseFriend, Academic, LinkingWord, Figurative };

struct FalseFriendContrast
{
    QString wrong;
    QString right;
    bool operator==(const FalseFriendContrast &) const = default;
};

struct BookVocabItem
{
    QString id;
    QString term;
    json::Lenient<VocabCategory> category;
    std::optional<QString> translation;
    std::optional<QString> explain;
    std::optional<QString> example;
    std::optional<FalseFriendContrast> falseFriendContrast;
    bool operator==(const BookVocabItem &) const = default;
};

} // namespace vesk
