#pragma once

#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"

#include <QObject>

// The learner's three lasting preferences: interface language, reader font size and whether
// the fox makes sounds. Read from the user defaults once when made, written back on every
// change. A change of language also becomes the current interface language at once.
//
// Main thread only. Change signals fire only when a value really changes; the write to the
// defaults (and, for the language, to the interface texts) happens on every set.
namespace vesk {

class AppSettings : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kLanguageKey = "app_language";
    static constexpr auto kReaderFontSizeKey = "reader_font_size";
    static constexpr auto kFoxSoundsKey = "fox_sounds";

    static constexpr double kDefaultReaderFontSize = 18;
    static constexpr double kMinReaderFontSize = 8;
    static constexpr double kMaxReaderFontSize = 72;

    AppSettings(Defaults &defaults, Localization &localization, QObject *parent = nullptr);

    AppLang lang() const { return m_lang; }
    double readerFontSize() const { return m_readerFontSize; }
    bool foxSounds() const { return m_foxSounds; }

    void setLang(AppLang lang);
    void setReaderFontSize(double points);
    void setFoxSounds(bool on);

    // A stored size kept sane: missing, 0, negative or not a number gives 18; a positive size
    // is held within 8 to 72.
    static double sanitizedFontSize(std::optional<double> stored);
    // The sound switch as stored, for readers that look it up on each use (the fox's voice):
    // anything but a stored Boolean counts as on.
    static bool storedFoxSounds(const Defaults &defaults);

Q_SIGNALS:
    void langChanged(vesk::AppLang lang);
    void readerFontSizeChanged(double points);
    void foxSoundsChanged(bool on);

private:
    Defaults &m_defaults;
    Localization &m_localization;
    AppLang m_lang;
    double m_readerFontSize;
    bool m_foxSounds;
};

} // namespace vesk
