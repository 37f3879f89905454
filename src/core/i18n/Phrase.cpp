/*
 * Holds either a fixed string or a callable; text() runs the callable on every call, so key()
 * looks its text up afresh each time.
 */
#include "core/i18n/Phrase.h"

namespace vesk {

Phrase::Phrase(QString verbatim) : m_verbatim(std::move(verbatim)) {}

Phrase Phrase::key(QString key, LocalizedArgs args)
{
    return of([key = std::move(key), args = std::move(args)] { return localized(key, args); });
}

Phrase Phrase::of(std::function<QString()> say)
{
    Phrase phrase;
    phrase.m_say = std::move(say);
    return phrase;
}

QString Phrase::text() const
{
    return m_say ? m_say() : m_verbatim;
}

} // namespace vesk
