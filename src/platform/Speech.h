#pragma once

#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Reading words and sentences aloud. Every screen that reads aloud is handed the QtSpeech
// speaker the application builds at start-up; a new text always cuts off the one being spoken.
namespace vesk::platform {

class Speaker
{
public:
    // The rate scale runs from 0 (slowest) to 1 (fastest); 0.5 is the engine's normal pace and
    // training steps use the slower 0.45.
    static constexpr float defaultRate = 0.5f;
    static constexpr float trainingRate = 0.45f;

    virtual ~Speaker() = default;
    // Speaks `text` in the voice for `language` ("en", "ru", "en-GB"…; none: the default voice).
    // An empty text does nothing (speech in progress goes on). Never fails.
    virtual void speak(const QString &text, const std::optional<QString> &language = std::nullopt,
                       float rate = defaultRate) = 0;
    // Cuts off whatever is being spoken, at once (leaving a step, closing a screen).
    virtual void stop() {}
    // False when nothing said can be heard: no speech engine, or the engine found no sound
    // output when it last spoke (it says so a moment after speak() returned).
    virtual bool canSpeak() const { return true; }
    // Runs `handler` on the GUI thread each time a text given to speak() turns out not to be
    // heard, for as long as `receiver` lives; a screen that showed nothing amiss when it spoke
    // can say so then.
    void whenUnheard(QObject *receiver, std::function<void()> handler);

    // The voice code asked for a language code: codes with a region are used unchanged, the
    // ten known two-letter codes map to their voice ("en" → "en-US"), others stay as given.
    static QString voiceCode(const QString &language);

protected:
    // What a speaker calls when its engine reports that the last text was not heard.
    void reportUnheard();

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_unheard;
};

// What the QtSpeech speaker needs of a synthesiser; QTextToSpeech in the program, a recording
// engine in tests.
class SpeechEngine
{
public:
    virtual ~SpeechEngine() = default;
    virtual void stop() = 0;
    // Locales that have at least one voice.
    virtual QList<QLocale> locales() const = 0;
    // Picks the first voice of `locale`; nullopt returns to the engine's default voice.
    virtual void useLocale(const std::optional<QLocale> &locale) = 0;
    // -1 … 1, 0 normal.
    virtual void setRate(double rate) = 0;
    virtual void say(const QString &text) = 0;
    // Whether the last text could not be spoken (no sound output, a broken voice).
    virtual bool failed() const { return false; }
    // `handler` runs when the engine finds it could not speak the last text.
    virtual void onFailure(std::function<void()> handler) { Q_UNUSED(handler); }
};

class QtSpeaker final : public Speaker
{
public:
    // Without an engine, the first QTextToSpeech is made on the first speak.
    explicit QtSpeaker(std::unique_ptr<SpeechEngine> engine = nullptr);
    ~QtSpeaker() override;
    void speak(const QString &text, const std::optional<QString> &language, float rate) override;
    void stop() override;
    bool canSpeak() const override;

    static bool isAvailable();
    // The engine's locale for a voice code (exact match, else the same language), if any.
    static std::optional<QLocale> matchLocale(const QList<QLocale> &available, const QString &voiceCode);
    // Our 0…1 scale onto the engine's -1…1.
    static double engineRate(float rate);

private:
    void useEngine(std::unique_ptr<SpeechEngine> engine);

    std::unique_ptr<SpeechEngine> m_engine;
};

class SilentSpeaker final : public Speaker
{
public:
    void speak(const QString &, const std::optional<QString> &, float) override {}
    bool canSpeak() const override { return false; }
};

} // namespace vesk::platform
