/*
 * Checks how sheets and page stacks are laid out, closed and destroyed, and where the keyboard
 * goes while they are open. Tests present content over a host window with Sheet::present or push
 * pages on a NavStack, then act through mouse and key events and look at geometry, focus and
 * signals. A closed sheet is deleted a little later, so its end is awaited through a QPointer and
 * QTRY_VERIFY, while its signals are checked at once. Tests that read the focus first wait for an
 * active window, and CoveredWindow gives the layer tests something to cover.
 */
#include "core/i18n/Localization.h"
#include "ui/BarButton.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/FocusLayer.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vesk::ui;

namespace {

// Counts the hooks that a NavStack calls on its pages, so a test can tell a page that was covered
// or popped from one whose widget was merely hidden.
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
        // The callback is optional: calling an empty std::function throws, so a page without one
        // skips it.
        if (onDisappeared)
            onDisappeared();
    }
};

// A field that holds a draft once something is typed in it.
class DraftField : public QLineEdit, public DraftHolder
{
public:
    // Worked out from the text at each call, so a field typed in and then emptied holds no draft.
    bool hasUnsavedChanges() const override { return !text().isEmpty(); }
};

// A type of its own, because windowDestination registers a builder by the type of the value
// pushed.
struct WordRoute
{
    QString id;
};

// A window with a screen of buttons under a tab bar of buttons, the way the program lays out its
// tabs, for the layers over it to cover.
struct CoveredWindow
{
    // Declared before root, since members are initialised in this order and root takes the
    // window's address as its parent. The window's destructor then deletes root, the buttons and
    // any sheet still on root.
    QWidget window;
    QWidget *root = new QWidget(&window);
    QList<QPushButton *> beneath;
    int pressedBeneath = 0;

    CoveredWindow()
    {
        window.resize(1000, 720);
        // Sheets presented from anywhere inside become children of root, not of the widget that
        // presented them. The stacking test relies on this when it reads root's child order.
        markSheetHost(root);
        auto *column = new QVBoxLayout(root);
        for (const char *name : {"screenButton", "screenOther", "tabHome", "tabWords"}) {
            auto *button = new QPushButton(QString::fromLatin1(name));
            button->setObjectName(QString::fromLatin1(name));
            // A press that gets through to a covered button raises this count, so the layer tests
            // expect it to stay 0.
            QObject::connect(button, &QAbstractButton::clicked, [this] { ++pressedBeneath; });
            column->addWidget(button);
            beneath << button;
        }
        // No layout holds root in the window, so it gets its size by hand.
        root->resize(window.size());
        window.show();
    }
    // To be checked before anything that reads the focus widget: without an active window there is
    // none to read.
    bool active() { return QTest::qWaitForWindowActive(&window); }
    // A sheet's content of a field and two buttons.
    static QWidget *form(const QString &name)
    {
        // Starts without a parent; the caller hands it to Sheet::present, which places it in the
        // card.
        auto *content = new QWidget;
        content->setObjectName(name);
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLineEdit);
        column->addWidget(new QPushButton(QStringLiteral("One")));
        column->addWidget(new QPushButton(QStringLiteral("Two")));
        return content;
    }
    // A sheet whose content only has buttons, as a session or a quiz has.
    static QWidget *buttons(const QString &name)
    {
        auto *content = new QWidget;
        content->setObjectName(name);
        auto *column = new QVBoxLayout(content);
        // The buttons are labelled 0 to 2 in layout order, so the first control is the one
        // labelled "0".
        for (int i = 0; i < 3; ++i)
            column->addWidget(new QPushButton(QString::number(i)));
        return content;
    }
    // Where the layer kinds of the program lie: answers the layer on top.
    QWidget *open(const QString &kind)
    {
        // The names are the row names of tabStaysInTheTopLayer_data; a name not listed here falls
        // through to nullptr.
        if (kind == "standard")
            return Sheet::present(root, form(kind));
        if (kind == "full")
            return Sheet::present(root, buttons(kind), SheetKind::Full);
        if (kind == "sheet over a sheet") {
            // The lower sheet is only there to be covered; the second one is returned.
            Sheet::present(root, form("under"));
            return Sheet::present(root, buttons(kind));
        }
        if (kind == "overlay inside a full sheet") {
            // A pause screen laid over a session's steps, inside the session's sheet.
            QWidget *session = buttons(kind);
            // Presented before the overlay is built, so that session->rect() below is its size in
            // the sheet and not that of a widget not yet laid out.
            Sheet::present(root, session, SheetKind::Full);
            auto *overlay = new QWidget(session);
            auto *row = new QVBoxLayout(overlay);
            row->addWidget(new QPushButton(QStringLiteral("Resume")));
            row->addWidget(new QPushButton(QStringLiteral("Exit")));
            overlay->setGeometry(session->rect());
            // Makes topLayer answer the overlay rather than the sheet around it, so Tab has to
            // stay on its two buttons and leave the session's three out.
            markFocusLayer(overlay);
            // A child added to a parent that is already visible stays hidden until it is shown.
            overlay->show();
            overlay->raise();
            overlay->setFocus();
            return overlay;
        }
        return nullptr;
    }
};

} // namespace

// Lets a QVariant carry the route through pushValue, and a data column carry a SheetKind.
Q_DECLARE_METATYPE(WordRoute)
Q_DECLARE_METATYPE(vesk::ui::SheetKind)

class TstSheets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sheetSize_data()
    {
        QTest::addColumn<QSize>("window");
        // The card keeps 24 px free on each side: a height of 760 leaves 712, so the ideal 680
        // fits, while 650 leaves 602. At 500 by 400 only 452 by 352 remain, and the minimum of 560
        // each way wins, so the card is larger than its window.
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
        // Holds for the card that is larger than its window too: 560 px in a window of 500 sticks
        // out by 30 px on the left and on the right.
        QCOMPARE(sheet->cardGeometry().center(), QRect(QPoint(0, 0), window).center());
    }

    void aContentOfFixedSizeKeepsItsSize_data()
    {
        QTest::addColumn<QSize>("window");
        // A fixed size takes the place of the ideal one and of the minimum too: in a window 600
        // high, 600 - 48 = 552 is left, which is less than the 560 that other content would keep.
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
        // Set before presenting, because the card's geometry is read straight after it.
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
        // The QPointer turns null when the sheet is deleted, which may come after closed() is
        // emitted. That is why the signal is checked at once and the deletion with a wait.
        QPointer<Sheet> sheet = Sheet::present(&host, content);
        QSignalSpy closed(sheet.data(), &Sheet::closed);
        QCOMPARE(sheet->closeButton()->accessibleName(), QStringLiteral("Close"));
        // 12 px from the card's top and trailing edges.
        const QRect card = sheet->cardGeometry();
        // The button's geometry is relative to the card, and QRect's right edge is left + width -
        // 1: in a card 600 wide the corner lies at x = 587.
        QCOMPARE(sheet->closeButton()->geometry().topRight(), QPoint(card.width() - 12 - 1, 12));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!sheet);

        QPointer<Sheet> second = Sheet::present(&host, new QLineEdit());
        QSignalSpy closedToo(second.data(), &Sheet::closed);
        // The content has the focus without a click, so the Escape below starts where a user's key
        // would.
        QVERIFY(second->content()->hasFocus());
        QTest::keyClick(second->content(), Qt::Key_Escape);
        QCOMPARE(closedToo.size(), 1);
        QTRY_VERIFY(!second);
    }

    // The learner's ways out of a sheet or of a page pushed inside one: at once while nothing
    // is typed; with a draft, only after "Discard" (Keep editing and Escape keep everything).
    void leavingADraftAsksFirst_data()
    {
        // The test matches these words: one that starts with "page" runs on a page pushed inside
        // the sheet, and one that contains "escape" is a key press instead of a click.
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
                // The stack goes into the sheet first and the field's page is pushed on it
                // afterwards, so the depth is 2 while the field is shown, and the page's header
                // brings the sheetBack button.
                nav = new NavStack(new QWidget());
                sheet = Sheet::present(&host, nav);
                nav->push(withSheetHeader(field, QStringLiteral("Edit")));
            } else {
                sheet = Sheet::present(&host, field);
            }
            return field;
        };
        // Escape is sent to the field itself. The other ways click a button that is looked up at
        // each call, because open() builds new widgets every time.
        const auto leave = [&](QWidget *field) {
            if (way == "close")
                QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
            else if (way == "page back")
                QTest::mouseClick(nav->currentPage()->findChild<QAbstractButton *>(QStringLiteral("sheetBack")), Qt::LeftButton);
            else
                QTest::keyClick(field, Qt::Key_Escape);
        };
        // Leaving a page means only that the stack is back at its root, with the sheet still open.
        // In the other ways the sheet itself has to be gone.
        const auto left = [&] { return onPage ? nav->depth() == 1 : sheet.isNull(); };
        // Searched by name at each call, so it answers null once the question has been deleted.
        const auto question = [&] { return host.findChild<ConfirmationSheet *>(QStringLiteral("discardChanges")); };

        QPointer<DraftField> field = open();
        leave(field);
        QTRY_VERIFY(left());
        QVERIFY(!question());
        // After a page way the sheet still stands with its root page, and the next open() would
        // put a second one over it.
        if (sheet)
            sheet->close();

        field = open();
        QTRY_VERIFY(field->hasFocus());
        // The typed text makes hasUnsavedChanges true, so the next leave has to ask instead of
        // going through.
        QTest::keyClicks(field, "an example");
        leave(field);
        // Taken without a wait: the question has to be there as soon as the click or the key press
        // returns.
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
        // Checked only for the key ways, where no click on another button came before the
        // question.
        if (way.contains("escape"))
            QTRY_VERIFY(field->hasFocus()); // typing goes on where it was

        leave(field);
        QVERIFY(question());
        // The key goes to whatever holds the focus, which has to lie in the question by now. It
        // counts as keeping the draft, just like the cancel button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!question());
        QVERIFY(!left());
        QCOMPARE(field->text(), "an example");

        leave(field);
        QVERIFY(question());
        // Discarding finishes the leave that was held back: the page is popped or the sheet
        // closed, and the field is deleted with it.
        QTest::mouseClick(question()->destructiveButton(), Qt::LeftButton);
        QTRY_VERIFY(left());
        QTRY_VERIFY(!field);
    }

    void questionButtonsShowTheirWholeLabels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("destructive"); // empty: the discard question
        QTest::addColumn<bool>("sideBySide");
        // The first two rows leave the label empty to get the real discard question in each
        // language. The last one gives a label so long that the two buttons no longer fit in one
        // row.
        QTest::addRow("discard question, English") << "en" << "" << true;
        QTest::addRow("discard question, Russian") << "ru" << "" << true;
        QTest::addRow("labels too long for one row") << "ru" << "Удалить все сохранённые слова" << false;
    }
    void questionButtonsShowTheirWholeLabels()
    {
        QFETCH(QString, language);
        QFETCH(QString, destructive);
        QFETCH(bool, sideBySide);
        vesk::Localization::shared().setCurrentLang(language == "ru" ? vesk::AppLang::ru : vesk::AppLang::en);
        // The language is shared by the whole program and a failed check returns early, so a guard
        // puts English back for the tests that compare English texts.
        const auto restore = qScopeGuard([] { vesk::Localization::shared().setCurrentLang(vesk::AppLang::en); });
        QWidget host;
        host.resize(1100, 760);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *field = new DraftField();
        Sheet::present(&host, field);
        ConfirmationSheet *ask = nullptr;
        if (destructive.isEmpty()) {
            // One letter is enough for a draft, and Escape then brings up the question with its
            // own labels.
            QTest::keyClicks(field, "x");
            QTest::keyClick(field, Qt::Key_Escape);
            ask = host.findChild<ConfirmationSheet *>(QStringLiteral("discardChanges"));
        } else {
            // Both labels are given here, and the action is empty because no button of this
            // question gets pressed.
            ask = ConfirmationSheet::ask(&host, "?", {}, destructive, [] {}, "Продолжить правку");
        }
        QVERIFY(ask);
        QCOMPARE(ask->buttonsSideBySide(), sideBySide);
        // The geometry is read only once the buttons are visible, so that it is the laid-out one.
        QTRY_VERIFY(ask->cancelButton()->isVisible());
        const QRect cancel = ask->cancelButton()->geometry();
        const QRect confirm = ask->destructiveButton()->geometry();
        QVERIFY(!cancel.intersects(confirm));
        for (QAbstractButton *button : {ask->cancelButton(), ask->destructiveButton()}) {
            QVERIFY(ask->rect().contains(button->geometry()));
            // The label is measured in the button's own font and needs the inset on both sides of
            // it: a label of 100 px needs a button of at least 100 + 2 * textInset.
            const int label = button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(button->width() >= label + 2 * ButtonStyle::textInset,
                     qPrintable(QStringLiteral("\"%1\" is cut: %2 px for %3 px").arg(button->text()).arg(button->width()).arg(label)));
        }
    }

    void fullSheetHasNoCloseButton()
    {
        QWidget host;
        host.resize(1100, 760);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        auto *content = new QLineEdit();
        // The function supplies the sheet's content. Keeping the pointer outside lets the test
        // send keys to it and close the sheet from it.
        FullSheet full(&host, [&content] { return content; });
        QSignalSpy presented(&full, &FullSheet::presentedChanged);
        full.setPresented(true);
        QVERIFY(full.isPresented());
        QCOMPARE(full.sheet()->closeButton(), nullptr);
        QCOMPARE(full.sheet()->cardGeometry(), host.rect());
        QTest::keyClick(content, Qt::Key_Escape);
        QVERIFY(full.isPresented());
        // dismiss starts from a widget inside the sheet, so content can close a sheet that it
        // holds no pointer to.
        QVERIFY(dismiss(content)); // closes through its content
        QVERIFY(!full.isPresented());
        // One change for opening and one for closing; the Escape that was ignored adds none.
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
        // With fromScreen the sheet is presented from the field deep inside the screen, otherwise
        // from the window. With contentOnly just root is deleted and the window stays.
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
        // This is the widget that had the focus before the sheet, so each row tries another place
        // for the focus to return to while the widgets are going away.
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        auto *content = new QLineEdit();
        QPointer<Sheet> sheet = Sheet::present(fromScreen ? static_cast<QWidget *>(field) : window, content, kind);
        // Whichever widget presents it, the sheet is a child of the marked host, so deleting root
        // or window takes it along.
        QCOMPARE(sheet->parentWidget(), root);
        QVERIFY(content->hasFocus());

        // Happens with the sheet open and its content focused. Children are deleted within the
        // same call, so the sheet is gone on the next line without a wait.
        delete (contentOnly ? root : window);
        QVERIFY(!sheet);
        // Nothing gone keeps the focus.
        QWidget *focus = QApplication::focusWidget();
        // With the whole window deleted no widget may have the focus; with only root deleted the
        // window itself may have it.
        QVERIFY(!focus || (contentOnly && focus == window));
        if (contentOnly)
            delete window;
        // Runs the deletions still queued by deleteLater now, so that trouble with a destroyed
        // widget shows in this row and not in a later test.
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
        // A sibling of screen and not a child, so it outlives screen and can take the focus back.
        auto *outside = new QLineEdit(root);
        auto *screen = new QWidget(root);
        auto *field = new QLineEdit(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        QTRY_VERIFY(outside->hasFocus());
        // Presented from inside screen but hosted by root: deleting screen does not delete the
        // sheet along with it, so the sheet has to notice and close.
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
        // Makes host the owner, which deletes the stack and its pages at the end.
        nav->setParent(&host);
        host.show();
        auto *page = new HookedPage();
        // The page lies two wrappers deep, and the stack is handed only the outer one, so the
        // hooks have to be found inside it.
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
        // The root page appears when the stack is built, disappears under the pushed page and
        // appears again after Back. That makes 1 disappearance here and 2 appearances at the end.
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
        // Registers a builder for one route type; built records the route that it was called with.
        windowDestination<WordRoute>(&nav, [&built](const WordRoute &route) {
            built = route.id;
            return new QWidget();
        });
        // An int matches no registered type, so nothing is pushed and the answer is false.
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
        // At depth 1 pop refuses and answers false, so the stack is not left without a page.
        QVERIFY(!nav.pop()); // the root stays
    }

    void viewBoundWorkEndsWithTheStack()
    {
        int stopped = 0;
        auto *page = new HookedPage();
        // Counted in a local variable, which can still be read after the stack has been deleted.
        page->onDisappeared = [&stopped] { ++stopped; };
        auto *nav = new NavStack(page);
        // Building the stack already counts as appearing, before anything is shown.
        QCOMPARE(page->appearedCount, 1);
        // Qt's show and hide events (window minimised and restored) do not count.
        nav->show();
        nav->hide();
        nav->show();
        QCOMPARE(page->appearedCount, 1);
        QCOMPARE(stopped, 0);
        // Deleting the stack calls disappeared() on the page, so work bound to the page ends even
        // without a pop.
        delete nav;
        QCOMPARE(stopped, 1);
    }

    void screenFrame_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QRect>("screen");
        // The spare width is split between both sides: (1300 - 820) / 2 = 240. A window narrower
        // than 820 gives its whole width to the content, from x = 0.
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
        // The capsule covers x from 60 to 699, and QRect::center rounds (60 + 699) / 2 down to
        // 379.
        QCOMPARE(field.capsule()->geometry().center().x(), 380 - 1);
        // Drops any focus that the field got on opening, so the check after setFocus sees a real
        // change.
        field.lineEdit()->clearFocus();
        QTRY_VERIFY(!field.isFocused());
        field.lineEdit()->setFocus();
        QTRY_VERIFY(field.isFocused());
        QTest::keyClicks(field.lineEdit(), QStringLiteral("a"));
        QVERIFY(field.clearButton()->isVisible());
        // Attached after the typing, so the one signal counted is that of the clear button.
        QSignalSpy changed(&field, &PageSearchField::textChanged);
        QTest::mouseClick(field.clearButton(), Qt::LeftButton);
        QCOMPARE(field.text(), QString());
        QCOMPARE(changed.size(), 1);
        QVERIFY(field.clearButton()->isHidden());
    }

    // Tab and Shift+Tab go round the top layer's controls and never reach what it covers, also
    // past the layer's last control, after the control that had the focus went away, and with
    // the focus nowhere.
    void tabStaysInTheTopLayer_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"standard", "full", "sheet over a sheet", "overlay inside a full sheet"})
            QTest::addRow("%s", kind) << QString::fromLatin1(kind);
    }
    void tabStaysInTheTopLayer()
    {
        QFETCH(QString, kind);
        CoveredWindow w;
        QVERIFY(w.active());
        QWidget *top = w.open(kind);
        QCOMPARE(topLayer(&w.window), top);
        // The controls that Tab has to visit. With fewer than two, moving on could not be told
        // from standing still.
        const QList<QWidget *> stops = layerStops(top);
        QVERIFY(stops.size() >= 2);
        QSet<QWidget *> reached;
        const auto walk = [&](int key) {
            // 40 presses go round the few stops more than once, so the step from the last one back
            // to the first is walked as well.
            for (int i = 0; i < 40; ++i) {
                QWidget *focus = QApplication::focusWidget();
                // Without a focus widget the key goes to the window, and from there it has to lead
                // into the top layer.
                QTest::keyClick(focus ? focus : &w.window, Qt::Key(key));
                focus = QApplication::focusWidget();
                QVERIFY2(focus && top->isAncestorOf(focus),
                         qPrintable(QStringLiteral("%1 press %2: %3").arg(key).arg(i).arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"))));
                reached.insert(focus);
            }
        };
        walk(Qt::Key_Tab);
        walk(Qt::Key_Backtab);
        // Equal counts mean that no stop was passed over; the set counts a control visited on
        // several rounds once.
        QCOMPARE(reached.size(), stops.size());
        // Deleted at once rather than with deleteLater, so the next Tab already starts without
        // that control.
        delete QApplication::focusWidget(); // the control that had the focus goes
        walk(Qt::Key_Tab);
        QCOMPARE(w.pressedBeneath, 0);
    }

    // A sheet raised again (a layout that keeps its own sheets above its other children) stays
    // beneath the sheets presented after it, and the keyboard stays with the one on top.
    void aRaisedSheetStaysBeneathTheSheetsOverIt_data()
    {
        QTest::addColumn<int>("raised");
        QTest::addRow("the lowest") << 0;
        QTest::addRow("the middle one") << 1;
        QTest::addRow("the top one") << 2;
    }
    void aRaisedSheetStaysBeneathTheSheetsOverIt()
    {
        QFETCH(int, raised);
        CoveredWindow w;
        QVERIFY(w.active());
        QList<Sheet *> sheets;
        sheets << Sheet::present(w.root, CoveredWindow::form("under"));
        // Presented from inside the sheet before it, yet hosted by root like the others, which
        // makes the three siblings whose order can be compared.
        sheets << Sheet::present(sheets.last()->content(), CoveredWindow::form("middle"));
        sheets << Sheet::present(sheets.last()->content(), CoveredWindow::buttons("top"), SheetKind::Full);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && sheets.last()->isAncestorOf(focus));

        // QWidget::raise moves a child to the end of its parent's list, which is the stacking
        // order. Raising sheet 0 would by itself give 1, 2, 0, but the order has to come out as 0,
        // 1, 2.
        sheets.at(raised)->raise();
        const QObjectList &order = w.root->children();
        QVERIFY(order.indexOf(sheets.at(0)) < order.indexOf(sheets.at(1)));
        QVERIFY(order.indexOf(sheets.at(1)) < order.indexOf(sheets.at(2)));
        QCOMPARE(topLayer(&w.window), sheets.last());
        // Raising a covered sheet must not move the focus either: it stays on the very control
        // that had it before.
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    // Nothing beneath the top layer takes the focus, a key or a shortcut; Escape closes the top
    // layer only, and the focus goes back to the control that opened it.
    void nothingBeneathTheTopLayerTakesTheKeyboard()
    {
        CoveredWindow w;
        QVERIFY(w.active());
        QPushButton *opener = w.beneath.at(0);
        opener->setFocus(Qt::TabFocusReason);
        int shortcutFired = 0;
        // By default a QShortcut answers anywhere in its window, so without the layer's hold on
        // the keyboard F5 would fire although its button is covered.
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F5), w.beneath.at(1));
        connect(shortcut, &QShortcut::activated, this, [&shortcutFired] { ++shortcutFired; });
        QPointer<Sheet> under = Sheet::present(w.root, CoveredWindow::form("under"));
        QPushButton *inUnder = under->content()->findChildren<QPushButton *>().first();
        // Gives the lower sheet a known focus, the place to return to once the top sheet closes.
        inUnder->setFocus(Qt::TabFocusReason);
        QPointer<Sheet> top = Sheet::present(w.root, CoveredWindow::buttons("top"));
        // isAncestorOf is false for the widget itself, so a focus held by the sheet and not by a
        // control in it is asked for separately.
        QVERIFY(top->isAncestorOf(QApplication::focusWidget()) || top->hasFocus());

        // A screen beneath that gives itself the focus (a late answer, a tab built anew).
        w.beneath.at(2)->setFocus(Qt::OtherFocusReason);
        QVERIFY(top->isAncestorOf(QApplication::focusWidget()) || top->hasFocus());
        inUnder->setFocus(Qt::OtherFocusReason);
        QVERIFY(top->isAncestorOf(QApplication::focusWidget()) || top->hasFocus());
        // A key sent to a covered control, and its shortcut, go nowhere.
        QTest::keyClick(w.beneath.at(3), Qt::Key_Space);
        QTest::keyClick(w.beneath.at(3), Qt::Key_F5);
        QCOMPARE(w.pressedBeneath, 0);
        QCOMPARE(shortcutFired, 0);

        // With the focus nowhere, Escape closes the top sheet and only that.
        QApplication::focusWidget()->clearFocus();
        // With no focus widget the key is sent to the window, and the top sheet has to get it from
        // there.
        QTest::keyClick(&w.window, Qt::Key_Escape);
        QTRY_VERIFY(!top);
        QVERIFY(under && under->isVisible());
        // Each close goes back one step: from the top sheet to inUnder, then from the lower sheet
        // to opener, which had the focus before either was presented.
        QCOMPARE(QApplication::focusWidget(), inUnder);
        QTest::keyClick(inUnder, Qt::Key_Escape);
        QTRY_VERIFY(!under);
        QCOMPARE(QApplication::focusWidget(), opener);
        QCOMPARE(w.pressedBeneath, 0);
    }

    // A sheet with no field opens with the keyboard on its first control, also when its controls
    // are a list that scrolls.
    void aSheetOpensOnItsFirstControl_data()
    {
        QTest::addColumn<bool>("longList");
        QTest::addRow("a question") << false;
        QTest::addRow("a list that scrolls") << true;
    }
    void aSheetOpensOnItsFirstControl()
    {
        QFETCH(bool, longList);
        CoveredWindow w;
        QVERIFY(w.active());
        QWidget *content = nullptr;
        if (!longList) {
            content = CoveredWindow::buttons("question");
        } else {
            content = new QWidget;
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            // Starts with the three numbered buttons, so the first control is "0" with 62 more
            // below it, which makes the list taller than the card.
            scroll->setWidget(CoveredWindow::buttons("list"));
            for (int i = 0; i < 60; ++i)
                scroll->widget()->layout()->addWidget(new QPushButton(QStringLiteral("Row %1").arg(i)));
            (new QVBoxLayout(content))->addWidget(scroll);
        }
        Sheet *sheet = Sheet::present(w.root, content);
        // Lets queued events run first, so a focus that moves just after presenting is caught too.
        QApplication::processEvents();
        // findChildren lists siblings in the order they were added, which here is their order in
        // the layout too.
        QPushButton *first = content->findChildren<QPushButton *>().first();
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY(sheet->isAncestorOf(first));
    }

    // A sheet's long text is read from the keyboard: the scroll keys that no control takes
    // scroll it, from the sheet itself or from a control outside the text.
    void theScrollKeysReadASheetsText_data()
    {
        QTest::addColumn<bool>("fromButton");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("expected"); // "top", "bottom" or "between"
        QTest::addRow("down") << false << QList<int>{Qt::Key_Down} << "between";
        QTest::addRow("page down") << false << QList<int>{Qt::Key_PageDown} << "between";
        QTest::addRow("space") << false << QList<int>{Qt::Key_Space} << "between";
        QTest::addRow("end") << false << QList<int>{Qt::Key_End} << "bottom";
        QTest::addRow("end then home") << false << QList<int>{Qt::Key_End, Qt::Key_Home} << "top";
        QTest::addRow("end then page up") << false << QList<int>{Qt::Key_End, Qt::Key_PageUp} << "between";
        // Space has no row from a button, because a push button takes that key as a press and it
        // never gets as far as the text.
        QTest::addRow("page down from a button") << true << QList<int>{Qt::Key_PageDown} << "between";
        QTest::addRow("end from a button") << true << QList<int>{Qt::Key_End} << "bottom";
    }
    void theScrollKeysReadASheetsText()
    {
        QFETCH(bool, fromButton);
        QFETCH(QList<int>, keys);
        QFETCH(QString, expected);
        CoveredWindow w;
        QVERIFY(w.active());
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *done = new QPushButton(QStringLiteral("Done"));
        column->addWidget(done);
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        QString text;
        for (int i = 1; i <= 120; ++i)
            text += QStringLiteral("Sentence %1.\n").arg(i);
        scroll->setWidget(new QLabel(text));
        column->addWidget(scroll, 1);
        Sheet *sheet = Sheet::present(w.root, content);
        QApplication::processEvents();
        QScrollBar *bar = scroll->verticalScrollBar();
        // The text is more than two pages long, so one page down from 0 stops at pageStep, short
        // of the maximum, and one page up from the end stops above 0. The "between" rows need
        // this.
        QVERIFY(bar->maximum() > bar->pageStep());
        QCOMPARE(scroll->focusPolicy(), Qt::NoFocus); // no stop that shows no ring
        // A sheet to read holds the keyboard itself, not the control beside its text.
        if (fromButton)
            done->setFocus(Qt::TabFocusReason);
        QWidget *focus = QApplication::focusWidget();
        QCOMPARE(focus, fromButton ? static_cast<QWidget *>(done) : sheet);
        // The keys all go to the widget that had the focus at the start; the last check shows that
        // scrolling did not move it.
        for (int key : keys)
            QTest::keyClick(focus, Qt::Key(key));
        if (expected == "top")
            QCOMPARE(bar->value(), 0);
        else if (expected == "bottom")
            QCOMPARE(bar->value(), bar->maximum());
        else
            QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    void sheetCancelShowsNothing()
    {
        bool built = false;
        // The function given must not be called, and the widget stays hidden at 0 by 0, so it
        // takes up no room where it is placed.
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
