#pragma once

#include "core/i18n/Localization.h"

#include <QString>

#include <functional>

namespace vesk {

// A text said in the interface language of the moment it is read: a notice still on screen
// after a language switch says it again in the new language. The program's own texts are looked
// up again each time; a text from the back end, the AI or the learner stays as it came.
class Phrase
{
public:
    Phrase() = default;
    // As it came: never looked up again.
    Phrase(QString verbatim); // NOLINT: implicit on purpose, any text may be said as it is
    Phrase(const char *verbatim) : Phrase(QString::fromUtf8(verbatim)) {} // NOLINT: as above
    // The interface text of `key`, with its placeholders filled from `args`.
    static Phrase key(QString key, LocalizedArgs args = {});
    // Whatever `say` gives, asked again each time.
    static Phrase of(std::function<QString()> say);

    QString text() const;

private:
    QString m_verbatim;
    std::function<QString()> m_say;
};

} // namespace vesk
