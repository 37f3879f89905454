// Every fox in the gallery's screens stands on the colour painted around it, in light and dark.
#include "../../tools/gallery/Gallery.h"
#include "support/FoxBackdrop.h"
#include "ui/AnimationClock.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QtTest>

using namespace vesk;

class TestFoxBackdrop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Motion is reduced and the time pinned, so the picture checked doesn't depend on how long
        // a page takes to show.
        vesk::ui::AnimationClock::instance().setReduceMotion(true);
        vesk::ui::AnimationClock::instance().pin(0.35);
        vesk::ui::installAppStyle(*qApp);
    }

    void foxBlendsIn_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("dark");
        // A row carries the page's index and foxBlendsIn looks the page up again, so the
        // registry's order must not change in between. Three pages would give six rows, light
        // before dark.
        const auto &pages = gallery::Registry::instance().pages();
        for (int i = 0; i < pages.size(); ++i) {
            for (const bool dark : {false, true}) {
                QTest::addRow("%s-%s", qPrintable(pages[i].name), dark ? "dark" : "light") << i << dark;
            }
        }
    }
    void foxBlendsIn()
    {
        QFETCH(int, page);
        QFETCH(bool, dark);
        // Set before the page is built, so its widgets are created in the right appearance; the
        // theme is shared between rows, so each row sets its own.
        vesk::ui::Theme::instance().setAppearance(dark ? vesk::ui::Appearance::Dark : vesk::ui::Appearance::Light);
        const gallery::Page &p = gallery::Registry::instance().pages().at(page);
        std::unique_ptr<QWidget> widget(p.build());
        widget->resize(p.size);
        widget->show();
        QCoreApplication::processEvents();
        if (p.prepare)
            p.prepare(widget.get());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The faults are joined into one message, so a failing page reports them together.
        const QStringList faults = test::foxBackdropFaults(widget.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

private:
};

QTEST_MAIN(TestFoxBackdrop)
#include "tst_foxbackdrop.moc"
