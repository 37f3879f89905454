/*
 * Keeps the preferences in members, loaded through Defaults with a fallback for each unusable
 * value. Each setter follows one order: compare with the old value, update the member, store it,
 * then signal, so a slot already finds the new value in place.
 */
#include "core/settings/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
QString key(const char *k)
{
    return QString::fromLatin1(k);
}
} // namespace

double AppSettings::sanitizedFontSize(std::optional<double> stored)
{
    const double v = stored.value_or(0);
    // Tested before the clamp, which would let NaN through; infinity gives 18 too, not 72.
    if (!std::isfinite(v) || v <= 0)
        return kDefaultReaderFontSize;
    return std::clamp(v, kMinReaderFontSize, kMaxReaderFontSize);
}

bool AppSettings::storedFoxSounds(const Defaults &defaults)
{
    return defaults.boolean(key(kFoxSoundsKey)).value_or(true);
}

AppSettings::AppSettings(Defaults &defaults, Localization &localization, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_localization(localization)
{
    m_foxSounds = storedFoxSounds(m_defaults);
    const auto storedLang = m_defaults.string(key(kLanguageKey));
    const auto lang = storedLang ? appLangFromRaw(*storedLang) : std::nullopt;
    // A missing or unrecognised language follows the system, and that choice is not stored here.
    m_lang = lang.value_or(systemAppLang());
    m_readerFontSize = sanitizedFontSize(m_defaults.number(key(kReaderFontSizeKey)));
    m_localization.setCurrentLang(m_lang);
}

void AppSettings::setLang(AppLang lang)
{
    const bool changed = lang != m_lang;
    m_lang = lang;
    m_defaults.set(key(kLanguageKey), rawValue(lang));
    m_localization.setCurrentLang(lang);
    if (changed)
        Q_EMIT langChanged(lang);
}

void AppSettings::setReaderFontSize(double points)
{
    // Compared after clamping: at 72, asking for 100 stores 72 again and emits nothing.
    const double size = sanitizedFontSize(points);
    const bool changed = size != m_readerFontSize;
    m_readerFontSize = size;
    m_defaults.set(key(kReaderFontSizeKey), size);
    if (changed)
        Q_EMIT readerFontSizeChanged(size);
}

void AppSettings::setFoxSounds(bool on)
{
    const bool changed = on != m_foxSounds;
    m_foxSounds = on;
    m_defaults.set(key(kFoxSoundsKey), on);
    if (changed)
        Q_EMIT foxSoundsChanged(on);
}

} // namespace vesk
