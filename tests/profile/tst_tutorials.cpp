/*
 * Builds the real tutorial list and detail pages as widgets and checks what they show and what a
 * click does. services() hands them a link opener and a demonstration folder, so an opened link
 * lands in `opened` instead of a browser. Tests open a tutorial through the sheet and fetch its
 * page with detailOf(), or build a TutorialDetailView directly when they need no sheet around it.
 * A virtual clock, an empty set of texts or an empty module folder takes the place of the usual
 * one where a test needs it.
 */
#include "support/TestServices.h"

#include "core/i18n/Localization.h"
#include "core/time/Clock.h"
#include "profile/ui/DemoWebView.h"
#include "profile/ui/TutorialsSheet.h"
#include "ui/Pill.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::profile;
using namespace vesk::profile::ui;

namespace {

// A failed QVERIFY in here returns from touch() alone: the failure is recorded, but the calling
// test runs on.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
}

// Searches below the page now on top of the stack, so ask again after open() or pop(). Null when
// that page holds no detail view.
TutorialDetailView *detailOf(TutorialsSheet &sheet)
{
    return sheet.stack()->currentPage()->findChild<TutorialDetailView *>();
}

const Tutorial &tutorial(const QString &id)
{
    // An unknown id ends the whole run: qFatal aborts, which is why no return follows the loop.
    for (const Tutorial &t : Tutorial::allTutorials())
        if (t.id == id)
            return t;
    qFatal("no tutorial");
}

} // namespace

// The tutorials sheet without a web engine: the list, each page's sections, the copy box in
// virtual time, and which demonstration page a name resolves to.
class TstTutorials : public QObject
{
    Q_OBJECT

    QList<QUrl> opened;

    TutorialServices services(const QString &folder = kDemoFolder)
    {
        TutorialServices s;
        s.openUrl = [this](const QUrl &u) { opened.append(u); };
        s.demoFolder = folder;
        return s;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a link opened by an
    // earlier one is not counted.
    void init() { opened.clear(); }

    void theFourTutorials()
    {
        const auto &all = Tutorial::allTutorials();
        QCOMPARE(all.size(), 4);
        QStringList ids;
        for (const Tutorial &t : all)
            ids << t.id;
        // The order counts as well as the ids: listRowsAndPills takes the hotkey row by its index,
        // 2.
        QCOMPARE(ids, (QStringList{"phrase", "connector", "hotkey", "share"}));
        QCOMPARE(tutorial("connector").copyText, std::optional(kMcpServerAddress));
        const QUrl mcp(kMcpServerAddress);
        QCOMPARE(mcp.scheme(), "https");
        QVERIFY(mcp.path().endsWith("/mcp"));
        QCOMPARE(tutorial("phrase").demo, std::optional<QString>("pick-a-phrase"));
        // No listed tutorial has a video, so the watch button is tested with a tutorial made by
        // hand in videoButtonGoesToTheOpener.
        for (const Tutorial &t : all)
            QVERIFY(!t.videoUrl);
        QCOMPARE(tutorial("phrase").stepKeys(),
                 (QStringList{"tutorials.phrase.step1", "tutorials.phrase.step2", "tutorials.phrase.step3",
                              "tutorials.phrase.step4", "tutorials.phrase.step5"}));
    }

    void listRowsAndPills()
    {
        TutorialsSheet sheet(services());
        const auto rows = sheet.rows();
        QCOMPARE(rows.size(), 4);
        QStringList names;
        for (QAbstractButton *row : rows) {
            names << row->objectName();
            const QString pill = row->findChild<vesk::ui::Pill *>()->text();
            QVERIFY(!pill.isEmpty());
            // Comparing the text with its own upper case shows that the capitals are in the string
            // itself, not a matter of the font.
            QCOMPARE(pill, pill.toUpper());
        }
        QCOMPARE(names, (QStringList{"tutorial_phrase", "tutorial_connector", "tutorial_hotkey", "tutorial_share"}));
        QCOMPARE(rows.at(2)->findChild<vesk::ui::Pill *>()->text(), localized("tutorials.hotkey.platform").toUpper());
    }

    void pagesShowTheirSections_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("sections");
        // An extra section goes between the intro and the steps: the demonstration for phrase, the
        // copy box for connector.
        const QStringList plain{"heading", "intro", "stepsHeading", "steps", "tip"};
        QTest::addRow("phrase") << "phrase" << QStringList{"heading", "intro", "tutorialDemo", "stepsHeading", "steps", "tip"};
        QTest::addRow("connector") << "connector" << QStringList{"heading", "intro", "copyBox", "stepsHeading", "steps", "tip"};
        QTest::addRow("hotkey") << "hotkey" << plain;
        QTest::addRow("share") << "share" << plain;
    }
    void pagesShowTheirSections()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, sections);
        TutorialsSheet sheet(services());
        sheet.open(tutorial(id));
        TutorialDetailView *page = detailOf(sheet);
        QVERIFY(page);
        QCOMPARE(page->sections(), sections);
        QVERIFY(!page->videoButton());
        QCOMPARE(page->stepTexts().size(), 5);
        QCOMPARE(sheet.stack()->currentPage()->findChild<QLabel *>("sheetTitle")->text(),
                 localized(tutorial(id).key("title")));
        if (id == QLatin1String("connector"))
            QCOMPARE(page->copyTextLabel()->accessibleName(), kMcpServerAddress);
    }

    void videoButtonGoesToTheOpener()
    {
        // The 2 is the number of steps, which the last check reads back; the URL is what brings in
        // the watchVideo section.
        Tutorial withVideo{"phrase", "hand.tap", 2, std::nullopt, QUrl("https://video.example/x"), std::nullopt};
        TutorialDetailView page(withVideo, services());
        QVERIFY(page.videoButton());
        QVERIFY(page.sections().contains("watchVideo"));
        QTest::mouseClick(page.videoButton(), Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{QUrl("https://video.example/x")});
        QCOMPARE(page.stepTexts().size(), 2);
    }

    void missingStepTextsShowTheirKeys()
    {
        QTemporaryDir empty;
        // The folder is empty, so no key has a text and each lookup falls back to the key itself.
        Localization bare(empty.path());
        Localization::setShared(&bare);
        TutorialDetailView page(tutorial("phrase"), services());
        // Puts the usual texts back before the check: a failing QCOMPARE returns at once and would
        // leave the shared pointer on a destroyed object. The page took its texts while it was
        // built, so it still shows the keys.
        vesk::test::reinstallTestServices();
        QCOMPARE(page.stepTexts(),
                 (QStringList{"tutorials.phrase.step1", "tutorials.phrase.step2", "tutorials.phrase.step3",
                              "tutorials.phrase.step4", "tutorials.phrase.step5"}));
    }

    // Two presses 1 s apart: the mark comes with the first and goes 1.5 s after it.
    void copyMarksForOneAndAHalfSeconds()
    {
        VirtualClock clock;
        // Installed before the sheet is made, so the sheet is also destroyed first, while this
        // clock is still in place.
        ScopedClock scoped(clock);
        QGuiApplication::clipboard()->setText("before");
        TutorialsSheet sheet(services());
        sheet.open(tutorial("connector"));
        TutorialCopyButton *copy = detailOf(sheet)->copyButton();
        QCOMPARE(copy->labelText(), localized("tutorials.copyLink"));
        QTest::mouseClick(copy->button(), Qt::LeftButton);
        QCOMPARE(copy->labelText(), localized("tutorials.copied"));
        clock.advance(1000ms);
        QTest::mouseClick(copy->button(), Qt::LeftButton);
        // Now 1000 + 499 = 1499 ms after the first press, one short of the end.
        clock.advance(499ms);
        QCoreApplication::processEvents();
        QVERIFY(copy->isCopied());
        // At 1500 ms the mark goes. Had the second press started the time afresh, it would stay
        // until 2500 ms.
        clock.advance(1ms);
        QTRY_VERIFY(!copy->isCopied());
        QCOMPARE(copy->labelText(), localized("tutorials.copyLink"));
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(mime->text(), kMcpServerAddress);
        QCOMPARE(mime->formats(), QStringList{"text/plain"});
        clock.advance(2000ms);
        QCoreApplication::processEvents();
        QVERIFY(!copy->isCopied());

        // Back to the list and in again within the 1.5 s: the new page starts unmarked.
        QTest::mouseClick(copy->button(), Qt::LeftButton);
        sheet.stack()->pop();
        sheet.open(tutorial("connector"));
        // Looked up again because `copy` belongs to the page just popped.
        QCOMPARE(detailOf(sheet)->copyButton()->labelText(), localized("tutorials.copyLink"));
        // Runs past the end of the third press's 1.5 s now that its page has left the stack.
        clock.advance(2000ms);
    }

    void resolvesTheDemoPage()
    {
        QTemporaryDir both, tall, none;
        touch(both.filePath("x-mac.html"));
        touch(both.filePath("x-iphone.html"));
        touch(tall.filePath("x-iphone.html"));
        // The mac page wins when both exist; the flag beside the name says whether the page is
        // wide.
        QCOMPARE(resolveDemoPage("x", both.path()), std::optional(DemoPage{"x-mac.html", true}));
        QCOMPARE(resolveDemoPage("x", tall.path()), std::optional(DemoPage{"x-iphone.html", false}));
        QCOMPARE(resolveDemoPage("x", none.path()), std::nullopt);
        // This is the name the phrase tutorial carries. Without its page that tutorial would just
        // lose a section, so the absence is made a failure here.
        QVERIFY(resolveDemoPage("pick-a-phrase", kDemoFolder));

        // The section's size: wide 16:9 up to 420 high, tall 9:16 up to 520 high, centred.
        std::unique_ptr<TutorialDemoView> wide(TutorialDemoView::create("x", both.path(), {}, {}));
        QVERIFY(wide->isWide());
        // 560 * 9 / 16 = 315 is under the limit; 1000 * 9 / 16 = 562 is over it and becomes 420.
        QCOMPARE(wide->heightForWidth(560), 315);
        QCOMPARE(wide->heightForWidth(1000), 420);
        wide->resize(1000, 420);
        // At 420 high the page is 420 * 16 / 9 = 746 wide, rounded down, which leaves 127 on
        // either side.
        QCOMPARE(wide->pageRect(), QRect((1000 - 746) / 2, 0, 746, 420));
        std::unique_ptr<TutorialDemoView> narrow(TutorialDemoView::create("x", tall.path(), {}, {}));
        QVERIFY(!narrow->isWide());
        // 560 * 16 / 9 = 995 is over the limit, so 520. The page is then 520 * 9 / 16 = 292 wide,
        // with 134 on either side.
        QCOMPARE(narrow->heightForWidth(560), 520);
        narrow->resize(560, 520);
        QCOMPARE(narrow->pageRect(), QRect((560 - 292) / 2, 0, 292, 520));
        QVERIFY(!TutorialDemoView::create("x", none.path(), {}, {}));

        // No page: the tutorial page has no demonstration section at all.
        TutorialDetailView page(tutorial("phrase"), services(none.path()));
        QVERIFY(!page.demo());
        QVERIFY(!page.sections().contains("tutorialDemo"));
    }

    // Without the web view module the demonstration's place says why, and nothing breaks.
    void withoutTheWebModuleTheDemoSaysSo()
    {
        QTemporaryDir pages, noModules;
        touch(pages.filePath("x-mac.html"));
        std::unique_ptr<TutorialDemoView> demo(
            TutorialDemoView::create("x", pages.path(), {}, platform::ModuleLoader({noModules.path()})));
        demo->resize(560, 315);
        // isVisible() is true only once the parents are shown as well, so the wait below needs
        // this.
        demo->show();
        DemoWebView *web = demo->webView();
        QTRY_VERIFY(web->unavailableNotice() && web->unavailableNotice()->isVisible());
        QVERIFY(!web->view());
        QVERIFY(!web->loadingSpinner());
        QCOMPARE(web->unavailableNotice()->text(), localized("tutorials.demoUnavailable"));
        QVERIFY(!web->hasLoaded());
    }
};

// Widgets and the clipboard need a GUI application object, unlike the tests that use
// QTEST_GUILESS_MAIN.
QTEST_MAIN(TstTutorials)
#include "tst_tutorials.moc"
