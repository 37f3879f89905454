#pragma once

#include "training/TrainingModel.h"

#include <QObject>

namespace vesk {
class Defaults;
}

// The learner's training preferences, read from the user defaults when the store is made and
// saved to them on every write. One store for the whole program, made by the application and
// handed to every screen that reads it. GUI thread only.
namespace vesk::training {

class TrainingPrefsStore : public QObject
{
    Q_OBJECT
public:
    static inline const QString sizeKey = QStringLiteral("vesk.train.size");
    static inline const QString typesKey = QStringLiteral("vesk.train.types");

    // Reads both keys: a missing or unknown size is FirstNew; a missing type list, or one that
    // is no array, is empty; names that are no type are dropped.
    explicit TrainingPrefsStore(Defaults &defaults, QObject *parent = nullptr);

    const training::TrainingPrefs &prefs() const { return m_prefs; }
    // Stores `prefs` and saves both keys, also when nothing changed; prefsChanged only fires
    // when the value really changed.
    void setPrefs(const training::TrainingPrefs &prefs);
    void setSize(training::SessionSize size);
    // Adds the type when it is not chosen, else takes it out.
    void toggleType(words::WordType type);
    // The size and the types as they stand, to both keys.
    void save();

Q_SIGNALS:
    void prefsChanged(const vesk::training::TrainingPrefs &prefs);

private:
    Defaults &m_defaults;
    training::TrainingPrefs m_prefs;
};

} // namespace vesk::training
