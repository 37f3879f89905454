#include "core/i18n/Localization.h"
#include "shell/MacTabBar.h"
#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk::shell;
using vesk::ui::Theme;

Q_DECLARE_METATYPE(vesk::shell::MacTab)

// The floating tab bar: what each button does, what it shows selected, what it announces.
class TstTabBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        vesk::Localization::shared().setCurrentLang(vesk::AppLang::en);
        QVERIFY(vesk::ui::AnimationClock::instance().reduceMotion());
    }

    void buttonsReportTheirPresses_data()
    {
        QTest::addColumn<MacTab>("tab");
        QTest::addRow("home") << MacTab::Home;
        QTest::addRow("words") << MacTab::Words;
        QTest::addRow("games") << MacTab::Games;
        QTest::addRow("search") << MacTab::Search;
    }
    void buttonsReportTheirPresses()
    {
        QFETCH(MacTab, tab);
        MacTabBar bar;
        bar.show();
        QSignalSpy tabs(&bar, &MacTabBar::tabPressed);
        QSignalSpy train(&bar, &MacTabBar::trainPressed);
        QSignalSpy add(&bar, &MacTabBar::addPressed);
        QTest::mouseClick(bar.button(tab), Qt::LeftButton);
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(tabs.at(0).at(0).value<MacTab>(), tab);
        QCOMPARE(train.size(), 0);
        QCOMPARE(add.size(), 0);
        // The bar shows what the tab shell tells it, not what was pressed.
        QCOMPARE(bar.selection(), MacTab::Home);
    }

    void trainAndAddCallOnlyTheirActions()
    {
        MacTabBar bar;
        bar.show();
        QSignalSpy tabs(&bar, &MacTabBar::tabPressed);
        QSignalSpy train(&bar, &MacTabBar::trainPressed);
        QSignalSpy add(&bar, &MacTabBar::addPressed);
        QTest::mouseClick(bar.trainButton(), Qt::LeftButton);
        QTest::mouseClick(bar.addButton(), Qt::LeftButton);
        QTest::mouseClick(bar.addButton(), Qt::LeftButton);
        QCOMPARE(train.size(), 1);
        QCOMPARE(add.size(), 2);
        QCOMPARE(tabs.size(), 0);
        QVERIFY(!bar.trainButton()->isHighlighted());
        QVERIFY(!bar.addButton()->isHighlighted());
    }

    void selectionHighlightsExactlyOneTab()
    {
        MacTabBar bar;
        for (MacTab selected : {MacTab::Home, MacTab::Words, MacTab::Games, MacTab::Search}) {
            bar.setSelection(selected);
            for (MacTab tab : {MacTab::Home, MacTab::Words, MacTab::Games, MacTab::Search})
                QCOMPARE(bar.button(tab)->isHighlighted(), tab == selected);
        }
    }

    // With motion on, the selected capsule moves with the spring and settles on the new tab.
    void highlightSpringsToTheNewTab()
    {
        auto &clock = vesk::ui::AnimationClock::instance();
        MacTabBar bar;
        bar.show();
        clock.setReduceMotion(false);
        clock.pin(10.0);
        const double from = bar.button(MacTab::Home)->x();
        const double to = bar.button(MacTab::Games)->x();
        QCOMPARE(bar.highlightX(), std::optional<double>(from));
        bar.setSelection(MacTab::Games);
        QCOMPARE(bar.highlightX(), std::optional<double>(from));
        Q_EMIT clock.tick(10.15);
        QVERIFY(*bar.highlightX() > from && *bar.highlightX() < to);
        Q_EMIT clock.tick(12.0);
        QCOMPARE(bar.highlightX(), std::optional<double>(to));
        bar.setSelection(MacTab::Search);
        QCOMPARE(bar.highlightX(), std::nullopt);
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
    }

    void labelsAndAccessibleNames()
    {
        MacTabBar bar;
        QCOMPARE(bar.button(MacTab::Home)->labelText(), "Home");
        QCOMPARE(bar.button(MacTab::Home)->accessibleName(), "Home");
        QCOMPARE(bar.trainButton()->labelText(), "Train");
        QCOMPARE(bar.trainButton()->accessibleName(), "Start exercise");
        QCOMPARE(bar.addButton()->labelText(), "Add");
        QCOMPARE(bar.addButton()->accessibleName(), "Add word");
        QCOMPARE(bar.button(MacTab::Search)->labelText(), "");
        QCOMPARE(bar.button(MacTab::Search)->accessibleName(), "Search");
    }

    void labelsFollowTheLanguage()
    {
        MacTabBar bar;
        vesk::Localization::shared().setCurrentLang(vesk::AppLang::ru);
        bar.retranslate();
        QCOMPARE(bar.button(MacTab::Games)->labelText(), "Игры");
        QCOMPARE(bar.addButton()->labelText(), "Добавить");
        QCOMPARE(bar.addButton()->accessibleName(), "Добавить слово");
        vesk::Localization::shared().setCurrentLang(vesk::AppLang::en);
        bar.retranslate();
        QCOMPARE(bar.button(MacTab::Games)->labelText(), "Games");
    }

    void geometry()
    {
        MacTabBar bar;
        QCOMPARE(bar.size(), QSize(TabBarStyle::width, TabBarStyle::height));
        QCOMPARE(bar.button(MacTab::Home)->size(), QSize(78, 50));
        QCOMPARE(bar.button(MacTab::Search)->size(), QSize(58, 58));
        QCOMPARE(bar.button(MacTab::Words)->x() - bar.button(MacTab::Home)->x(), 80);
        const QRect home = bar.button(MacTab::Home)->geometry();
        const QRect add = bar.addButton()->geometry();
        const QRect search = bar.button(MacTab::Search)->geometry();
        QCOMPARE(search.x() - (add.right() + 1 + TabBarStyle::capsulePadding), 10);
        QCOMPARE(search.center().y(), home.center().y());
        QCOMPARE(bar.height() - (home.bottom() + 1 + TabBarStyle::capsulePadding), 20);
    }

    // The selected tab is painted in the accent colour; with Search selected the capsule
    // shows no highlight and the magnifying glass is the accent colour.
    void paintsTheSelectionInTheAccentColour()
    {
        Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        MacTabBar bar;
        bar.setSelection(MacTab::Words);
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
        QVERIFY(accentPixels(bar.button(MacTab::Words)) > 20);
        QCOMPARE(accentPixels(bar.button(MacTab::Home)), 0);
        QCOMPARE(accentPixels(bar.button(MacTab::Search)), 0);
        bar.setSelection(MacTab::Search);
        QVERIFY(accentPixels(bar.button(MacTab::Search)) > 20);
        QCOMPARE(accentPixels(bar.button(MacTab::Words)), 0);
    }
};

QTEST_MAIN(TstTabBar)
#include "tst_tabbar.moc"
