#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

#include <optional>

// A word screen inside the add-word sheet: the word as the back end saved it and, when it saved
// a base form instead, the form the learner typed.
namespace vesk::addword {

struct AddWordRoute
{
    QString word;
    std::optional<QString> from;

    bool operator==(const AddWordRoute &) const = default;
};

inline size_t qHash(const AddWordRoute &route, size_t seed = 0)
{
    // An absent form hashes apart from every text (the empty one included).
    return route.from ? qHashMulti(seed, route.word, true, *route.from) : qHashMulti(seed, route.word, false);
}

} // namespace vesk::addword

Q_DECLARE_METATYPE(vesk::addword::AddWordRoute)
