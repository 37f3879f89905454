/*
 * Checks which calls a speaker makes on its speech engine, and in what order, without making a
 * sound. A recording engine writes each call as a short text into a list owned by the test, so a
 * whole sequence can be compared at once. The same engine can be made to fail on demand, to see
 * whom the speaker tells. Voice codes are checked on their own, as they need no engine.
 */
#include "support/TestServices.h"
#include "platform/Speech.h"

#include <QTest>

using namespace vesk::platform;

namespace {

// Records what the speaker asks of the synthesiser.
class RecordingEngine final : public SpeechEngine
{
public:
    // The log is borrowed, not owned: it must outlive the engine, so the tests declare it before
    // the speaker.
    explicit RecordingEngine(QStringList *log, QList<QLocale> locales) : m_log(log), m_locales(std::move(locales)) {}
    void stop() override { m_log->append(QStringLiteral("stop")); }
    QList<QLocale> locales() const override { return m_locales; }
    void useLocale(const std::optional<QLocale> &locale) override
    {
        // QLocale names use an underscore, so British English is logged as "voice:en_GB"; no
        // locale gives "voice:default".
        m_log->append(QStringLiteral("voice:") + (locale ? locale.value().name() : QStringLiteral("default")));
    }
    // QString::number keeps six significant digits, so a rate that passed through a float still
    // reads "-0.1" and not a longer fraction.
    void setRate(double rate) override { m_log->append(QStringLiteral("rate:") + QString::number(rate)); }
    void say(const QString &text) override { m_log->append(QStringLiteral("say:") + text); }
    bool failed() const override { return broken; }
    void onFailure(std::function<void()> handler) override { m_failure = std::move(handler); }
    // As an engine with no sound output is, a moment after it was asked to speak.
    void fail()
    {
        // Set before the handler runs, so a handler that asks failed() already gets true.
        broken = true;
        // Calling an empty std::function throws, so an engine nobody listens to only changes its
        // state.
        if (m_failure)
            m_failure();
    }
    bool broken = false;

private:
    QStringList *m_log;
    QList<QLocale> m_locales;
    std::function<void()> m_failure;
};

} // namespace

class TstSpeech : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void voiceCodes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("voice");
        QTest::addRow("english") << "en" << "en-US";
        QTest::addRow("capitals") << "EN" << "en-US";
        QTest::addRow("portuguese") << "pt" << "pt-BR";
        QTest::addRow("region kept") << "en-GB" << "en-GB";
        QTest::addRow("outside the table") << "ko" << "ko";
        // Case is ignored when looking up, as "EN" gives "en-US", but a code that is not found
        // comes back exactly as given, capitals included.
        QTest::addRow("outside, own case") << "KO" << "KO";
    }
    void voiceCodes()
    {
        QFETCH(QString, language);
        QFETCH(QString, voice);
        QCOMPARE(Speaker::voiceCode(language), voice);
    }

    void everySpeakStopsFirstAndPicksTheVoice_data()
    {
        QTest::addColumn<QString>("language"); // "-" for none
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("engineRate");
        QTest::addRow("english word") << "en" << Speaker::defaultRate << "en_US" << "0";
        // The en_US voice comes first in the installed list, so this row shows that a matching
        // region wins over the first voice of the language.
        QTest::addRow("british english") << "en-GB" << Speaker::defaultRate << "en_GB" << "0";
        QTest::addRow("russian, training rate") << "ru" << Speaker::trainingRate << "ru_RU" << "-0.1";
        // The code names no region, so the voice is found by language alone.
        QTest::addRow("korean, another region") << "ko" << Speaker::defaultRate << "ko_KR" << "0";
        QTest::addRow("no such voice: default") << "sw" << Speaker::defaultRate << "default" << "0";
        QTest::addRow("no language: default") << "-" << Speaker::defaultRate << "default" << "0";
    }
    void everySpeakStopsFirstAndPicksTheVoice()
    {
        QFETCH(QString, language);
        QFETCH(float, rate);
        QFETCH(QString, voice);
        QFETCH(QString, engineRate);
        QStringList log;
        const QList<QLocale> installed = {QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("en_GB")),
                                          QLocale(QStringLiteral("ru_RU")), QLocale(QStringLiteral("ko_KR"))};
        QtSpeaker speaker(std::make_unique<RecordingEngine>(&log, installed));
        // The column holds a plain QString, so "-" marks the case where no language is passed at
        // all.
        const std::optional<QString> lang = language == QLatin1String("-") ? std::nullopt : std::optional<QString>(language);
        speaker.speak(QStringLiteral("first"), lang, rate);
        // Same language and rate as before, yet the full sequence must be repeated: the speaker
        // may not skip a step because nothing changed. The first row expects stop, voice:en_US,
        // rate:0, say:first, then the same three and say:second.
        speaker.speak(QStringLiteral("second"), lang, rate);
        const QStringList one = {QStringLiteral("stop"), QStringLiteral("voice:") + voice, QStringLiteral("rate:") + engineRate};
        QCOMPARE(log, one + QStringList{QStringLiteral("say:first")} + one + QStringList{QStringLiteral("say:second")});
    }

    void anEmptyTextSpeaksNothing()
    {
        QStringList log;
        QtSpeaker speaker(std::make_unique<RecordingEngine>(&log, QList<QLocale>{}));
        speaker.speak(QString(), QStringLiteral("en"), Speaker::defaultRate);
        // Not even a stop is logged, so the text has to be checked before anything is asked of the
        // engine.
        QVERIFY(log.isEmpty()); // speech in progress goes on
    }

    // An engine that found no sound output makes the speaker say it can't be heard, and tells the
    // screens still open that asked to know.
    void aFailedEngineCannotBeHeard()
    {
        QStringList log;
        auto engine = std::make_unique<RecordingEngine>(&log, QList<QLocale>{});
        // Taken before the move, since the speaker owns the engine afterwards; the pointer is good
        // for as long as the speaker lives.
        RecordingEngine *shown = engine.get();
        QtSpeaker speaker(std::move(engine));
        // The engine has no voices at all, so being heard depends on its failure state and not on
        // the voice list.
        QVERIFY(speaker.canSpeak());
        int toldScreen = 0;
        int toldClosedScreen = 0;
        QObject screen;
        // Held by pointer so that it can be destroyed before the engine fails, as a closed screen
        // would be.
        auto closed = std::make_unique<QObject>();
        speaker.whenUnheard(&screen, [&] { ++toldScreen; });
        speaker.whenUnheard(closed.get(), [&] { ++toldClosedScreen; });
        // The callback is tied to this object's life and must go with it, which is why its counter
        // stays at 0 below.
        closed.reset();
        speaker.speak(QStringLiteral("word"), QStringLiteral("en"), Speaker::defaultRate);
        QCOMPARE(toldScreen, 0);
        shown->fail();
        QVERIFY(!speaker.canSpeak());
        QCOMPARE(toldScreen, 1); // told as the engine finds out, not at the next speak
        QCOMPARE(toldClosedScreen, 0);
        QVERIFY(!SilentSpeaker().canSpeak());
    }
};

QTEST_MAIN(TstSpeech)
#include "tst_speech.moc"
