#pragma once

#include "BackendFixture.h"

#include "core/net/APIClient.h"
#include "core/time/Clock.h"
#include "games/ui/GameView.h"
#include "platform/Feedback.h"
#include "platform/Speech.h"
#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <optional>

// What the games tests start from: virtual time, the fake back end with a word list, a client
// and a store for it, a fox that records its moods, a recording answer cue and speaker, and a
// seeded random generator. Torn down in order, so nothing outlives its clock.
namespace vesk::test {

struct SpokenText
{
    QString text;
    std::optional<QString> language;
    float rate;
    bool operator==(const SpokenText &) const = default;
};

class RecordingSpeaker final : public platform::Speaker
{
public:
    void speak(const QString &text, const std::optional<QString> &language, float rate) override
    {
        if (!text.isEmpty())
            spoken.append({text, language, rate});
    }
    bool canSpeak() const override { return heard; }
    // As an engine that finds no sound output a moment after it was asked to speak.
    void reportNoSound()
    {
        heard = false;
        reportUnheard();
    }
    QList<SpokenText> spoken;
    bool heard = true; // false: as a speaker with no sound output
};

// A word of the back end's list (snake_case keys).
inline QJsonObject gameWord(const QString &id, const QString &word, const QString &translation,
                            const QString &status = QStringLiteral("new"), const QString &example = {})
{
    QJsonObject w{{"id", id},           {"word", word},       {"translation", translation}, {"status", status},
                  {"progress", 0},      {"language", "en"},   {"translated_to", "ru"}};
    if (!example.isEmpty())
        w["example"] = example;
    return w;
}

// n plain words "w0"… with distinct words and translations.
inline QJsonArray gameWords(int n)
{
    static const char *const words[] = {"house", "apple", "river", "cloud", "green", "paper",
                                        "stone", "light", "bread", "chair", "smile", "train"};
    static const char *const translations[] = {"дом",    "яблоко", "река", "облако", "зелёный", "бумага",
                                               "камень", "свет",   "хлеб", "стул",   "улыбка",  "поезд"};
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(gameWord(QStringLiteral("w%1").arg(i), QString::fromUtf8(words[i % 12]),
                          QString::fromUtf8(translations[i % 12])));
    return a;
}

// n words "house" / "дом" (ids "e0"…), each with the example sentence `example`.
inline QJsonArray withExamples(int n, const QString &example)
{
    QJsonArray a;
    for (int i = 0; i < n; ++i)
        a.append(gameWord(QStringLiteral("e%1").arg(i), QStringLiteral("house"), QString::fromUtf8("дом"),
                          QStringLiteral("new"), example));
    return a;
}

struct GameFixture : BackendFixture
{
    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<words::WordsStore> store;
    std::unique_ptr<words::PracticeReporter> practice;
    QList<vesk::FoxMood> chirps;
    std::unique_ptr<vesk::ui::FoxReaction> fox;
    platform::RecordingFeedback feedback;
    RecordingSpeaker speaker;
    QRandomGenerator random{42};

    // A bed a failed check left standing still comes down in order.
    ~GameFixture() { tearDown(); }

    bool setUp(const QJsonArray &words = gameWords(6))
    {
        feedback.clear();
        speaker.spoken.clear();
        chirps.clear();
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        if (!startBackend())
            return false;
        fake->on("GET", "/words", Response::data(words));
        store = std::make_unique<words::WordsStore>(*client);
        practice = std::make_unique<words::PracticeReporter>(*client, *store);
        fox = std::make_unique<vesk::ui::FoxReaction>([this](vesk::FoxMood mood) { chirps << mood; });
        return true;
    }

    games::ui::GameContext context()
    {
        games::ui::GameContext c;
        c.store = store.get();
        c.fox = fox.get();
        c.feedback = &feedback;
        c.speaker = &speaker;
        c.practice = practice.get();
        c.random = &random;
        return c;
    }

    // Lets time pass on the virtual clock, with the event loop turning between steps.
    void advance(Millis by)
    {
        const Millis step = 50ms;
        for (Millis done{0}; done < by; done += step) {
            clock->advance(std::min(step, by - done));
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }

    // Waits (in real time) until the back end has seen `n` requests to a method and path.
    bool waitFor(const QByteArray &method, const QString &path, int n = 1)
    {
        return QTest::qWaitFor([&] { return fake->count(method, path) >= n; }, 30000);
    }

    void tearDown()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fox.reset();
        practice.reset();
        store.reset();
        stopBackend();
        scoped.reset();
        clock.reset();
    }
};

} // namespace vesk::test
