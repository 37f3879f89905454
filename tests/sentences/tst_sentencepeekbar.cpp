/*
 * Puts a sentence bar on screen and follows its translation from the cache or the fake back end to
 * the label, along with its buttons and its layout. Two kinds of time run side by side: the
 * virtual clock, moved by hand, releases the request, while the answer comes through the event
 * loop and is waited for with settled() or the QTRY macros. A test therefore seeds the cache or
 * the fake first, shows the bar, moves the clock and then waits. init() and cleanup() surround
 * each test, since the clock and the back end must outlive whatever the bar has started.
 */
#include "support/TestServices.h"
#include "BackendFixture.h"
#include "SentenceFixture.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "core/time/Clock.h"
#include "sentences/SentenceCaches.h"
#include "sentences/ui/SentencePeekBar.h"
#include "ui/CopyButton.h"
#include "ui/GlassButton.h"
#include "ui/WordProgressRing.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::sentences;
using namespace vesk::sentences::ui;
using namespace vesk::test;

// The reader's sentence bar on screen, with time in the test's hands: when it asks the back end
// for a translation (never for a sentence the learner only passed over), what it caches and
// shows, and what its buttons do.
class TstSentencePeekBar : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    // Built on *clock, so it has to go before the clock does. cleanup() does so, and the order of
    // the members gives the same result on destruction.
    std::unique_ptr<ScopedClock> scoped;
    RecordingSentenceSpeaker speaker;

    // A new handle on each call, but over the same testDefaults() store: what a test puts in is
    // there for the bar, and what the bar caches can be read back here.
    static SentenceCaches caches() { return SentenceCaches(testDefaults()); }

    static PeekTarget peek(const QString &sentence, std::optional<QString> word = std::nullopt)
    {
        PeekTarget target;
        target.sentence = sentenceTarget(sentence);
        target.word = std::move(word);
        return target;
    }

    // The bar is shown before it is returned, so a cached translation has been announced by the
    // time a caller can attach a spy. A test that counts that first signal has to build the bar
    // itself.
    std::unique_ptr<SentencePeekBar> shownBar(const PeekTarget &target)
    {
        auto bar = std::make_unique<SentencePeekBar>(target, *client, caches(), speaker);
        bar->resize(420, 520);
        bar->show();
        return bar;
    }

    // Lets the program deal with what came before one more answered call, without moving the
    // virtual clock.
    bool settled() { return roundTrip(*fake, *client); }

    void answerTranslations(const QString &answer)
    {
        fake->on("POST", "/reader/ask", Response::data(QJsonObject{{"answer", answer}}));
    }

private Q_SLOTS:
    void init()
    {
        // The store outlives a test. A translation left in it would be shown at once, and the
        // tests that wait for a request would see none.
        test::testDefaults().remove(QStringLiteral("vesk.sentence-translations-v2"));
        QVERIFY(startBackend());
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        // Qt Test runs all the tests on one object, so the speaker would otherwise keep what an
        // earlier test made it say.
        speaker = {};
    }
    void cleanup()
    {
        // Copy buttons and late fetches may still sleep: let them end before the clock goes.
        while (clock->advanceToNext())
            ;
        // Undone in the reverse order of init(). The back end stops last, so whatever the loop
        // above woke still finds it running.
        scoped.reset();
        clock.reset();
        stopBackend();
    }

    void aCachedTranslationShowsAtOnce()
    {
        // The translation is the first argument, the sentence it belongs to the second.
        caches().storeTranslation(QStringLiteral("Она ушла."), QStringLiteral("She left."));
        auto bar = std::make_unique<SentencePeekBar>(peek(QStringLiteral("She left.")), *client, caches(), speaker);
        QSignalSpy translated(bar.get(), &SentencePeekBar::translated);
        bar->show();
        QCOMPARE(bar->translationState(), SentencePeekBar::Translation::Ready);
        QCOMPARE(bar->translation(), QStringLiteral("Она ушла."));
        QCOMPARE(translated.size(), 1);
        // A cache hit doesn't start the wait before a request, so nothing sleeps on the clock.
        QCOMPARE(clock->sleepers(), 0);
        QVERIFY(settled());
        QCOMPARE(fake->requests().size(), 0);
        // Shown again, it does not fetch (or announce) again.
        bar->hide();
        bar->show();
        QCOMPARE(translated.size(), 1);
    }

    void theRequestLeavesAfterTheWait()
    {
        answerTranslations(QStringLiteral("Он вернулся."));
        auto bar = shownBar(peek(QStringLiteral("He came back.")));
        // Attached after the bar is shown, yet in time: nothing can be announced before the clock
        // has moved.
        QSignalSpy translated(bar.get(), &SentencePeekBar::translated);
        QCOMPARE(bar->translationState(), SentencePeekBar::Translation::Loading);
        QCOMPARE(clock->requestedSleeps(), QList<Millis>{Millis(250)});
        // Both sides of the limit: at 249 ms nothing may have left, and 1 ms later the request
        // goes. settled() comes before the count so that a request sent too early has time to
        // arrive and be seen.
        clock->advance(Millis(249));
        QVERIFY(settled());
        QCOMPARE(fake->requests().size(), 0);
        clock->advance(Millis(1));
        QTRY_COMPARE(bar->translationState(), SentencePeekBar::Translation::Ready);
        QCOMPARE(bar->translation(), QStringLiteral("Он вернулся."));
        QCOMPARE(translated.size(), 1);
        // The whole body is compared, so an extra field fails as well: the target's pageId "p1"
        // must not be sent.
        QCOMPARE(fake->requests("POST", "/reader/ask").first().json(),
                 (QJsonObject{{"sentence", "He came back."},
                              {"paragraph", "He came back. The rest of the paragraph."},
                              {"mode", "translate"}}));
        QCOMPARE(caches().cachedTranslation(QStringLiteral("He came back.")), QStringLiteral("Он вернулся."));
    }

    void aSentencePassedOverSendsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("closed") << "closed";
        QTest::addRow("hidden") << "hidden";
        QTest::addRow("moved on") << "moved";
    }
    void aSentencePassedOverSendsNothing()
    {
        QFETCH(QString, how);
        answerTranslations(QStringLiteral("Перевод."));
        auto bar = shownBar(peek(QStringLiteral("First one.")));
        // The first sentence has waited 200 of its 250 ms here. After the next 200 its request
        // would have left if it had not been dropped, while a second sentence, set in between, has
        // waited just 200.
        clock->advance(Millis(200));
        if (how == "closed")
            bar.reset();
        else if (how == "hidden")
            bar->hide();
        else
            bar->setTarget(peek(QStringLiteral("Second one.")));
        clock->advance(Millis(200));
        QVERIFY(settled());
        QCOMPARE(fake->requests().size(), 0);
        // In the "closed" row the bar no longer exists, so nothing below may touch it.
        if (how != "moved")
            return;
        // The new sentence waits its own full delay.
        clock->advance(Millis(50));
        QVERIFY(fake->waitForRequests(1));
        QCOMPARE(fake->requests().first().json().value("sentence").toString(), QStringLiteral("Second one."));
        QTRY_COMPARE(bar->translationState(), SentencePeekBar::Translation::Ready);
    }

    void aTranslationArrivingAfterTheCloseIsOnlyCached()
    {
        // The delay leaves time to hide the bar after the request has arrived and before the
        // answer does.
        fake->on("POST", "/reader/ask", Response::data(QJsonObject{{"answer", "Поздно."}}).withDelay(Millis(150)));
        auto bar = shownBar(peek(QStringLiteral("Late one.")));
        QSignalSpy translated(bar.get(), &SentencePeekBar::translated);
        clock->advance(Millis(250));
        // Hidden any earlier, the bar would send nothing, as the test above shows, and there would
        // be no late answer.
        QVERIFY(fake->waitForRequests(1));
        bar->hide();
        // The cache is where a late answer shows up, so its arrival is awaited there. Then
        // settled() gives a wrong signal the time to come out.
        QTRY_COMPARE(caches().cachedTranslation(QStringLiteral("Late one.")), QStringLiteral("Поздно."));
        QVERIFY(settled());
        QCOMPARE(translated.size(), 0);
        QCOMPARE(bar->translationState(), SentencePeekBar::Translation::Loading);
        // The next bar for the sentence shows it from the cache at once.
        auto next = shownBar(peek(QStringLiteral("Late one.")));
        QCOMPARE(next->translation(), QStringLiteral("Поздно."));
        QCOMPARE(fake->requests().size(), 1);
    }

    void failures_data()
    {
        QTest::addColumn<Response>("ask");
        // When the first route fails, the second is tried: 2 requests. A blank answer is a failure
        // too, but one that isn't tried again elsewhere: 1 request.
        QTest::addColumn<int>("requests");
        QTest::addRow("both calls fail") << Response::error(500, "x") << 2;
        QTest::addRow("blank answer") << Response::data(QJsonObject{{"answer", "  \n"}}) << 1;
    }
    void failures()
    {
        QFETCH(Response, ask);
        QFETCH(int, requests);
        fake->on("POST", "/reader/ask", ask);
        fake->on("POST", "/reader/translate-sentence", Response::error(503, "down"));
        auto bar = shownBar(peek(QStringLiteral("Broken.")));
        QSignalSpy translated(bar.get(), &SentencePeekBar::translated);
        clock->advance(Millis(250));
        QTRY_COMPARE(bar->translationState(), SentencePeekBar::Translation::Failed);
        QCOMPARE(fake->requests().size(), requests);
        QCOMPARE(translated.size(), 0);
        // A failure leaves the cache empty, so a later bar for this sentence asks again.
        QCOMPARE(caches().cachedTranslation(QStringLiteral("Broken.")), std::nullopt);
        QVERIFY(!bar->translationScroll()->isVisible());
    }

    void theWordButtonAndTheCopy()
    {
        caches().storeTranslation(QStringLiteral("Кот спал."), QStringLiteral("The cat slept."));
        auto bar = shownBar(peek(QStringLiteral("The cat slept.")));
        // Attached after the cached translation was announced, so the count of 0 below covers just
        // the changes of word.
        QSignalSpy translated(bar.get(), &SentencePeekBar::translated);
        QVERIFY(!bar->wordButton());
        QTest::mouseClick(bar->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("The cat slept."));

        // A word picked: its button, and the copy takes the word. The translation stays.
        bar->setTarget(peek(QStringLiteral("The cat slept."), QStringLiteral("slept")));
        QVERIFY(bar->wordButton());
        QCOMPARE(bar->wordButton()->text(), QStringLiteral("slept"));
        QTest::mouseClick(bar->copyButton(), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("slept"));
        bar->setTarget(peek(QStringLiteral("The cat slept."), QStringLiteral("cat")));
        QCOMPARE(bar->wordButton()->text(), QStringLiteral("cat"));
        QCOMPARE(bar->translationState(), SentencePeekBar::Translation::Ready);
        QCOMPARE(translated.size(), 0);
        // Counted by length, because the copy buttons sleep on the same clock. No wait of 250 ms
        // means that a change of word didn't start a new fetch.
        QCOMPARE(clock->requestedSleeps().count(Millis(250)), 0);

        QSignalSpy asked(bar.get(), &SentencePeekBar::askRequested);
        QSignalSpy word(bar.get(), &SentencePeekBar::wordRequested);
        QSignalSpy closed(bar.get(), &SentencePeekBar::closeRequested);
        QTest::mouseClick(bar->askButton(), Qt::LeftButton);
        QTest::mouseClick(bar->wordButton(), Qt::LeftButton);
        QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        QCOMPARE(asked.size() + word.size() + closed.size(), 3);
        QTest::mouseClick(bar->listenButton(), Qt::LeftButton);
        // "cat" is the picked word at this point, but the whole sentence is read out.
        QCOMPARE(speaker.spoken, (QList<QPair<QString, QString>>{{"The cat slept.", "en"}}));
    }

    void aLongTranslationScrollsWithinItsLimit_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("scrolls");
        QTest::addRow("short") << 1 << false;
        QTest::addRow("long") << 60 << true;
    }
    void aLongTranslationScrollsWithinItsLimit()
    {
        QFETCH(int, repeat);
        QFETCH(bool, scrolls);
        // The phrase has 23 characters: once, it stays under the height limit; 60 times, 1380
        // characters, it goes past it.
        caches().storeTranslation(QStringLiteral("Очень длинный перевод. ").repeated(repeat), QStringLiteral("Long."));
        auto bar = shownBar(peek(QStringLiteral("Long.")));
        // Lets the posted layout events run, since the heights below mean nothing before that.
        QCoreApplication::processEvents();
        QScrollArea *area = bar->translationScroll();
        QVERIFY(area->isVisible());
        QVERIFY(area->height() <= SentencePeekBar::kMaxTranslationHeight);
        // Compared both ways: the long text has to reach the limit exactly, and the short one has
        // to stay below it.
        QCOMPARE(area->height() == SentencePeekBar::kMaxTranslationHeight, scrolls);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        QVERIFY(area->height() > 0);
    }

    // In the reader's panel of a window at its smallest, in Russian: everything fits in the bar,
    // the translation takes the room left (two lines at least) and scrolls to its end, and the
    // ask button shows its whole text.
    void aShortNarrowBarKeepsEverythingReadable_data()
    {
        QTest::addColumn<int>("repeat");
        QTest::addRow("within the limit") << 4;
        QTest::addRow("past the limit") << 60;
    }
    void aShortNarrowBarKeepsEverythingReadable()
    {
        QFETCH(int, repeat);
        Localization::shared().setCurrentLang(AppLang::ru);
        // The language is shared by the whole program. The guard sets it back even when a failed
        // check leaves the test early.
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        caches().storeTranslation(QStringLiteral("Очень длинный перевод. ").repeated(repeat), QStringLiteral("Long."));
        auto bar = std::make_unique<SentencePeekBar>(peek(QStringLiteral("Long.")), *client, caches(), speaker);
        bar->resize(298, 356);
        bar->show();
        QCoreApplication::processEvents();
        // Positions are taken in the bar's own coordinates, as the widgets compared need not have
        // the same parent.
        const auto top = [&bar](const QWidget *w) { return w->mapTo(bar.get(), QPoint()).y(); };
        QScrollArea *area = bar->translationScroll();
        QVERIFY(area->isVisible());
        QVERIFY(top(bar->listenButton()) + bar->listenButton()->height() <= bar->height());
        QVERIFY(top(area) + area->height() <= top(bar->askButton()));
        QVERIFY(area->height() >= 2 * area->widget()->fontMetrics().lineSpacing());
        // The part of the text that doesn't fit. With 300 px of text in a view of 100 px it is
        // 200, and the scroll bar must go exactly that far for the last line to be reached.
        const int hidden = area->widget()->height() - area->viewport()->height();
        QVERIFY(hidden > 0);
        QVERIFY(area->verticalScrollBar()->isVisible());
        QCOMPARE(area->verticalScrollBar()->maximum(), hidden);
        auto *ask = qobject_cast<vesk::ui::GlassButton *>(bar->askButton());
        QVERIFY(ask);
        QVERIFY2(!ask->cutsText(), qPrintable(QStringLiteral("%1x%2 (hfw %3) for \"%4\"").arg(ask->width()).arg(ask->height()).arg(ask->heightForWidth(ask->width())).arg(ask->text())));
    }
};

// Widgets and the clipboard need a full QApplication.
QTEST_MAIN(TstSentencePeekBar)
#include "tst_sentencepeekbar.moc"
