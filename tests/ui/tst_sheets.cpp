#include "ui/BarButton.h"
#include "ui/ConfirmationSheet.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vesk::ui;

namespace {

class HookedPage : public QWidget, public NavPage
{
public:
    int appearedCount = 0;
    int disappearedCount = 0;
    void appeared() override { ++appearedCount; }
    std::function<void()> onDisappeared;
    void disappeared() override
    {
        ++disappearedCount;
        if (onDisappeared)
            onDisappeared();
    }
};

// A field that holds a draft once something is typed in it.
class DraftField : public QLineEdit, public DraftHolder
{
public:
    bool hasUnsavedChanges() const override { return !text().isEmpty(); }
};

struct WordRoute
{
    QString id;
};

} // namespace

Q_DECLARE_METATYPE(WordRoute)
Q_DECLARE_METATYPE(vesk::ui::SheetKind)

class TstSheets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sheetSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("card");
        QTest::addRow("room for the ideal size") << QSize(1100, 760) << QSize(600, 680);
        QTest::addRow("short window") << QSize(900, 650) << QSize(600, 602);
        QTest::addRow("never below the minimum") << QSize(500, 400) << QSize(560, 560);
    }
    void sheetSize()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, card);
        QWidget host;
        host.resize(window);
        host.show();
        Sheet *sheet = Sheet::present(&host, new QWidget());
        QCOMPARE(sheet->cardGeometry().size(), card);
        QCOMPARE(sheet->cardGeometry().center(), QRect(QPoint(0, 0), window).center());
    }

    void aContentOfFixedSizeKeepsItsSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("card");
        QTest::addRow("room for it") << QSize(1100, 760) << QSize(560, 640);
        QTest::addRow("a short window cuts it") << QSize(1100, 600) << QSize(560, 552);
    }
    void aContentOfFixedSizeKeepsItsSize()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, card);
        QWidget host;
        host.resize(window);
        host.show();
        auto *content = new QWidget();
        content->setFixedSize(560, 640);
        Sheet *sheet = Sheet::present(&host, content);
        QCOMPARE(sheet->cardGeometry().size(), card);
        QCOMPARE(sheet->cardGeometry().center(), QRect(QPoint(0, 0), window).center());
    }

    void sheetClosesOnItsButtonAndOnEscape()
    {
        QWidget host;
        host.resize(1100, 760);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        auto *content = new QLineEdit();
        QPointer<Sheet> sheet = Sheet::present(&host, content);
        QSignalSpy closed(sheet.data(), &Sheet::closed);
        QCOMPARE(sheet->closeButton()->accessibleName(), QStringLiteral("Close"));
        // 12 px from the card's top and trailing edges.
        const QRect card = sheet->cardGeometry();
        QCOMPARE(sheet->closeButton()->geometry().topRight(), QPoint(card.width() - 12 - 1, 12));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!sheet);

        QPointer<Sheet> second = Sheet::present(&host, new QLineEdit());
        QSignalSpy closedToo(second.data(), &Sheet::closed);
        QVERIFY(second->content()->hasFocus());
        QTest::keyClick(second->content(), Qt::Key_Escape);
        QCOMPARE(closedToo.size(), 1);
        QTRY_VERIFY(!second);
    }

    // The learner's ways out of a sheet or of a page pushed inside one: at once while nothing
    // is typed; with a draft, only after "Discard" (Keep editing and Escape keep everything).
    void leavingADraftAsksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addRow("sheet's close button") << "close";
        QTest::addRow("Escape in a sheet") << "escape";
        QTest::addRow("page's back circle") << "page back";
        QTest::addRow("Escape in a page") << "page escape";
    }
    void leavingADraftAsksFirst()
    {
        QFETCH(QString, way);
        QWidget host;
        host.resize(1100, 760);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        const bool onPage = way.startsWith("page");
        QPointer<Sheet> sheet;
        QPointer<NavStack> nav;
        const auto open = [&]() -> DraftField * {
            auto *field = new DraftField();
            if (onPage) {
                nav = new NavStack(new QWidget());
                sheet = Sheet::present(&host, nav);
                nav->push(withSheetHeader(field, QStringLiteral("Edit")));
            } else {
                sheet = Sheet::present(&host, field);
            }
            return field;
        };
        const auto leave = [&](QWidget *field) {
            if (way == "close")
                QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
            else if (way == "page back")
                QTest::mouseClick(nav->currentPage()->findChild<QAbstractButton *>(QStringLiteral("sheetBack")), Qt::LeftButton);
            else
                QTest::keyClick(field, Qt::Key_Escape);
        };
        const auto left = [&] { return onPage ? nav->depth() == 1 : sheet.isNull(); };
        const auto question = [&] { return host.findChild<ConfirmationSheet *>(QStringLiteral("discardChanges")); };

        QPointer<DraftField> field = open();
        leave(field);
        QTRY_VERIFY(left());
        QVERIFY(!question());
        if (sheet)
            sheet->close();

        field = open();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "an example");
        leave(field);
        ConfirmationSheet *ask = question();
        QVERIFY(ask);
        QCOMPARE(ask->titleLabel()->text(), "Discard changes?");
        QCOMPARE(ask->cancelButton()->text(), "Keep editing");
        QCOMPARE(ask->destructiveButton()->text(), "Discard");
        QVERIFY(!left());

        QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!question());
        QVERIFY(!left());
        QCOMPARE(field->text(), "an example");
        if (way.contains("escape"))
            QTRY_VERIFY(field->hasFocus()); // typing goes on where it was

        leave(field);
        QVERIFY(question());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!question());
        QVERIFY(!left());
        QCOMPARE(field->text(), "an example");

        leave(field);
        QVERIFY(question());
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_VERIFY(left());
        QTRY_VERIFY(!field);
    }

    void fullSheetHasNoCloseButton()
    {
        QWidget host;
        host.resize(1100, 760);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        auto *content = new QLineEdit();
        FullSheet full(&host, [&content] { return content; });
        QSignalSpy presented(&full, &FullSheet::presentedChanged);
        full.setPresented(true);
        QVERIFY(full.isPresented());
        QCOMPARE(full.sheet()->closeButton(), nullptr);
        QCOMPARE(full.sheet()->cardGeometry(), host.rect());
        QTest::keyClick(content, Qt::Key_Escape);
        QVERIFY(full.isPresented());
        QVERIFY(dismiss(content)); // closes through its content
        QVERIFY(!full.isPresented());
        QCOMPARE(presented.size(), 2);
    }

    // A window (or its content, rebuilt) that goes with a sheet open takes the sheet down with it:
    // nothing the sheet does on the way (closing, handing the focus back) reaches a widget that
    // is already being destroyed.
    void aWindowGoesWithItsSheetOpen_data()
    {
        QTest::addColumn<SheetKind>("kind");
        QTest::addColumn<bool>("fromScreen");
        QTest::addColumn<QString>("focusedBefore");
        QTest::addColumn<bool>("contentOnly");
        QTest::newRow("the window had the focus") << SheetKind::Standard << true << "window" << false;
        QTest::newRow("the screen had the focus") << SheetKind::Standard << true << "screen" << false;
        QTest::newRow("a field had the focus") << SheetKind::Standard << true << "field" << false;
        QTest::newRow("full sheet") << SheetKind::Full << true << "window" << false;
        QTest::newRow("presented from the window") << SheetKind::Standard << false << "window" << false;
        QTest::newRow("content goes, the content had the focus") << SheetKind::Standard << true << "root" << true;
        QTest::newRow("content goes, the screen had the focus") << SheetKind::Standard << true << "screen" << true;
        QTest::newRow("content goes, full sheet") << SheetKind::Full << true << "root" << true;
    }
    void aWindowGoesWithItsSheetOpen()
    {
        QFETCH(SheetKind, kind);
        QFETCH(bool, fromScreen);
        QFETCH(QString, focusedBefore);
        QFETCH(bool, contentOnly);
        auto *window = new QWidget();
        window->setFocusPolicy(Qt::StrongFocus);
        window->resize(1100, 760);
        auto *root = new QWidget(window);
        root->setFocusPolicy(Qt::StrongFocus);
        markSheetHost(root);
        root->setGeometry(window->rect());
        auto *screen = new QWidget(root);
        screen->setFocusPolicy(Qt::StrongFocus);
        screen->setGeometry(root->rect());
        auto *field = new QLineEdit(screen);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget *focused = focusedBefore == "window" ? window
            : focusedBefore == "root"               ? root
            : focusedBefore == "screen"             ? screen
                                                    : field;
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        auto *content = new QLineEdit();
        QPointer<Sheet> sheet = Sheet::present(fromScreen ? static_cast<QWidget *>(field) : window, content, kind);
        QCOMPARE(sheet->parentWidget(), root);
        QVERIFY(content->hasFocus());

        delete (contentOnly ? root : window);
        QVERIFY(!sheet);
        // Nothing gone keeps the focus.
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(!focus || (contentOnly && focus == window));
        if (contentOnly)
            delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A sheet bound to the screen that presented it closes when only that screen goes, and the
    // focus goes back to where it was.
    void aSheetClosesWhenItsScreenGoes()
    {
        QWidget window;
        window.resize(1100, 760);
        auto *root = new QWidget(&window);
        markSheetHost(root);
        root->setGeometry(window.rect());
        auto *outside = new QLineEdit(root);
        auto *screen = new QWidget(root);
        auto *field = new QLineEdit(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        QTRY_VERIFY(outside->hasFocus());
        QPointer<Sheet> sheet = Sheet::present(field, new QLineEdit());
        QSignalSpy closed(sheet.data(), &Sheet::closed);
        QVERIFY(!outside->hasFocus());

        delete screen;
        QTRY_VERIFY(!sheet);
        QCOMPARE(closed.size(), 1);
        QVERIFY(outside->hasFocus());
    }

    // A screen centred in a frame, behind the window's back button, still hears it appear.
    void hooksReachAFramedScreen()
    {
        auto *nav = new NavStack(new QWidget());
        QWidget host;
        nav->setParent(&host);
        host.show();
        auto *page = new HookedPage();
        nav->push(withWindowBack(new ScreenFrame(page, 820)));
        QCOMPARE(page->appearedCount, 1);
        nav->pop();
        QCOMPARE(page->disappearedCount, 1);
    }

    void aPagePushedInsideASheetPopsOnlyItself()
    {
        QWidget host;
        host.resize(1100, 760);
        host.show();
        auto *root = new HookedPage();
        auto *nav = new NavStack(root);
        QPointer<Sheet> sheet = Sheet::present(&host, nav);
        auto *page = new HookedPage();
        nav->push(withSheetHeader(page, QStringLiteral("Preferences")));
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(root->disappearedCount, 1);
        QCOMPARE(page->appearedCount, 1);
        auto *title = nav->currentPage()->findChild<QLabel *>(QStringLiteral("sheetTitle"));
        QCOMPARE(title->text(), QStringLiteral("Preferences"));
        auto *back = nav->currentPage()->findChild<QAbstractButton *>(QStringLiteral("sheetBack"));
        QCOMPARE(back->accessibleName(), QStringLiteral("Back"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(page->disappearedCount, 1);
        QCOMPARE(root->appearedCount, 2);
        QVERIFY(sheet); // the sheet stays open
        QVERIFY(sheet->isVisible());
    }

    void windowDestinationsGetTheBackButton()
    {
        auto *root = new HookedPage();
        NavStack nav(root);
        nav.resize(800, 600);
        nav.show();
        QString built;
        windowDestination<WordRoute>(&nav, [&built](const WordRoute &route) {
            built = route.id;
            return new QWidget();
        });
        QVERIFY(!nav.pushValue(QVariant(42))); // no destination for this type
        QVERIFY(nav.pushValue(QVariant::fromValue(WordRoute{QStringLiteral("w1")})));
        QCOMPARE(built, QStringLiteral("w1"));
        auto *back = nav.currentPage()->findChild<BarButton *>(QStringLiteral("windowBack"));
        QVERIFY(back);
        QCOMPARE(back->systemImage(), QStringLiteral("chevron.left"));
        QCOMPARE(back->toolTip(), QStringLiteral("Back"));
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.currentPage(), root);
        QVERIFY(!nav.pop()); // the root stays
    }

    void viewBoundWorkEndsWithTheStack()
    {
        int stopped = 0;
        auto *page = new HookedPage();
        page->onDisappeared = [&stopped] { ++stopped; };
        auto *nav = new NavStack(page);
        QCOMPARE(page->appearedCount, 1);
        // Qt's show and hide events (window minimised and restored) do not count.
        nav->show();
        nav->hide();
        nav->show();
        QCOMPARE(page->appearedCount, 1);
        QCOMPARE(stopped, 0);
        delete nav;
        QCOMPARE(stopped, 1);
    }

    void screenFrame_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QRect>("screen");
        QTest::addRow("wide window: centred") << 1300 << QRect(240, 0, 820, 600);
        QTest::addRow("narrow window: full width") << 700 << QRect(0, 0, 700, 600);
    }
    void screenFrame()
    {
        QFETCH(int, window);
        QFETCH(QRect, screen);
        auto *content = new QWidget();
        ScreenFrame frame(content, 820);
        frame.resize(window, 600);
        frame.show();
        QCOMPARE(content->geometry(), screen);
    }

    void searchField()
    {
        PageSearchField field(QStringLiteral("Search"));
        field.resize(760, 80);
        field.show();
        QVERIFY(QTest::qWaitForWindowActive(&field));
        QVERIFY(field.clearButton()->isHidden());
        QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Search"));
        // At most 640 wide, centred in a 760-wide screen.
        QCOMPARE(field.capsule()->width(), 640);
        QCOMPARE(field.capsule()->geometry().center().x(), 380 - 1);
        field.lineEdit()->clearFocus();
        QTRY_VERIFY(!field.isFocused());
        field.lineEdit()->setFocus();
        QTRY_VERIFY(field.isFocused());
        QTest::keyClicks(field.lineEdit(), QStringLiteral("a"));
        QVERIFY(field.clearButton()->isVisible());
        QSignalSpy changed(&field, &PageSearchField::textChanged);
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        QCOMPARE(field.text(), QString());
        QCOMPARE(changed.size(), 1);
        QVERIFY(field.clearButton()->isHidden());
    }

    void sheetCancelShowsNothing()
    {
        bool built = false;
        SheetCancel cancel([&built] {
            built = true;
            return new QWidget();
        });
        QVERIFY(!built);
        QVERIFY(cancel.isHidden());
        QCOMPARE(cancel.size(), QSize(0, 0));
    }
};

QTEST_MAIN(TstSheets)
#include "tst_sheets.moc"
