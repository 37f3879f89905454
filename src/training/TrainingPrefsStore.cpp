#include "training/TrainingPrefsStore.h"

#include "core/settings/Defaults.h"

#include <QJsonArray>

#include <algorithm>

namespace vesk::training {

TrainingPrefsStore::TrainingPrefsStore(Defaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_prefs.size = training::parseSessionSize(defaults.string(sizeKey).value_or(QStringLiteral("firstNew")));
    const QJsonValue types = defaults.value(typesKey);
    // Only an array of texts is a type list; anything else (one element of another kind too)
    // reads as none.
    const QJsonArray names = types.toArray();
    if (std::all_of(names.begin(), names.end(), [](const QJsonValue &name) { return name.isString(); })) {
        for (const QJsonValue &name : names)
            if (auto type = json::EnumCodec<words::WordType>::fromWire(name.toString()))
                m_prefs.types.insert(*type);
    }
}

void TrainingPrefsStore::setPrefs(const training::TrainingPrefs &prefs)
{
    const bool changed = prefs != m_prefs;
    m_prefs = prefs;
    save();
    if (changed)
        Q_EMIT prefsChanged(m_prefs);
}

void TrainingPrefsStore::setSize(training::SessionSize size)
{
    training::TrainingPrefs next = m_prefs;
    next.size = size;
    setPrefs(next);
}

void TrainingPrefsStore::toggleType(words::WordType type)
{
    training::TrainingPrefs next = m_prefs;
    if (!next.types.remove(type))
        next.types.insert(type);
    setPrefs(next);
}

void TrainingPrefsStore::save()
{
    m_defaults.set(sizeKey, training::rawValue(m_prefs.size));
    // Written in the order the types are listed, so the file doesn't change between runs.
    QJsonArray types;
    for (const words::WordType type : words::allWordTypes())
        if (m_prefs.types.contains(type))
            types.append(json::EnumCodec<words::WordType>::toWire(type));
    m_defaults.set(typesKey, types);
}

} // namespace vesk::training
