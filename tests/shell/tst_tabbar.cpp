/*
 * Drives a real TabBar with clicks and setter calls, then reads back its signals, highlight,
 * labels, geometry and painted pixels. Presses only come out as signals; the selection changes
 * when setSelection() is called. The language, the theme and the animation clock are shared by the
 * whole process. Tests that change them set the usual values again at the end: English, light, and
 * reduced motion with the clock running freely.
 */
#include "core/i18n/Localization.h"
#include "shell/ui/TabBar.h"
#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk::shell;
using namespace vesk::shell::ui;
using vesk::ui::Theme;

// Lets a MainTab be stored in a QVariant, which both the test table and the signal spy's recorded
// arguments need.
Q_DECLARE_METATYPE(vesk::shell::MainTab)

// The floating tab bar: what each button does, what it shows selected, what it announces.
class TstTabBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        vesk::Localization::shared().setCurrentLang(vesk::AppLang::en);
        // Reduced motion is expected to be on already and is only checked here. With it off, the
        // highlight would take time to move instead of being in place at once.
        QVERIFY(vesk::ui::AnimationClock::instance().reduceMotion());
    }

    void buttonsReportTheirPresses_data()
    {
        QTest::addColumn<MainTab>("tab");
        QTest::addRow("home") << MainTab::Home;
        QTest::addRow("words") << MainTab::Words;
        QTest::addRow("games") << MainTab::Games;
        QTest::addRow("search") << MainTab::Search;
    }
    void buttonsReportTheirPresses()
    {
        QFETCH(MainTab, tab);
        TabBar bar;
        bar.show();
        QSignalSpy tabs(&bar, &TabBar::tabPressed);
        QSignalSpy train(&bar, &TabBar::trainPressed);
        QSignalSpy add(&bar, &TabBar::addPressed);
        // Each press must give one tabPressed with its own tab and leave the other two signals
        // silent.
        QTest::mouseClick(bar.button(tab), Qt::LeftButton);
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs.at(0).at(0).value<MainTab>(), tab);
        QCOMPARE(train.size(), 0);
        QCOMPARE(add.size(), 0);
        // The bar shows what the tab shell tells it, not what was pressed.
        QCOMPARE(bar.selection(), MainTab::Home);
    }

    void trainAndAddCallOnlyTheirActions()
    {
        TabBar bar;
        bar.show();
        QSignalSpy tabs(&bar, &TabBar::tabPressed);
        QSignalSpy train(&bar, &TabBar::trainPressed);
        QSignalSpy add(&bar, &TabBar::addPressed);
        QTest::mouseClick(bar.trainButton(), Qt::LeftButton);
        QTest::mouseClick(bar.addButton(), Qt::LeftButton);
        // Add is clicked twice and Train once, so signals that were mixed up would show in the
        // counts.
        QTest::mouseClick(bar.addButton(), Qt::LeftButton);
        QCOMPARE(train.size(), 1);
        QCOMPARE(add.size(), 2);
        QCOMPARE(tabs.size(), 0);
        QVERIFY(!bar.trainButton()->isHighlighted());
        QVERIFY(!bar.addButton()->isHighlighted());
    }

    void selectionHighlightsExactlyOneTab()
    {
        TabBar bar;
        // Every selection is checked against all four buttons, 16 checks in all. This also shows
        // that the tab selected before loses its highlight.
        for (MainTab selected : {MainTab::Home, MainTab::Words, MainTab::Games, MainTab::Search}) {
            bar.setSelection(selected);
            for (MainTab tab : {MainTab::Home, MainTab::Words, MainTab::Games, MainTab::Search})
                QCOMPARE(bar.button(tab)->isHighlighted(), tab == selected);
        }
    }

    // With motion on, the selected capsule moves with the spring and settles on the new tab.
    void highlightSpringsToTheNewTab()
    {
        auto &clock = vesk::ui::AnimationClock::instance();
        TabBar bar;
        bar.show();
        clock.setReduceMotion(false);
        // The clock is pinned so that real time plays no part: the spring starts at 10.0 and moves
        // only with the ticks sent below.
        clock.pin(10.0);
        const double from = bar.button(MainTab::Home)->x();
        const double to = bar.button(MainTab::Games)->x();
        QCOMPARE(bar.highlightX(), std::optional<double>(from));
        bar.setSelection(MainTab::Games);
        // No tick has come yet, so the highlight is still at the old tab although the selection
        // has changed.
        QCOMPARE(bar.highlightX(), std::optional<double>(from));
        Q_EMIT clock.tick(10.15);
        // 0.15 after the start the capsule must be strictly between the two tabs. A jump to the
        // target or a missed tick would fail.
        QVERIFY(*bar.highlightX() > from && *bar.highlightX() < to);
        Q_EMIT clock.tick(12.0);
        // Optionals are compared with ==, without the tolerance QCOMPARE has for plain doubles.
        // The spring has to end on the target itself, not just near it.
        QCOMPARE(bar.highlightX(), std::optional<double>(to));
        bar.setSelection(MainTab::Search);
        // Search has no place under the moving capsule, so there is no position at all, and this
        // holds at once without a tick.
        QCOMPARE(bar.highlightX(), std::nullopt);
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
    }

    void labelsAndAccessibleNames()
    {
        TabBar bar;
        QCOMPARE(bar.button(MainTab::Home)->labelText(), "Home");
        QCOMPARE(bar.button(MainTab::Home)->accessibleName(), "Home");
        QCOMPARE(bar.trainButton()->labelText(), "Train");
        QCOMPARE(bar.trainButton()->accessibleName(), "Start exercise");
        QCOMPARE(bar.addButton()->labelText(), "Add");
        QCOMPARE(bar.addButton()->accessibleName(), "Add word");
        // Search shows no text, so its accessible name is the only one a screen reader can get.
        // Train and Add have short labels and fuller accessible names.
        QCOMPARE(bar.button(MainTab::Search)->labelText(), "");
        QCOMPARE(bar.button(MainTab::Search)->accessibleName(), "Search");
    }

    void labelsFollowTheLanguage()
    {
        TabBar bar;
        vesk::Localization::shared().setCurrentLang(vesk::AppLang::ru);
        // The bar was built in English, so this checks that existing buttons take new labels and
        // accessible names. The way back to English is checked below in the same manner.
        bar.retranslate();
        QCOMPARE(bar.button(MainTab::Games)->labelText(), "Игры");
        QCOMPARE(bar.addButton()->labelText(), "Добавить");
        QCOMPARE(bar.addButton()->accessibleName(), "Добавить слово");
        vesk::Localization::shared().setCurrentLang(vesk::AppLang::en);
        bar.retranslate();
        QCOMPARE(bar.button(MainTab::Games)->labelText(), "Games");
    }

    void geometry()
    {
        TabBar bar;
        QCOMPARE(bar.size(), QSize(TabBarStyle::width, TabBarStyle::height));
        QCOMPARE(bar.button(MainTab::Home)->size(), QSize(78, 50));
        QCOMPARE(bar.button(MainTab::Search)->size(), QSize(58, 58));
        // A button is 78 wide and the step is 80, which leaves a gap of 2 between neighbours.
        QCOMPARE(bar.button(MainTab::Words)->x() - bar.button(MainTab::Home)->x(), 80);
        const QRect home = bar.button(MainTab::Home)->geometry();
        const QRect add = bar.addButton()->geometry();
        const QRect search = bar.button(MainTab::Search)->geometry();
        // QRect::right() is the last pixel inside, x + width - 1, so 1 is added to get the edge.
        // The padding then gives the capsule's outer edge, and Search starts 10 px beyond it.
        QCOMPARE(search.x() - (add.right() + 1 + TabBarStyle::capsulePadding), 10);
        // The heights are 50 and 58, so Search has to start 4 px higher for the centres to agree:
        // 24 px below the one top, 28 below the other.
        QCOMPARE(search.center().y(), home.center().y());
        QCOMPARE(bar.height() - (home.bottom() + 1 + TabBarStyle::capsulePadding), 20);
    }

    // The selected tab is painted in the accent colour; with Search selected the capsule
    // shows no highlight and the magnifying glass is the accent colour.
    // The glass is painted once and copied: a change of appearance paints it anew in the new
    // colours.
    void glassFollowsTheAppearance()
    {
        TabBar bar;
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Inside the capsule, left of its first button.
        const QPoint glass(TabBarStyle::shadowMargin + 2, TabBarStyle::shadowMargin + TabBarStyle::capsuleHeight / 2);
        const auto glassColour = [&] {
            // The image has the bar's logical size and a pixel ratio of 1, so a widget position is
            // also the pixel's position. It is cleared first because a new QImage holds undefined
            // data.
            QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            bar.render(&image);
            return image.pixelColor(glass);
        };
        const auto near = [](const QColor &a, const QColor &b) {
            // The glass isn't compared for an exact match: each channel may differ from the
            // surface colour by up to 23.
            return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
        };
        Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        const QColor light = glassColour();
        QVERIFY2(near(light, Theme::surface()), qPrintable(light.name()));
        Theme::instance().setAppearance(vesk::ui::Appearance::Dark);
        // The light rendering above has already made the copy. A bar that kept it would still show
        // the light colour here.
        const QColor dark = glassColour();
        QVERIFY2(near(dark, Theme::surface()), qPrintable(dark.name()));
        QVERIFY(light != dark);
        Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }

    void paintsTheSelectionInTheAccentColour()
    {
        Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        TabBar bar;
        bar.setSelection(MainTab::Words);
        // Counts the pixels within 29 of the accent in each channel, which takes in slightly
        // blended edges. grab() paints the button without the bar's own painting behind it and
        // works though the bar is never shown.
        const auto accentPixels = [&](QWidget *w) {
            const QImage image = w->grab().toImage();
            int n = 0;
            const QColor accent = Theme::accent();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += qAbs(c.red() - accent.red()) < 30 && qAbs(c.green() - accent.green()) < 30
                         && qAbs(c.blue() - accent.blue()) < 30;
                }
            return n;
        };
        // More than 20 matching pixels count as painted in the accent, so a few stray ones aren't
        // enough. The buttons that aren't selected must have none.
        QVERIFY(accentPixels(bar.button(MainTab::Words)) > 20);
        QCOMPARE(accentPixels(bar.button(MainTab::Home)), 0);
        QCOMPARE(accentPixels(bar.button(MainTab::Search)), 0);
        bar.setSelection(MainTab::Search);
        QVERIFY(accentPixels(bar.button(MainTab::Search)) > 20);
        QCOMPARE(accentPixels(bar.button(MainTab::Words)), 0);
    }
};

QTEST_MAIN(TstTabBar)
#include "tst_tabbar.moc"
