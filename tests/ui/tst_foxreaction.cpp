/*
 * Checks how a short-lived mood is shown, announced and later replaced by the mood it settles to.
 * A virtual clock stands in for real time, so seconds pass in one call and the settle can be
 * tested to the millisecond. Two records are compared: the chirp callback, which also runs when
 * the mood stays the same, and the moodChanged signal, which fires only on a difference.
 */
#include "core/time/Clock.h"
#include "ui/fox/FoxReaction.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::ui;

Q_DECLARE_METATYPE(vesk::FoxMood)

class TstFoxReaction : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of the members matters. The clock must be in place before the reaction is
        // made, the chirp list must exist before the callback can write to it, and the spy needs a
        // finished reaction. Destruction runs the other way, so the reaction goes while its clock
        // is still there.
        VirtualClock clock;
        ScopedClock scoped{clock};
        QList<FoxMood> chirps;
        FoxReaction reaction{[this](FoxMood mood) { chirps << mood; }};
        QSignalSpy moods{&reaction, &FoxReaction::moodChanged};

        void advance(Millis by)
        {
            clock.advance(by);
            QCoreApplication::processEvents(); // stop requests resume their sleepers on a later turn
        }
    };

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<FoxMood>(); }

    void repeatedReactionSettlesOnceAfterTheLast()
    {
        Fixture f;
        f.reaction.react(FoxMood::Happy, FoxMood::Idle, 1.8);
        QCOMPARE(f.reaction.mood(), FoxMood::Happy);
        f.advance(1000ms);
        f.reaction.react(FoxMood::Happy, FoxMood::Idle, 1.8);
        // This passes 1.8 s, when the first call would have settled; the second call moved that to
        // 1.0 + 1.8 = 2.8 s.
        f.advance(1700ms); // 2.7 s after the first call
        QCOMPARE(f.reaction.mood(), FoxMood::Happy);
        QVERIFY(f.reaction.settlePending());
        f.advance(100ms); // 2.8 s
        QCOMPARE(f.reaction.mood(), FoxMood::Idle);
        f.advance(10s);
        QCOMPARE(f.chirps, QList<FoxMood>({FoxMood::Happy, FoxMood::Happy, FoxMood::Idle}));
        QCOMPARE(f.moods.size(), 2); // happy once, idle once
        QCOMPARE(f.moods.at(1).at(0).value<FoxMood>(), FoxMood::Idle);
        QVERIFY(!f.reaction.settlePending());
    }

    void sameMoodNotifiesNobodyButCancelsTheSettle()
    {
        Fixture f;
        f.reaction.react(FoxMood::Wave, FoxMood::Thinking, 2.4);
        f.advance(1s);
        // This replaces the settle due at 2.4 s by one to wave at 2.0 s. That one still chirps,
        // which makes the third chirp, but sends no signal.
        f.reaction.react(FoxMood::Wave, FoxMood::Wave, 1.0);
        f.advance(5s);
        QCOMPARE(f.reaction.mood(), FoxMood::Wave); // thinking never came
        QCOMPARE(f.moods.size(), 1);
        QCOMPARE(f.chirps, QList<FoxMood>({FoxMood::Wave, FoxMood::Wave, FoxMood::Wave}));
    }

    void idleWhileIdleChangesNothing()
    {
        Fixture f;
        f.reaction.react(FoxMood::Idle, FoxMood::Idle, 1.8);
        f.advance(2s);
        QCOMPARE(f.moods.size(), 0);
        QCOMPARE(f.reaction.mood(), FoxMood::Idle);
    }

    void waveSettlesToThinkingWithItsChirp()
    {
        Fixture f;
        f.reaction.react(FoxMood::Wave, FoxMood::Thinking, 2.4);
        QCOMPARE(f.chirps, QList<FoxMood>({FoxMood::Wave}));
        f.advance(2399ms);
        QCOMPARE(f.reaction.mood(), FoxMood::Wave);
        f.advance(1ms);
        QCOMPARE(f.reaction.mood(), FoxMood::Thinking);
        QCOMPARE(f.chirps, QList<FoxMood>({FoxMood::Wave, FoxMood::Thinking}));
    }

    void destroyedReactionNeverSettles()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        int chirps = 0;
        auto *reaction = new FoxReaction([&chirps](FoxMood) { ++chirps; });
        reaction->react(FoxMood::Sad, FoxMood::Idle, 1.0);
        // Deleted by hand while the settle is still pending; a sleeper that outlived it would
        // raise the count to 2.
        delete reaction;
        clock.advance(2s);
        QCoreApplication::processEvents();
        QCOMPARE(chirps, 1);
    }

    void hiddenNotifiesOnlyOnChange()
    {
        Fixture f;
        QSignalSpy hidden(&f.reaction, &FoxReaction::hiddenChanged);
        f.reaction.setHidden(false);
        QCOMPARE(hidden.size(), 0);
        f.reaction.setHidden(true);
        f.reaction.setHidden(true);
        QCOMPARE(hidden.size(), 1);
        QVERIFY(f.reaction.isHidden());
    }
};

QTEST_GUILESS_MAIN(TstFoxReaction)
#include "tst_foxreaction.moc"
