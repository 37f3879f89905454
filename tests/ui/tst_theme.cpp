#include "support/Contrast.h"
#include "ui/AnimationClock.h"
#include "ui/AppStyle.h"
#include "ui/Buttons.h"
#include "ui/Labels.h"
#include "ui/Picker.h"
#include "ui/PortalSettings.h"
#include "ui/Sheets.h"
#include "ui/Spring.h"
#include "ui/Theme.h"

#include <QDBusVariant>
#include <QFileDialog>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QLabel>
#include <QMenu>

#include <QApplication>
#include <QPixmap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <optional>

#include <memory>
#include <vector>

using namespace vesk::ui;

Q_DECLARE_METATYPE(vesk::ui::Appearance)

class TstTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reduceMotionFreezesTime()
    {
        AnimationClock &clock = AnimationClock::instance();
        QVERIFY(clock.reduceMotion()); // tests run with VESK_REDUCE_MOTION=1
        QCOMPARE(clock.time(), 0.0);
        QObject subscriber;
        clock.subscribe(&subscriber);
        QSignalSpy ticks(&clock, &AnimationClock::tick);
        // Nothing ticks while motion is reduced: no rate, no timer running.
        QCOMPARE(clock.framesPerSecond(), 0);
        QCOMPARE(clock.msUntilNextTick(), -1);
        QCOMPARE(ticks.size(), 0);
        clock.setReduceMotion(false);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > 1, 10000);
        clock.pin(1.5);
        QCOMPARE(clock.time(), 1.5);
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
        clock.unsubscribe(&subscriber);
        QCOMPARE(clock.subscribers(), 0);
    }

    // The clock ticks as fast as its fastest subscriber asks, and no faster.
    void clockTicksAtTheFastestRateAsked_data()
    {
        QTest::addColumn<QList<int>>("rates");
        QTest::addColumn<int>("ticking");
        QTest::addRow("nobody") << QList<int>{} << 0;
        QTest::addRow("an idle loop alone") << QList<int>{30} << 30;
        QTest::addRow("a transition beside it") << QList<int>{30, 60} << 60;
        QTest::addRow("two slow loops") << QList<int>{20, 30} << 30;
        QTest::addRow("past the full rate") << QList<int>{240} << 60;
        QTest::addRow("no rate") << QList<int>{0} << 1;
    }
    void clockTicksAtTheFastestRateAsked()
    {
        QFETCH(QList<int>, rates);
        QFETCH(int, ticking);
        AnimationClock &clock = AnimationClock::instance();
        clock.setReduceMotion(false);
        std::vector<std::unique_ptr<QObject>> subscribers;
        for (int rate : rates) {
            subscribers.push_back(std::make_unique<QObject>());
            clock.subscribe(subscribers.back().get(), rate);
        }
        QCOMPARE(clock.framesPerSecond(), ticking);
        subscribers.clear(); // destroyed subscribers leave
        QCOMPARE(clock.subscribers(), 0);
        QCOMPARE(clock.framesPerSecond(), 0);
        clock.setReduceMotion(true);
    }

    void clockFollowsChangingRates()
    {
        AnimationClock &clock = AnimationClock::instance();
        clock.setReduceMotion(false);
        QObject idle, transition;
        clock.subscribe(&idle, 30);
        clock.subscribe(&transition);
        QCOMPARE(clock.framesPerSecond(), AnimationClock::kFullRate);
        clock.unsubscribe(&transition);
        QCOMPARE(clock.framesPerSecond(), 30);
        clock.subscribe(&idle, 60); // subscribing again changes the rate
        QCOMPARE(clock.framesPerSecond(), 60);
        QCOMPARE(clock.subscribers(), 1);
        clock.subscribe(&idle, 30);
        QCOMPARE(clock.framesPerSecond(), 30);
        // Still motion and a pinned time tick at no rate at all.
        clock.setReduceMotion(true);
        QCOMPARE(clock.framesPerSecond(), 0);
        clock.setReduceMotion(false);
        clock.pin(2.0);
        QCOMPARE(clock.framesPerSecond(), 0);
        clock.pin(std::nullopt);
        QCOMPARE(clock.framesPerSecond(), 30);
        QCOMPARE(AnimationClock::intervalFor(30), 33);
        QCOMPARE(AnimationClock::intervalFor(60), 16);
        clock.unsubscribe(&idle);
        clock.setReduceMotion(true);
    }

    // While every subscriber waits for a later frame the clock wakes once, when the first wait
    // ends; anyone who needs every frame brings the beat back.
    void clockSleepsWhileEverySubscriberWaits()
    {
        AnimationClock &clock = AnimationClock::instance();
        clock.setReduceMotion(false);
        QObject fox, spinner;
        clock.subscribe(&fox, 30);
        QVERIFY(clock.msUntilNextTick() <= 33);
        clock.skipUntil(&fox, clock.time() + 0.5);
        QVERIFY2(clock.msUntilNextTick() > 400, qPrintable(QString::number(clock.msUntilNextTick())));
        QCOMPARE(clock.framesPerSecond(), 30);
        clock.subscribe(&spinner, 60);
        QVERIFY(clock.msUntilNextTick() <= 16);
        clock.unsubscribe(&spinner);
        QVERIFY(clock.msUntilNextTick() > 300);
        clock.subscribe(&fox, 30); // subscribing again ends the wait
        QVERIFY(clock.msUntilNextTick() <= 33);
        clock.skipUntil(&fox, clock.time() + 0.01); // less than a beat: no wait at all
        QVERIFY(clock.msUntilNextTick() <= 33);
        clock.skipUntil(&spinner, clock.time() + 5); // not subscribed: nothing happens
        QCOMPARE(clock.subscribers(), 1);

        // The tick comes when the wait ends, not before, and the beat goes on after it.
        const double end = clock.time() + 0.12;
        clock.skipUntil(&fox, end);
        QSignalSpy ticks(&clock, &AnimationClock::tick);
        QVERIFY(ticks.wait(2000));
        QVERIFY(ticks.first().first().toDouble() >= end);
        QVERIFY(clock.msUntilNextTick() <= 33);
        clock.unsubscribe(&fox);
        QCOMPARE(clock.msUntilNextTick(), -1);
        clock.setReduceMotion(true);
    }

    void portalColorSchemeIsRead_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected"); // -1 no preference, 1 dark, 0 light
        QTest::addRow("dark") << QVariant::fromValue(uint(1)) << 1;
        QTest::addRow("light") << QVariant::fromValue(uint(2)) << 0;
        QTest::addRow("no preference") << QVariant::fromValue(uint(0)) << -1;
        QTest::addRow("nested as Read() gives it") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(1)))) << 1;
        QTest::addRow("not a number") << QVariant(QStringLiteral("dark")) << -1;
    }
    void portalColorSchemeIsRead()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        const auto parsed = PortalSettings::parseColorScheme(value);
        QCOMPARE(parsed ? int(*parsed) : -1, expected);
        QCOMPARE(PortalSettings::parseAnimationsEnabled(QVariant::fromValue(QDBusVariant(false))), std::optional<bool>(false));
        QVERIFY(!PortalSettings::parseAnimationsEnabled(QVariant::fromValue(uint(1))));
        QCOMPARE(PortalSettings::parseReducedMotion(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(1))))), std::optional<bool>(true));
        QCOMPARE(PortalSettings::parseReducedMotion(QVariant::fromValue(uint(0))), std::optional<bool>(false));
    }

    void springSettlesAtOne()
    {
        const Spring standard = Spring::standard();
        QCOMPARE(standard.value(0), 0.0);
        QVERIFY(qAbs(standard.value(standard.duration()) - 1.0) < 0.002);
        // Damping 0.85 overshoots a little, never wildly; critical damping never overshoots.
        double peak = 0;
        for (double t = 0; t < standard.duration(); t += 0.005)
            peak = std::max(peak, standard.value(t));
        QVERIFY(peak > 1.0 && peak < 1.02);
        const Spring critical{0.5, 1.0};
        for (double t = 0; t < critical.duration(); t += 0.01)
            QVERIFY(critical.value(t) <= 1.0);
        const QEasingCurve curve = Spring::standardEasing();
        QCOMPARE(curve.valueForProgress(0), 0.0);
        QCOMPARE(curve.valueForProgress(1), 1.0);
        QVERIFY(curve.valueForProgress(0.3) > 0.7 && curve.valueForProgress(0.3) < 0.9);
    }

    // The window background is the specified colour in both appearances, and switching the
    // appearance repaints without rebuilding anything.
    void windowBackgroundFollowsTheAppearance()
    {
        Theme::instance().setAppearance(Appearance::Light);
        ScreenFrame frame(new QWidget(), 820);
        frame.resize(400, 300);
        QCOMPARE(frame.grab().toImage().pixelColor(5, 5).name(), QStringLiteral("#ffffff"));
        Theme::instance().setAppearance(Appearance::Dark);
        QCOMPARE(frame.grab().toImage().pixelColor(5, 5).name(), QStringLiteral("#17171a"));
        Theme::instance().setAppearance(Appearance::Light);
    }

    void appStyleFollowsTheAppearance()
    {
        installAppStyle(*qApp);
        Theme::instance().setAppearance(Appearance::Dark);
        QCOMPARE(qApp->palette().color(QPalette::Window).name(), QStringLiteral("#17171a"));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("#fafafa")));
        Theme::instance().setAppearance(Appearance::Light);
        QCOMPARE(qApp->palette().color(QPalette::Window).name(), QStringLiteral("#ffffff"));

        // The style sheet must not repaint labels that ask for a token of their own.
        QLabel *label = themedLabel(QStringLiteral("\u2588\u2588"), 40, QFont::Bold, ColorToken::TextSecondary);
        label->ensurePolished();
        const QImage image = label->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        QCOMPARE(darkest, qGray(Theme::textSecondary().rgb()));
        delete label;
        qApp->setStyleSheet({});
    }

    // A checkable menu entry with an icon shows whether it is on: the style frames a checked
    // entry's icon, where it would otherwise look the same either way.
    void checkedMenuEntryWithAnIconShowsItsState()
    {
        installAppStyle(*qApp);
        QMenu menu;
        QPixmap square(16, 16);
        square.fill(Qt::black);
        QAction *action = menu.addAction(QIcon(square), QStringLiteral("Read"));
        action->setCheckable(true);
        auto iconArea = [&] {
            menu.ensurePolished();
            menu.adjustSize();
            const QRect item = menu.actionGeometry(action);
            return menu.grab().toImage().copy(QRect(item.left(), item.top(), item.height() + 12, item.height()));
        };
        const QImage off = iconArea();
        action->setChecked(true);
        const QImage on = iconArea();
        QVERIFY(off != on);
        qApp->setStyleSheet({});
    }

    // A disabled primary button shows its tint at 40 %, and pressing still dims it to 85 %.
    void disabledPrimaryShowsItsTintAtFortyPercent_data()
    {
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("alpha");
        QTest::addRow("disabled") << false << 0.4;
        QTest::addRow("disabled and pressed") << true << 0.4 * 0.85;
    }
    void disabledPrimaryShowsItsTintAtFortyPercent()
    {
        QFETCH(bool, pressed);
        QFETCH(double, alpha);
        Theme::instance().setAppearance(Appearance::Light);
        auto *button = new PrimaryButton(QStringLiteral("Go"));
        ScreenFrame frame(button, 300);
        frame.resize(300, 50);
        button->setEnabled(false);
        button->setDown(pressed);
        const QImage image = frame.grab().toImage();
        const QColor seen = image.pixelColor(60, 25); // inside the capsule, clear of the label
        const QColor tint = Theme::accent();
        const auto blend = [alpha](int c) { return int(std::lround(alpha * c + (1 - alpha) * 255)); };
        QVERIFY2(qAbs(seen.red() - blend(tint.red())) <= 2 && qAbs(seen.green() - blend(tint.green())) <= 2
                     && qAbs(seen.blue() - blend(tint.blue())) <= 2,
                 qPrintable(seen.name()));
    }

    // On the dark ground a dimmed accent with a white label passed for an enabled button: there
    // a disabled one is grey with a grey label, with no accent left.
    void disabledPrimaryLooksDisabledInTheDark()
    {
        Theme::instance().setAppearance(Appearance::Dark);
        auto *button = new PrimaryButton(QStringLiteral("\u2588\u2588\u2588\u2588"));
        ScreenFrame frame(button, 300);
        frame.resize(300, 50);
        const auto seen = [&] {
            const QImage image = frame.grab().toImage();
            return std::pair{image.pixelColor(60, 25), image.pixelColor(150, 25)}; // fill, label
        };
        const auto [fill, label] = seen();
        QVERIFY(fill.hsvSaturationF() > 0.5);
        QCOMPARE(label.name(), QStringLiteral("#ffffff"));
        button->setEnabled(false);
        const auto [dimFill, dimLabel] = seen();
        QVERIFY2(dimFill.hsvSaturationF() < 0.15, qPrintable(dimFill.name()));
        QVERIFY2(dimLabel.lightnessF() < 0.7, qPrintable(dimLabel.name()));
        Theme::instance().setAppearance(Appearance::Light);
    }

    // A picker's open list is drawn by the kit in either appearance: a card of the surface colour
    // with the border's edge, the current choice on the soft accent with its text at least 4.5:1
    // against that fill.
    void pickerListFollowsTheAppearance_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::addRow("light") << Appearance::Light;
        QTest::addRow("dark") << Appearance::Dark;
    }
    void pickerListFollowsTheAppearance()
    {
        QFETCH(Appearance, appearance);
        installAppStyle(*qApp);
        Theme::instance().setAppearance(appearance);
        const auto restore = qScopeGuard([] {
            Theme::instance().setAppearance(Appearance::Light);
            qApp->setStyleSheet({});
        });
        QWidget window;
        window.resize(320, 240);
        auto *picker = new Picker(&window);
        picker->addItems({QStringLiteral("Emma"), QStringLiteral("Jane Eyre"), QStringLiteral("Persuasion")});
        picker->setCurrentIndex(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        picker->showPopup();
        QWidget *popup = picker->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const QImage shot = popup->grab().toImage();
        const auto near = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
        };
        const QColor edge = shot.pixelColor(shot.width() / 2, 0);
        QVERIFY2(near(edge, Theme::border()), qPrintable(edge.name()));
        const QColor inside = shot.pixelColor(shot.width() - 3, shot.height() / 2);
        QVERIFY2(near(inside, Theme::surface()) || near(inside, Theme::accentSoft()), qPrintable(inside.name()));

        QAbstractItemView *list = picker->view();
        const QRect item = list->visualRect(list->currentIndex()).translated(list->viewport()->mapTo(popup, QPoint()));
        QVERIFY(!item.isEmpty());
        const QColor fill = shot.pixelColor(item.left() + Picker::Style::itemInsetX + 2, item.center().y());
        QVERIFY2(near(fill, Theme::accentSoft()), qPrintable(fill.name()));
        const qreal best = vesk::test::strongestContrast(shot, item, fill);
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
        picker->hidePopup();
    }

    // Stock dialogs take the appearance from the application: in the dark one the file
    // dialog's list header is dark with light text, and disabled push buttons are greyed.
    void stockDialogsFollowTheAppearance()
    {
        installAppStyle(*qApp);
        Theme::instance().setAppearance(Appearance::Dark);
        const QPalette pal = qApp->palette();
        QVERIFY(pal.color(QPalette::Disabled, QPalette::ButtonText) != pal.color(QPalette::Active, QPalette::ButtonText));
        QFileDialog dialog(nullptr, QStringLiteral("Pick"), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.resize(700, 450);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QHeaderView *header = nullptr;
        for (QHeaderView *h : dialog.findChildren<QHeaderView *>())
            if (h->isVisible() && h->orientation() == Qt::Horizontal)
                header = h;
        QVERIFY(header);
        const QImage image = header->grab().toImage();
        qreal darkest = 1, lightest = 0, sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const qreal l = image.pixelColor(x, y).lightnessF();
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
                sum += l;
            }
        const qreal mean = sum / (image.width() * image.height());
        QVERIFY2(mean < 0.35, qPrintable(QString::number(mean)));
        QVERIFY2(lightest > 0.7, qPrintable(QString::number(lightest)));
        // Not black: the surface colour of the dark appearance.
        QVERIFY2(image.pixelColor(image.width() / 2, 1).lightnessF() > 0.05, qPrintable(image.pixelColor(image.width() / 2, 1).name()));
        dialog.close();
        Theme::instance().setAppearance(Appearance::Light);
        qApp->setStyleSheet({});
    }
};

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
