#pragma once

#include "platform/ModuleLoader.h"
#include "core/fox/FoxMood.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vesk {
class Defaults;
}
namespace vesk::platform {
struct MediaModule;
}

// The fox's chirps: short phrases of gliding tones synthesised as mono float PCM at 44.1 kHz,
// rendered once per mood and played through the default audio output. Every problem (sounds
// switched off, no device, a sink that will not start) means silence, never an error or a wait.
namespace vesk::ui {

struct FoxTone
{
    double startHz;
    double endHz;
    double duration; // seconds
    double vibrato;  // depth factor, 0 for none
    float gain;      // 0..1
};

inline constexpr int foxSampleRate = 44100;
inline constexpr int foxGapSamples = 1323; // 30 ms of silence after every tone

// The tones of a mood's chirp; empty for moods that do not chirp.
std::span<const FoxTone> foxChirpTones(FoxMood mood);
// The rendered chirp, one float sample per frame.
std::vector<float> synthesizeChirp(std::span<const FoxTone> tones);

// Where rendered chirps go: the real audio sink, or a recorder in tests.
class FoxVoiceOutput
{
public:
    virtual ~FoxVoiceOutput() = default;
    // Sets up (once) and starts the output; false when it cannot play now.
    virtual bool prepare() = 0;
    // Stops whatever is playing and plays these samples from their start.
    virtual void play(const std::vector<float> &samples) = 0;
};

// Plays on the default output device through the media module, which the first prepare()
// loads from `modules`. Without the module or a device, prepare() is false and no sink is ever
// made; a missing module is looked for once, a missing device again on every prepare().
class QtFoxVoiceOutput final : public QObject, public FoxVoiceOutput
{
    Q_OBJECT
public:
    explicit QtFoxVoiceOutput(platform::ModuleLoader modules, QObject *parent = nullptr);
    ~QtFoxVoiceOutput() override;
    bool prepare() override;
    void play(const std::vector<float> &samples) override;
    bool hasSink() const { return m_sink != nullptr; }
    const platform::ModuleLoader &modules() const { return m_modules; }

private:
    platform::ModuleLoader m_modules;
    const platform::MediaModule *m_media = nullptr;
    bool m_triedModule = false;
    QObject *m_sink = nullptr; // the module's output, a child of this
};

class FoxVoice
{
public:
    using SoundsEnabled = std::function<bool()>;

    // `soundsEnabled` says whether the fox may chirp (the program's reads storedSetting()).
    FoxVoice(std::unique_ptr<FoxVoiceOutput> output, SoundsEnabled soundsEnabled);
    // The user defaults' "fox_sounds" (absent or not a Boolean counts as on), read at each call.
    static SoundsEnabled storedSetting(const Defaults &defaults);

    // Plays the mood's chirp (cutting off the one before), or nothing. Returns at once.
    void playChirp(FoxMood mood);
    // Read again on every chirp, so a change of the setting counts from the next one.
    bool foxSoundsEnabled() const;
    void setSoundsEnabled(SoundsEnabled soundsEnabled) { m_soundsEnabled = std::move(soundsEnabled); }

    int cachedChirps() const { return int(m_buffers.size()); }
    FoxVoiceOutput *output() const { return m_output.get(); }

private:
    std::unique_ptr<FoxVoiceOutput> m_output;
    SoundsEnabled m_soundsEnabled;
    QHash<FoxMood, std::vector<float>> m_buffers;
};

} // namespace vesk::ui
