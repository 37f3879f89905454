/*
 * Checks the fox's chirps from the synthesised samples to the audio output. A chirp request passes
 * several gates in order: the mood must have tones, the sound setting must be on and the output
 * must be ready; only then are the samples rendered, cached and played. Most of the voice tests
 * put a recording output at the end of that path, so they can count starts and plays without a
 * device. The last ones use the real output and the media module, and accept a machine with or
 * without audio.
 */
#include "core/settings/Defaults.h"
#include "platform/MediaModule.h"
#include "support/TestModules.h"
#include "ui/fox/FoxVoice.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QTest>

#include <cmath>

using namespace vesk;
using namespace vesk::ui;

Q_DECLARE_METATYPE(vesk::FoxMood)

namespace {
// Records what would be played; can refuse to start, like a machine without a device.
struct RecordingOutput final : FoxVoiceOutput
{
    bool available = true;
    int prepares = 0;
    // Keeps addresses, not copies, so a test can tell a replayed buffer from an equal one rendered
    // again. They are valid only as long as the voice that owns the buffers.
    QList<const std::vector<float> *> played;
    bool prepare() override
    {
        ++prepares;
        return available;
    }
    void play(const std::vector<float> &samples) override { played << &samples; }
};
} // namespace

class TstFoxVoice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chirpLengths_data()
    {
        QTest::addColumn<FoxMood>("mood");
        // The totals include the silent gap after each tone, the last one too.
        QTest::addColumn<int>("samples");
        QTest::addRow("wave") << FoxMood::Wave << 12348;
        QTest::addRow("happy") << FoxMood::Happy << 18963;
        QTest::addRow("sad") << FoxMood::Sad << 35280;
        QTest::addRow("thinking") << FoxMood::Thinking << 25578;
    }
    void chirpLengths()
    {
        QFETCH(FoxMood, mood);
        QFETCH(int, samples);
        const auto tones = foxChirpTones(mood);
        const std::vector<float> chirp = synthesizeChirp(tones);
        // Comes before the loop because the loop indexes by the tones' own lengths; a shorter
        // buffer ends the test here instead of being read past its end.
        QCOMPARE(int(chirp.size()), samples);

        // Every tone starts from silence and is followed by 30 ms of it; nothing clips.
        size_t at = 0;
        for (const FoxTone &tone : tones) {
            // The cut to whole samples has to match the synthesis exactly, since one sample of
            // difference would shift the start of each later tone.
            const size_t n = size_t(tone.duration * foxSampleRate);
            QCOMPARE(chirp[at], 0.0f);
            // Two neighbouring samples are tried because a wave may cross zero at exactly one of
            // them.
            QVERIFY(std::abs(chirp[at + n / 2]) > 0.0f || std::abs(chirp[at + n / 2 + 1]) > 0.0f);
            for (size_t i = at + n; i < at + n + foxGapSamples; ++i)
                QCOMPARE(chirp[i], 0.0f);
            at += n + foxGapSamples;
        }
        float peak = 0;
        for (float s : chirp)
            peak = std::max(peak, std::abs(s));
        // The lower bound catches a chirp that is formally right but hardly audible.
        QVERIFY(peak > 0.1f);
        QVERIFY(peak <= 0.22f);
    }

    void moodsWithoutChirp()
    {
        for (FoxMood mood : {FoxMood::Idle, FoxMood::Talking, FoxMood::Searching, FoxMood::Typing})
            QVERIFY(foxChirpTones(mood).empty());
        QVERIFY(synthesizeChirp({}).empty());
    }

    void renderedOnceAndReplayed()
    {
        auto output = std::make_unique<RecordingOutput>();
        // The voice takes ownership of the output, so the test keeps a plain pointer to look
        // inside. It may be used only while the voice lives.
        RecordingOutput *out = output.get();
        FoxVoice voice(std::move(output), [] { return true; });
        voice.playChirp(FoxMood::Happy);
        voice.playChirp(FoxMood::Happy);
        QCOMPARE(out->played.size(), 2);
        QCOMPARE(out->played.at(0), out->played.at(1)); // the same cached buffer
        QCOMPARE(voice.cachedChirps(), 1);
        QCOMPARE(int(out->played.at(0)->size()), 18963);
    }

    void silentMoodTouchesNothing()
    {
        auto output = std::make_unique<RecordingOutput>();
        RecordingOutput *out = output.get();
        FoxVoice voice(std::move(output), [] { return true; });
        voice.playChirp(FoxMood::Talking);
        // A mood without tones is turned away before the output is asked to start, even with
        // sounds on.
        QCOMPARE(out->prepares, 0);
        QCOMPARE(voice.cachedChirps(), 0);
    }

    void settingReadOnEveryChirp()
    {
        auto output = std::make_unique<RecordingOutput>();
        RecordingOutput *out = output.get();
        bool enabled = false;
        // The setting is captured by reference, so the change further down reaches the voice
        // without making a new one.
        FoxVoice voice(std::move(output), [&enabled] { return enabled; });
        for (FoxMood mood : allFoxMoods)
            voice.playChirp(mood);
        QCOMPARE(out->prepares, 0); // sounds off: the output is never started
        QCOMPARE(out->played.size(), 0);
        enabled = true;
        voice.playChirp(FoxMood::Sad);
        QCOMPARE(out->played.size(), 1);
    }

    void storedSettingDecides()
    {
        QTemporaryDir dir;
        // Declared before the voice, so it outlives the setting reader that the voice holds.
        vesk::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
        auto output = std::make_unique<RecordingOutput>();
        RecordingOutput *out = output.get();
        FoxVoice voice(std::move(output), FoxVoice::storedSetting(defaults));
        QVERIFY(voice.foxSoundsEnabled()); // absent counts as on
        // The value is changed after the voice was made, which shows that the store is read at
        // each chirp and not once at construction.
        defaults.set(QStringLiteral("fox_sounds"), false);
        voice.playChirp(FoxMood::Happy);
        QCOMPARE(out->prepares, 0);
        defaults.set(QStringLiteral("fox_sounds"), QStringLiteral("off")); // not a Boolean: on
        voice.playChirp(FoxMood::Happy);
        QCOMPARE(out->played.size(), 1);
    }

    void noDeviceIsSilent()
    {
        auto output = std::make_unique<RecordingOutput>();
        RecordingOutput *out = output.get();
        out->available = false;
        FoxVoice voice(std::move(output), [] { return true; });
        voice.playChirp(FoxMood::Wave);
        voice.playChirp(FoxMood::Wave);
        // A failed start is not remembered, so a device that turns up later can still be used.
        // Nothing is cached because rendering comes only after a successful start.
        QCOMPARE(out->prepares, 2); // tried again on the next chirp
        QCOMPARE(out->played.size(), 0);
        QCOMPARE(voice.cachedChirps(), 0);
    }

    void realOutputWithSoundsOffMakesNoSink()
    {
        auto output = std::make_unique<QtFoxVoiceOutput>(vesk::test::builtModules());
        QtFoxVoiceOutput *out = output.get();
        FoxVoice voice(std::move(output), [] { return false; });
        voice.playChirp(FoxMood::Happy);
        // The setting is checked before the output is touched, so a user with sounds off never
        // opens an audio device through a chirp.
        QVERIFY(!out->hasSink());
    }

    void realOutputPlaysWhateverTheMachineHas()
    {
        // Usually no device under test: then no sink is made and the chirps are silent; with one,
        // the sink is made once and both chirps play on it. Neither case is an error.
        auto output = std::make_unique<QtFoxVoiceOutput>(vesk::test::builtModules());
        QtFoxVoiceOutput *out = output.get();
        FoxVoice voice(std::move(output), [] { return true; });
        voice.playChirp(FoxMood::Thinking);
        voice.playChirp(FoxMood::Happy);
        // Both moods have a chirp of their own, so a working sink leaves two cache entries;
        // without one the voice stops before rendering.
        QCOMPARE(voice.cachedChirps(), out->hasSink() ? 2 : 0);
        // Preparing again is allowed and gives the same answer as before.
        QCOMPARE(out->prepare(), out->hasSink());
    }

    void theMediaModuleLoadsFromTheBuildTree()
    {
        QString error;
        // A failed load gives null and puts the reason in error, which is shown if the check
        // fails.
        const vesk::platform::MediaModule *media = vesk::platform::loadMediaModule(vesk::test::builtModules(), &error);
        QVERIFY2(media, qPrintable(error));
        QCOMPARE(media->version, vesk::platform::MediaModule::kVersion);
        // Whatever this machine has, an output is either there or null, and plays at once.
        QObject owner;
        if (QObject *output = media->openAudioOutput(foxSampleRate, &owner)) {
            // The output belongs to the object passed in, so it is destroyed with owner and must
            // not be deleted separately.
            QCOMPARE(output->parent(), &owner);
            const std::vector<float> samples = synthesizeChirp(foxChirpTones(FoxMood::Wave));
            // The length is a number of samples, not bytes. Playing twice in a row makes the
            // second call arrive without any wait for the first.
            media->playAudio(output, samples.data(), qsizetype(samples.size()));
            media->playAudio(output, samples.data(), qsizetype(samples.size()));
        }
    }

    void withoutTheModuleTheFoxIsSilent()
    {
        QTemporaryDir empty;
        QString error;
        QVERIFY(!vesk::platform::loadMediaModule(vesk::platform::ModuleLoader({empty.path()}), &error));
        // The message has to name both the file and the folder searched, so that a broken
        // installation can be traced from it.
        QVERIFY2(error.contains("vesk-media.so") && error.contains(empty.path()), qPrintable(error));

        auto output = std::make_unique<QtFoxVoiceOutput>(vesk::platform::ModuleLoader({empty.path()}));
        QtFoxVoiceOutput *out = output.get();
        // The expected message must be registered before the chirp that causes it; the test also
        // fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The fox stays silent: vesk-media.so is not in"));
        FoxVoice voice(std::move(output), [] { return true; });
        voice.playChirp(FoxMood::Happy);
        voice.playChirp(FoxMood::Wave); // looked for once: one warning
        // Unlike a missing device, a missing module is remembered, so asking again stays quiet and
        // still gives false.
        QVERIFY(!out->prepare());
        QVERIFY(!out->hasSink());
        out->play(synthesizeChirp(foxChirpTones(FoxMood::Sad))); // nothing to play on
        QCOMPARE(voice.cachedChirps(), 0);
    }
};

QTEST_MAIN(TstFoxVoice)
#include "tst_foxvoice.moc"
