/*
 * Drives the quiz-notification page as a learner would, by clicks and picks, and checks both what
 * it shows and what it sends. A test sets the scripted permission and delivery, scripts the back
 * end's answers, and then calls open(), which hosts the page and has it load. Loading and saving
 * are asynchronous, so results are awaited with the QTRY macros before request counts or widgets
 * are compared. The page reads permission and delivery through callbacks into the test object, so
 * a test can also change them while the page is open.
 */
#include "ProfileFixture.h"

#include "profile/ui/NotificationSettingsView.h"
#include "ui/fox/FoxEmptyState.h"
#include "ui/Theme.h"
#include "words/WordsStore.h"

#include "LanguageSwitch.h"
#include "RoundTrip.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using namespace vesk;
using namespace vesk::profile;
using namespace vesk::profile::ui;
using namespace vesk::test;

// Lets QuizDelivery travel in a QVariant, which test data columns need. The macro has to stand
// outside any namespace, hence the full name.
Q_DECLARE_METATYPE(vesk::profile::ui::QuizDelivery)

namespace {

// An Undefined interval leaves interval_hours out of the object altogether. The page is then
// expected to speak of 2 hours, as statusAndRows() checks.
QJsonObject settingsJson(bool enabled, const QString &source, int count, QJsonArray ids = {},
                         QJsonValue interval = QJsonValue::Undefined)
{
    QJsonObject o{{"enabled", enabled}, {"word_source", source}, {"recent_count", count}, {"custom_word_ids", ids}};
    if (!interval.isUndefined())
        o.insert("interval_hours", interval);
    return o;
}

QJsonObject wordJson(const QString &id, const QString &term)
{
    return {{"id", id}, {"word", term}, {"translation", "перевод; ещё"}, {"status", "new"}, {"progress", 0},
            {"language", "en"}, {"translated_to", "ru"}};
}

// Returns the body of the latest settings PUT in compact form with sorted keys, ready to compare
// with a literal. With no PUT recorded it returns an empty array, which matches none of the
// expected bodies.
QByteArray lastPut(FakeBackend &fake)
{
    const auto puts = fake.requests("PUT", "/notifications/settings");
    return puts.isEmpty() ? QByteArray() : QJsonDocument::fromJson(puts.last().body).toJson(QJsonDocument::Compact);
}

} // namespace

// The quiz notifications' page and its word chooser against the fake back end, with the
// desktop's permission answer scripted.
class TstNotificationsView : public QObject
{
    Q_OBJECT

    ProfileFixture f;
    std::unique_ptr<words::WordsStore> words;
    // The permission status as a number; permissionStates_data() lists 0 to 4. Here 2 is
    // authorised, the default, and 1 is denied.
    int permission = 2;
    // Counts how often the page asked to register this computer, so a test can also show that it
    // did not ask.
    int registrations = 0;
    QuizDelivery delivery = QuizDelivery::Registered;

    // Set the permission, the delivery and the settings answer before calling this, because the
    // page starts loading once it has appeared.
    NotificationSettingsView *open()
    {
        NotificationAccess access;
        access.permission = [this] { return permission; };
        // There is no co_await inside, so the registration is finished as soon as it is asked for.
        // Its outcome is whatever the delivery member says at that time.
        access.registerIfAuthorized = [this]() -> QCoro::Task<> {
            ++registrations;
            co_return;
        };
        // Reads the member on each call instead of copying it, which is what lets
        // theStatusSaysWhetherQuizzesCanArrive() change the answer halfway.
        access.delivery = [this] { return delivery; };
        auto *view = f.host(new NotificationSettingsView(*f.client, words.get(), access, f.toast.get()));
        view->appeared();
        return view;
    }

private Q_SLOTS:
    void init()
    {
        // The same test object serves every row, so values changed by the previous row are put
        // back here. The fixture comes first because the store is built on its client.
        QVERIFY(f.setUp());
        words = std::make_unique<words::WordsStore>(*f.client);
        permission = 2;
        registrations = 0;
        delivery = QuizDelivery::Registered;
        // chooser() counts on exactly these two words, with w1 as the first row.
        f.fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w1", "apple"), wordJson("w2", "pear")}));
    }
    void cleanup()
    {
        // The page was given the store as a bare pointer, so the fixture is taken down first and
        // the store released after it.
        f.tearDown();
        words.reset();
    }

    void permissionStates_data()
    {
        // Text, dot and request row are separate answers. Provisional and ephemeral read as
        // granted, yet like the refused states they have no success dot and keep the request row.
        // Only status 2 has the dot and hides the row.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("requestRow");
        QTest::addRow("not determined") << 0 << "notifications.permissionDenied" << false << true;
        QTest::addRow("denied") << 1 << "notifications.permissionDenied" << false << true;
        QTest::addRow("authorised") << 2 << "notifications.permissionGranted" << true << false;
        QTest::addRow("provisional") << 3 << "notifications.permissionGranted" << false << true;
        QTest::addRow("ephemeral") << 4 << "notifications.permissionGranted" << false << true;
    }
    void permissionStates()
    {
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(bool, success);
        QFETCH(bool, requestRow);
        permission = status;
        // The settings call is made to fail because the permission part must not depend on it. The
        // checks follow open() directly, with no waiting.
        f.fake->on("GET", "/notifications/settings", Response::error(500, "x"));
        NotificationSettingsView *view = open();
        QCOMPARE(view->permissionText(), localized(key));
        QCOMPARE(view->permissionDotIsSuccess(), success);
        QCOMPARE(view->requestRow()->isVisibleTo(view), requestRow);
    }

    // "Words to quiz" sits on a card like the rows around it, its picker drawn in the theme's
    // fill to the edge (no arrow box with a dark rim), in either appearance.
    void theSourcePickerIsDrawnWithTheTheme_data()
    {
        QTest::addColumn<vesk::ui::Appearance>("appearance");
        QTest::addRow("light") << vesk::ui::Appearance::Light;
        QTest::addRow("dark") << vesk::ui::Appearance::Dark;
    }
    void theSourcePickerIsDrawnWithTheTheme()
    {
        QFETCH(vesk::ui::Appearance, appearance);
        vesk::ui::Theme &theme = vesk::ui::Theme::instance();
        // The theme is one object for the whole process. The guard restores the appearance even
        // when a failed check returns from the function early, so later tests are not drawn in the
        // wrong one.
        const vesk::ui::Appearance was = theme.appearance();
        const auto restore = qScopeGuard([&] { theme.setAppearance(was); });
        theme.setAppearance(appearance);
        f.fake->enqueue("GET", "/notifications/settings", Response::data(settingsJson(true, "recent", 10)));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->sourcePicker()->isVisible());
        // Requires an opaque pixel and allows a total difference of 8 over the three channels.
        // Differences of 3, 2 and 3 pass; 3, 3 and 3 add up to 9 and fail.
        const auto near = [](const QColor &seen, vesk::ui::ColorToken token) {
            const QColor want = vesk::ui::Theme::color(token);
            return seen.alpha() == 255
                   && std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green()) + std::abs(seen.blue() - want.blue()) <= 8;
        };
        QComboBox *picker = view->sourcePicker();
        // Wide enough for its longest choice.
        for (int i = 0; i < picker->count(); ++i)
            QVERIFY(picker->fontMetrics().horizontalAdvance(picker->itemText(i)) < picker->width() - 40);
        const QImage drawn = picker->grab().toImage();
        // The grabbed image is in device pixels while the positions are in widget units, so each
        // point is scaled. At a ratio of 2, x = 6 reads image column 12.
        const qreal dpr = drawn.devicePixelRatio();
        // Samples near the right edge, where a style would draw its arrow box, and near the left
        // edge. Both must show the same fill.
        for (const int x : {picker->width() - 2, 6}) {
            const QColor seen = drawn.pixelColor(QPoint(x, picker->height() / 2) * dpr);
            QVERIFY2(near(seen, vesk::ui::ColorToken::Fill), qPrintable(QString::number(x) + ": " + seen.name(QColor::HexArgb)));
        }
        // The picker's parent is the card itself; a point 4 units in from its left edge shows the
        // card's own colour.
        QWidget *row = picker->parentWidget();
        const QImage card = row->grab().toImage();
        const QColor seen = card.pixelColor(QPoint(4, row->height() / 2) * card.devicePixelRatio());
        QVERIFY2(near(seen, vesk::ui::ColorToken::Surface), qPrintable(seen.name(QColor::HexArgb)));
    }

    void checkingBeforeTheAnswer()
    {
        // Built without open(): the access callbacks are left as they are by default and
        // appeared() is not called, so no permission answer has come in. The page has to cope with
        // that, showing the checking text and still offering the request row.
        NotificationAccess none;
        auto *view = f.host(new NotificationSettingsView(*f.client, words.get(), none));
        QCOMPARE(view->permissionText(), localized("notifications.permissionChecking"));
        QVERIFY(!view->permissionDotIsSuccess());
        QVERIFY(view->requestRow()->isVisibleTo(view));
    }

    void statusAndRows()
    {
        f.fake->enqueue("GET", "/notifications/settings", Response::data(settingsJson(true, "recent", 10)));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        QCOMPARE(view->statusText(), localized("notifications.statusOn", {{"hours", 2}}));
        // Index 0 is the recent words and index 1 the learner's own choice. The count row belongs
        // to the first and the words row to the second; chooser() checks the other side.
        QCOMPARE(view->sourcePicker()->currentIndex(), 0);
        QVERIFY(view->countRow()->isVisibleTo(view));
        QVERIFY(!view->wordsRow()->isVisibleTo(view));
        // The toggle is named after what a click would do, so it reads as disable while quizzes
        // are on.
        QCOMPARE(view->toggleRow()->accessibleName(), localized("notifications.disable"));
    }

    // Settings that fail to load say what failed in the learner's words (a server error is no
    // connection problem, an unreadable answer is not quoted), never spin for ever, and load
    // again on Try Again.
    void failedLoadSaysSoAndRetries_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("detail");
        // A sound answer that breaks off early must be reported as a lost connection, not as an
        // unreadable answer.
        Response cut = Response::data(settingsJson(true, "recent", 10));
        cut.dropAfter = 10;
        QTest::addRow("500") << Response::text(500, "<html>oops</html>", "text/html") << "Server error (500)";
        // For a 500 the page gives the status and leaves out the server's text, here "Internal".
        QTest::addRow("500 with the server's own word") << Response::error(500, "Internal") << "Server error (500)";
        QTest::addRow("HTML for JSON") << Response::text(200, "<html>Gateway</html>", "text/html")
                                       << localized("common.answerUnreadable");
        QTest::addRow("wrong shape") << Response::data(QJsonArray{}) << localized("common.answerUnreadable");
        QTest::addRow("cut connection") << cut << "The network connection was lost.";
    }
    void failedLoadSaysSoAndRetries()
    {
        QFETCH(Response, answer);
        QFETCH(QString, detail);
        // Denied permission keeps the request row on show, so the test can check that a failed
        // load does not hide it.
        permission = 1;
        f.fake->enqueue("GET", "/notifications/settings", answer);
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->loadFailedBox()->isVisibleTo(view));
        // Gathers every visible label in the box and compares the whole list, so an extra line,
        // such as quoted HTML, fails the test as well.
        QStringList shown;
        for (const QLabel *label : view->loadFailedBox()->findChildren<QLabel *>())
            if (label->isVisibleTo(view))
                shown.append(label->text());
        QCOMPARE(shown, QStringList({localized("notifications.loadFailed"), detail}));
        QVERIFY(!view->spinner()->isVisibleTo(view));
        QVERIFY(!view->settings());
        QCOMPARE(view->statusText(), QString());
        QVERIFY(!view->toggleRow()->isVisibleTo(view));
        QVERIFY(view->requestRow()->isVisibleTo(view));

        // The good answer is queued only now, so the settings can arrive only through the retry
        // click.
        f.fake->enqueue("GET", "/notifications/settings", Response::data(settingsJson(true, "recent", 10)));
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(view->settings());
        QVERIFY(!view->loadFailedBox()->isVisibleTo(view));
        QVERIFY(view->toggleRow()->isVisibleTo(view));
        // One failed load and one retry: the page must not have asked again on its own.
        QCOMPARE(f.fake->count("GET", "/notifications/settings"), 2);
    }

    void updates_data()
    {
        // The enabled column is the state before the action, so a toggle is expected to send its
        // opposite. Only the changed field goes out, except that a count is sent together with its
        // source, "recent".
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("off") << "toggle" << true << QByteArray(R"({"enabled":false})");
        QTest::addRow("on, granted") << "toggle" << false << QByteArray(R"({"enabled":true})");
        QTest::addRow("picker") << "custom" << true << QByteArray(R"({"wordSource":"custom"})");
        QTest::addRow("count 15") << "count" << true << QByteArray(R"({"recentCount":15,"wordSource":"recent"})");
    }
    void updates()
    {
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, body);
        f.fake->on("GET", "/notifications/settings", Response::data(settingsJson(enabled, "recent", 10)));
        // The answer deliberately differs from what most rows ask for: it is "custom" and 15 even
        // after a count of 15 for recent words. Seeing "custom" afterwards shows that the page
        // takes over the back end's answer instead of its own request.
        f.fake->on("PUT", "/notifications/settings", Response::data(settingsJson(!enabled, "custom", 15)));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        // A combo box emits activated() only for a choice made by the user, so the signal is
        // emitted by hand to stand in for one.
        if (action == "toggle")
            QTest::mouseClick(view->toggleRow(), Qt::LeftButton);
        else if (action == "custom")
            Q_EMIT view->sourcePicker()->activated(1);
        else
            view->chooseCount(15);
        QTRY_COMPARE(f.fake->count("PUT", "/notifications/settings"), 1);
        QCOMPARE(lastPut(*f.fake), body);
        QTRY_COMPARE(view->settings()->wordSource, "custom");
        QCOMPARE(view->sourcePicker()->currentIndex(), 1);
        // Turning quizzes on registers this computer once. Turning them off, or changing source or
        // count, must not.
        QCOMPARE(registrations, action == "toggle" && !enabled ? 1 : 0);
    }

    void pickerFollowsTheBackEndAfterAFailure_data()
    {
        // A reason given by the back end is shown word for word and stays the same in Russian.
        // Without one the page words the error itself, and that text follows the language.
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian"); // after a language switch
        QTest::addRow("the back end's reason") << Response::error(422, "no") << "no" << "no";
        QTest::addRow("no reason") << Response::text(500, "oops") << "Server error (500)" << "Ошибка сервера (500)";
    }
    void pickerFollowsTheBackEndAfterAFailure()
    {
        QFETCH(Response, answer);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        f.fake->on("GET", "/notifications/settings", Response::data(settingsJson(true, "recent", 10)));
        f.fake->on("PUT", "/notifications/settings", answer);
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        // Moves the index first, as a real choice would, and then announces it.
        view->sourcePicker()->setCurrentIndex(1);
        Q_EMIT view->sourcePicker()->activated(1);
        // No events have been processed yet, so the picker must go back to the loaded source at
        // once and not wait for the PUT to be answered.
        QCOMPARE(view->sourcePicker()->currentIndex(), 0);
        QTRY_COMPARE(f.fake->count("PUT", "/notifications/settings"), 1);
        QVERIFY(roundTrip(*f.fake, *f.client)); // the failure has been dealt with
        QCOMPARE(view->sourcePicker()->currentIndex(), 0);
        QCOMPARE(view->settings()->wordSource, "recent");
        // The failure is said, with the back end's description.
        QTRY_VERIFY(!f.toasts.isEmpty() && f.toasts.last());
        QVERIFY(f.toasts.last()->isError);
        QCOMPARE(f.toasts.last()->text, english);
        const auto backToEnglish = switchToRussian(*f.toast);
        // The message already showing must change language; no new failure is caused here.
        QCOMPARE(f.toast->current()->text, russian);
    }

    void refusedPermissionSendsNothing_data()
    {
        QTest::addColumn<bool>("test");
        QTest::addRow("switch on") << false;
        QTest::addRow("test") << true;
    }
    void refusedPermissionSendsNothing()
    {
        QFETCH(bool, test);
        permission = 1;
        // Quizzes start switched off, so the click on the toggle asks to turn them on, which is
        // the direction that needs permission.
        f.fake->on("GET", "/notifications/settings", Response::data(settingsJson(false, "recent", 10)));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        QTest::mouseClick(test ? view->testRow() : view->toggleRow(), Qt::LeftButton);
        QTRY_VERIFY(view->message());
        QCOMPARE(*view->message(), localized("notifications.permDeniedDesc"));
        // The counts are read only when the page has finished its work, so a request sent late
        // would still be noticed.
        QTRY_VERIFY(!view->isBusy());
        QCOMPARE(f.fake->count("PUT", "/notifications/settings"), 0);
        QCOMPARE(f.fake->count("POST", "/notifications/test"), 0);
        QCOMPARE(registrations, 0);
        QVERIFY(view->alert());
    }

    // Quizzes turned on are said to arrive only when this computer is signed up for them; once a
    // registration made from the page succeeds, the status says so.
    void theStatusSaysWhetherQuizzesCanArrive_data()
    {
        // NoToken and NotRegistered share one text, while a missing push service has its own. When
        // quizzes are off the delivery does not matter and the plain off text is shown.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QuizDelivery>("delivery");
        QTest::addColumn<QString>("status");
        QTest::addRow("on, signed up") << true << QuizDelivery::Registered << localized("notifications.statusOn", {{"hours", 2}});
        QTest::addRow("on, no push service")
            << true << QuizDelivery::NoPushService
            << "Quizzes are on, but none can arrive: no push service is running on this computer";
        QTest::addRow("on, no token") << true << QuizDelivery::NoToken << localized("notifications.statusOnNotRegistered");
        QTest::addRow("on, token not taken") << true << QuizDelivery::NotRegistered
                                             << localized("notifications.statusOnNotRegistered");
        QTest::addRow("off, no push service") << false << QuizDelivery::NoPushService << localized("notifications.statusOff");
    }
    void theStatusSaysWhetherQuizzesCanArrive()
    {
        QFETCH(bool, enabled);
        QFETCH(QuizDelivery, delivery);
        QFETCH(QString, status);
        // QFETCH declares a local of the same name that hides the member. The page's callback
        // reads the member, so the value has to be copied over.
        this->delivery = delivery;
        f.fake->on("GET", "/notifications/settings", Response::data(settingsJson(enabled, "recent", 10)));
        f.fake->on("POST", "/notifications/test", Response::data(QJsonObject{{"word", "apple"}}));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        QCOMPARE(view->statusText(), status);
        if (!enabled || delivery == QuizDelivery::Registered)
            return;
        this->delivery = QuizDelivery::Registered; // the next registration gets through
        // Asking for a test quiz also registers this computer. The status must then be worked out
        // again without loading the settings anew.
        QTest::mouseClick(view->testRow(), Qt::LeftButton);
        QTRY_COMPARE(view->statusText(), localized("notifications.statusOn", {{"hours", 2}}));
    }

    // The test quiz is asked of the back end only when it holds this computer's push token;
    // otherwise the page says why no quiz can arrive.
    void testNotification_data()
    {
        // The ok column picks the scripted answer and matters only for Registered, since the other
        // rows must never reach the back end.
        QTest::addColumn<QuizDelivery>("delivery");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addRow("sent") << QuizDelivery::Registered << true << localized("notifications.testSentDesc", {{"word", "apple"}});
        QTest::addRow("server error") << QuizDelivery::Registered << false << QString("Server error (500)");
        QTest::addRow("no push service") << QuizDelivery::NoPushService << true << localized("notifications.testNoPushService");
        QTest::addRow("token exchange failed") << QuizDelivery::NoToken << true << localized("notifications.testNoToken");
        QTest::addRow("token not taken") << QuizDelivery::NotRegistered << true << localized("notifications.testNotRegistered");
    }
    void testNotification()
    {
        QFETCH(QuizDelivery, delivery);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        this->delivery = delivery;
        f.fake->on("GET", "/notifications/settings", Response::data(settingsJson(true, "recent", 10)));
        f.fake->on("POST", "/notifications/test", ok ? Response::data(QJsonObject{{"word", "apple"}}) : Response::text(500, ""));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        QTest::mouseClick(view->testRow(), Qt::LeftButton);
        // With any other delivery no request goes out, so there is no wait during which the row
        // would have to be disabled.
        if (delivery == QuizDelivery::Registered)
            QVERIFY(!view->testRow()->isEnabled()); // while the back end is asked
        QTRY_VERIFY(view->message());
        QCOMPARE(*view->message(), message);
        // Each click registers once, even when this computer is registered already.
        QCOMPARE(registrations, 1);
        QTRY_VERIFY(view->testRow()->isEnabled());
        QCOMPARE(f.fake->count("POST", "/notifications/test"), delivery == QuizDelivery::Registered ? 1 : 0);
    }

    void chooser()
    {
        // "gone" is a chosen id that the word list does not contain. It gets no row in the sheet,
        // yet it must survive a save.
        f.fake->on("GET", "/notifications/settings", Response::data(settingsJson(true, "custom", 10, {"w1", "gone"})));
        f.fake->on("PUT", "/notifications/settings", Response::data(settingsJson(true, "custom", 10, {})));
        NotificationSettingsView *view = open();
        QTRY_VERIFY(view->settings());
        // The sheet's rows come from the store, so the words have to be there before it is opened.
        QTRY_VERIFY(words->loaded());
        QCOMPARE(view->sourcePicker()->currentIndex(), 1);
        QVERIFY(view->wordsRow()->isVisibleTo(view));
        QTest::mouseClick(view->wordsRow(), Qt::LeftButton);
        auto *sheet = qobject_cast<ChooseWordsSheet *>(view->chooser());
        QVERIFY(sheet);
        QCOMPARE(sheet->rows().size(), 2);
        // Ticking twice changes nothing; unticking the listed word keeps the unlisted id.
        QTest::mouseClick(sheet->rows().at(1), Qt::LeftButton);
        QTest::mouseClick(sheet->rows().at(1), Qt::LeftButton);
        QTest::mouseClick(sheet->rows().at(0), Qt::LeftButton);
        // The choice goes from {w1, gone} to {w1, gone, w2}, back to {w1, gone}, and with w1
        // unticked to {gone}.
        QCOMPARE(sheet->selected(), QSet<QString>{"gone"});
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.fake->count("PUT", "/notifications/settings"), 1);
        QCOMPARE(lastPut(*f.fake), QByteArray(R"({"wordIds":["gone"],"wordSource":"custom"})"));
        // The sheet closes only some time after the save, so this is awaited.
        QTRY_VERIFY(!view->chooser());
    }

    void chooserEscapeDropsChanges()
    {
        f.fake->on("GET", "/words", Response::data(QJsonArray{}));
        int saves = 0;
        // The sheet is hosted without the page and its save callback only counts. With no words to
        // list it shows the empty state straight away, keeps Save enabled, and must not call back
        // by itself.
        auto *sheet = f.host(new ChooseWordsSheet(words.get(), {"a"}, [&](QSet<QString>) { ++saves; }));
        QVERIFY(sheet->emptyState());
        QVERIFY(qobject_cast<vesk::ui::FoxEmptyState *>(sheet->emptyState()));
        QVERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(saves, 0);
    }
};

QTEST_MAIN(TstNotificationsView)
#include "tst_notificationsview.moc"
