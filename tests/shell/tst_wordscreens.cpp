/*
 * Builds program screens through ProgramScreens against a fake back end and checks where they
 * lead. Each test makes its own stores, puts their pointers in an AppContext and asks create() for
 * a tab or a sheet as a plain QWidget, which it then casts or searches for the view it needs. One
 * test emits a list's openTerm signal and follows the depth of the tab's NavStack; the other asks
 * the word list for its sheet and reads the search field. The back end from init() has to be
 * running first, because the stores take its client.
 */
#include "support/TestServices.h"
#include "BackendFixture.h"

#include "addword/ui/AddWordFlow.h"
#include "addword/ui/AddWordSearchView.h"
#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "core/net/APIClient.h"
#include "shell/ui/Adapters.h"
#include "StandinServices.h"
#include "ui/Sheets.h"
#include "wordcard/ui/WordLabView.h"
#include "words/WordsStore.h"
#include "words/ui/SearchView.h"
#include "words/ui/WordsView.h"

#include <QLineEdit>
#include <QTest>

using namespace vesk;
using namespace vesk::test;

// The Words and Search tabs open the screen of a term in their own navigation stack.
class TstWordScreens : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so no scripted route or recorded request
    // carries over. A request that no route here matches gets the 404 of the fallback.
    void init()
    {
        QVERIFY(startBackend());
        fake->on("GET", "/words", Response::data(QJsonArray{}));
        fake->on("GET", "/search/recent", Response::data(QJsonArray{}));
        fake->on("POST", "/word-chats", Response::error(500, "down"));
    }
    void cleanup()
    {
        stopBackend();
    }

    void openTermPushesTheWordScreen_data()
    {
        // The enum travels as an int and is cast back in the test, so it needs no meta type of its
        // own.
        QTest::addColumn<int>("screen");
        QTest::addRow("words") << int(shell::Screen::Words);
        QTest::addRow("search") << int(shell::Screen::Search);
    }
    void openTermPushesTheWordScreen()
    {
        QFETCH(int, screen);
        Drafts drafts;
        auth::AuthStore auth{*client, drafts};
        words::WordsStore words(*client);
        shell::standin::Screens fallback;
        AppContext context;
        context.client = client.get();
        context.auth = &auth;
        context.words = &words;
        context.defaults = &testDefaults();
        shell::ui::ProgramScreens screens(context, &fallback);
        // Declared last and so destroyed first: the widgets go while the stores, the context and
        // the fallback are still there.
        std::unique_ptr<QWidget> tab(screens.create(shell::Screen(screen), {}, nullptr));
        auto *stack = qobject_cast<vesk::ui::NavStack *>(tab.get());
        QVERIFY(stack);
        QCOMPARE(stack->depth(), 1);
        // The view found inside tells the two rows apart. Emitting its signal takes the place of a
        // click on a term.
        if (auto *list = tab->findChild<words::ui::WordsView *>())
            Q_EMIT list->openTerm(QStringLiteral("run"));
        else
            Q_EMIT tab->findChild<words::ui::SearchView *>()->openTerm(QStringLiteral("run"));
        QCOMPARE(stack->depth(), 2);
        // The word screen may be the pushed page itself or sit inside it; the key press below
        // allows for both in the same way.
        QVERIFY(stack->currentPage()->findChild<wordcard::ui::WordLabView *>()
                || qobject_cast<wordcard::ui::WordLabView *>(stack->currentPage()));

        // Escape goes back from the word screen; at the tab's root it does nothing more.
        tab->resize(900, 700);
        tab->show();
        auto *lab = stack->currentPage()->findChild<wordcard::ui::WordLabView *>();
        QTest::keyClick(lab ? static_cast<QWidget *>(lab) : stack->currentPage(), Qt::Key_Escape);
        QCOMPARE(stack->depth(), 1);
        QTest::keyClick(stack->currentPage(), Qt::Key_Escape);
        QCOMPARE(stack->depth(), 1);
    }

    // The word list's not-in-the-list card and the tab bar open the program's add-word sheet.
    void theAddWordSheetOpensFromTheWordListWithItsText()
    {
        fake->on("GET", "/vocabulary/random", Response::data(QJsonArray{}));
        Drafts drafts;
        auth::AuthStore auth{*client, drafts};
        words::WordsStore words(*client);
        shell::standin::Screens fallback;
        AppContext context;
        context.client = client.get();
        context.auth = &auth;
        context.words = &words;
        context.defaults = &testDefaults();
        shell::ui::ProgramScreens screens(context, &fallback);
        std::unique_ptr<QWidget> tab(screens.create(shell::Screen::Words, {}, nullptr));
        tab->resize(900, 700);
        tab->show();
        auto *list = tab->findChild<words::ui::WordsView *>();
        QVERIFY(list);
        // The blanks at both ends must be gone from the field, while the one inside the phrase
        // stays.
        list->showAdd(QStringLiteral(" take off "));
        auto *flow = qobject_cast<addword::ui::AddWordFlow *>(list->presentedSheet());
        QVERIFY(flow);
        QCOMPARE(flow->searchView()->field()->text(), QStringLiteral("take off"));
        list->closeSheet();

        std::unique_ptr<QWidget> sheet(screens.create(shell::Screen::AddWord, {}, nullptr));
        // The first sheet has been closed, so the pointer moves to this one, whose field must not
        // show the earlier text.
        flow = qobject_cast<addword::ui::AddWordFlow *>(sheet.get());
        QVERIFY(flow);
        QVERIFY(flow->searchView()->field()->text().isEmpty());
    }
};

QTEST_MAIN(TstWordScreens)
#include "tst_wordscreens.moc"
