/*
 * Turns a mood into a short sound: the mood picks a table of tones, the tones are rendered to
 * samples, and an output object plays them. FoxVoice checks the setting, the tones and the output
 * in that order, so switched-off sounds or a mood without tones never load the media module or
 * open a device. Samples are rendered only once the output is ready and are then kept per mood.
 */
#include "ui/fox/FoxVoice.h"

#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"

#include "platform/MediaModule.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::ui {

namespace {

Q_LOGGING_CATEGORY(lcFoxVoice, "vesk.fox")

constexpr FoxTone waveTones[] = {{560, 760, 0.09, 0, 1}, {680, 920, 0.13, 0, 1}};
constexpr FoxTone happyTones[] = {{620, 780, 0.08, 0, 1}, {780, 980, 0.08, 0, 1}, {980, 1240, 0.18, 0.5, 1}};
constexpr FoxTone sadTones[] = {{700, 430, 0.32, 0, 1}, {430, 290, 0.42, 1, 1}};
constexpr FoxTone thinkingTones[] = {{300, 360, 0.22, 0, 0.7f}, {360, 280, 0.30, 1, 0.7f}};

} // namespace

std::span<const FoxTone> foxChirpTones(FoxMood mood)
{
    switch (mood) {
    case FoxMood::Wave: return waveTones;
    case FoxMood::Happy: return happyTones;
    case FoxMood::Sad: return sadTones;
    case FoxMood::Thinking: return thinkingTones;
    default: return {};
    }
}

std::vector<float> synthesizeChirp(std::span<const FoxTone> tones)
{
    constexpr double R = foxSampleRate;
    constexpr double twoPi = 2 * std::numbers::pi;
    size_t total = 0;
    for (const FoxTone &tone : tones)
        total += size_t(tone.duration * R) + foxGapSamples;

    std::vector<float> out;
    out.reserve(total);
    for (const FoxTone &tone : tones) {
        const int n = int(tone.duration * R);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            const double r = 1.0 - double(i) / n;
            // r falls from 1 towards 0, so the pitch moves fast at first and eases into its end:
            // for 560 to 760 Hz, halfway gives r = 0.5 and 560 + 200 * 0.75 = 710 Hz.
            const double f = tone.startHz + (tone.endHz - tone.startHz) * (1 - r * r);
            const double v = 1 + 0.04 * tone.vibrato * std::sin(twoPi * 6 * i / R);
            // The phase is summed sample by sample because the frequency keeps changing; computing
            // it from i and f alone would bend the pitch.
            phase += twoPi * f * v / R;
            // The weights add up to 1.47, so dividing by 1.5 keeps h within -1..1.
            const double h = (std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase)) / 1.5;
            // 352.8 samples are 8 ms at 44100 Hz, a fixed number that does not follow
            // foxSampleRate. The fades at both ends avoid clicks.
            const double attack = std::min(i / 352.8, 1.0);
            const double release = std::min(double(n - i) / foxGapSamples, 1.0);
            out.push_back(tone.gain * float(release * attack * h) * 0.22f);
        }
        out.insert(out.end(), foxGapSamples, 0.0f);
    }
    return out;
}

QtFoxVoiceOutput::QtFoxVoiceOutput(platform::ModuleLoader modules, QObject *parent)
    : QObject(parent)
    , m_modules(std::move(modules))
{
}

// The sink is a child: it stops as it goes with this object.
QtFoxVoiceOutput::~QtFoxVoiceOutput() = default;

bool QtFoxVoiceOutput::prepare()
{
    if (m_sink)
        return true;
    if (!m_triedModule) {
        // Set before loading, so a failed load is neither repeated nor logged again.
        m_triedModule = true;
        QString error;
        m_media = platform::loadMediaModule(m_modules, &error);
        if (!m_media)
            qCWarning(lcFoxVoice).noquote() << "The fox stays silent:" << error;
    }
    if (!m_media)
        return false;
    // No device: the chirp is silent; the next one looks again.
    m_sink = m_media->openAudioOutput(foxSampleRate, this);
    return m_sink != nullptr;
}

void QtFoxVoiceOutput::play(const std::vector<float> &samples)
{
    if (m_sink)
        m_media->playAudio(m_sink, samples.data(), qsizetype(samples.size()));
}

FoxVoice::FoxVoice(std::unique_ptr<FoxVoiceOutput> output, SoundsEnabled soundsEnabled)
    : m_output(std::move(output)), m_soundsEnabled(std::move(soundsEnabled))
{
}

FoxVoice::SoundsEnabled FoxVoice::storedSetting(const Defaults &defaults)
{
    // Holds a reference: the defaults must outlive the returned function.
    return [&defaults] { return AppSettings::storedFoxSounds(defaults); };
}

bool FoxVoice::foxSoundsEnabled() const
{
    // An empty function counts as on.
    return !m_soundsEnabled || m_soundsEnabled();
}

void FoxVoice::playChirp(FoxMood mood)
{
    if (!foxSoundsEnabled())
        return;
    const auto tones = foxChirpTones(mood);
    if (tones.empty() || !m_output)
        return;
    if (!m_output->prepare())
        return;
    auto it = m_buffers.find(mood);
    if (it == m_buffers.end())
        it = m_buffers.insert(mood, synthesizeChirp(tones));
    m_output->play(*it);
}

} // namespace vesk::ui
