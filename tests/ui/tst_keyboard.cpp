/*
 * Sends key and mouse events to controls in a shown window and checks where the focus goes, when
 * the focus ring shows, and what Enter, Tab, Escape and the back keys do in forms, page stacks and
 * sheets. Each slot builds its own Window and, where focus matters, first waits until that window
 * is active, as hasFocus() is false in an inactive one. The ring belongs to the single FocusRing,
 * which remembers across slots whether keyboard or mouse was used last. Slots that depend on this
 * therefore begin with a click or a Tab focus of their own.
 */
#include "support/KeyboardWalk.h"
#include "ui/BarButton.h"
#include "ui/Buttons.h"
#include "ui/ConfirmationSheet.h"
#include "ui/FilterChip.h"
#include "ui/Keyboard.h"
#include "ui/RoundIconButton.h"
#include "ui/Row.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>

using namespace vesk::ui;
using vesk::testing::paintsFocusRing;

namespace {

// A shown, active window of the usual size.
struct Window
{
    // Controls put into this widget or its layout become its children and are deleted with it at
    // the end of the slot, which is why the slots use plain new.
    QWidget widget;
    Window()
    {
        widget.resize(1100, 760);
        widget.show();
        // This only asks for activation, which the window system may grant later. Slots that check
        // the focus therefore call qWaitForWindowActive() first.
        widget.activateWindow();
    }
};

} // namespace

class TstKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ringShowsForKeyboardFocusOnly()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *column = new QVBoxLayout(&w.widget);
        auto *primary = new PrimaryButton("Save");
        auto *secondary = new SecondaryButton("Cancel");
        auto *bar = new BarButton("arrow.clockwise", "Refresh", false);
        auto *chip = new FilterChip("Idioms", false);
        auto *row = new Row();
        row->setMinimumHeight(48);
        auto *opted = new QWidget(); // a painted control that is not a button
        // A plain QWidget takes no focus by default, so without a policy it could never get the
        // ring.
        opted->setFocusPolicy(Qt::StrongFocus);
        opted->setMinimumSize(120, 40);
        setFocusRing(opted, true);
        const QList<QWidget *> controls{primary, secondary, bar, chip, row, opted};
        for (QWidget *c : controls)
            column->addWidget(c);
        // The window is already on screen, so the layout shows its new children through posted
        // events. Until these have run, the controls are not visible and cannot take the focus.
        QCoreApplication::processEvents();

        // The class name in the message tells which control of the list failed.
        for (QWidget *control : controls)
            QVERIFY2(paintsFocusRing(control), control->metaObject()->className());

        // A click focuses without a ring; the next Tab brings it back.
        secondary->clearFocus();
        QTest::mouseClick(secondary, Qt::LeftButton);
        QVERIFY(secondary->hasFocus());
        QCOMPARE(FocusRing::instance().ringed(), nullptr);
        // Tab moves on from the clicked button, so the ring has to be on whatever control now has
        // the focus, and that must be another one.
        QTest::keyClick(secondary, Qt::Key_Tab);
        QCOMPARE(FocusRing::instance().ringed(), w.widget.focusWidget());
        QVERIFY(w.widget.focusWidget() != secondary);
    }

    // A focus the program gives after a click shows no ring, until the keyboard is used: the
    // first key (a modifier alone is none) rings the control that has the focus, and a painted
    // view that rings its own current item hears that it has the keyboard.
    void aKeyRingsTheFocusHoweverItArrived()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *column = new QVBoxLayout(&w.widget);
        auto *start = new PrimaryButton("Start");
        auto *board = new QWidget(); // a view of painted items, without the kit's ring
        board->setFocusPolicy(Qt::StrongFocus);
        board->setMinimumSize(120, 40);
        // The cast gives both list entries one pointer type, which the braces in a range-for need.
        for (QWidget *c : {static_cast<QWidget *>(start), board})
            column->addWidget(c);
        QCoreApplication::processEvents();
        const FocusRing &ring = FocusRing::instance();

        // Makes the mouse the last thing used, so the focus given by the next line has no keyboard
        // behind it.
        QTest::mouseClick(board, Qt::LeftButton);
        start->setFocus(Qt::OtherFocusReason);
        QCOMPARE(ring.ringed(), nullptr);
        QTest::keyClick(start, Qt::Key_Shift);
        QCOMPARE(ring.ringed(), nullptr);
        QTest::keyClick(start, Qt::Key_A);
        QCOMPARE(ring.ringed(), start);

        // The A key has put the keyboard in use; this click takes that back before the second half
        // of the test.
        QTest::mouseClick(start, Qt::LeftButton);
        board->setFocus(Qt::OtherFocusReason);
        // The board never asked for the kit's ring through setFocusRing(), so the test asks
        // hasKeyboardFocus() and not ringed().
        QVERIFY(!ring.hasKeyboardFocus(board));
        QTest::keyClick(board, Qt::Key_Right);
        QVERIFY(ring.hasKeyboardFocus(board));
    }

    // On a control filled with the accent the ring still shows: a band of the background colour
    // sets it off from the fill, where the fill showed before.
    void ringShowsOnAccentFills()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *column = new QVBoxLayout(&w.widget);
        auto *primary = new PrimaryButton("Save");
        auto *prominent = new LinkButton("Open", systemFont(15, QFont::DemiBold));
        prominent->setProminent(true);
        auto *send = new RoundIconButton("arrow.up", 40, 17);
        send->setColors(ColorToken::Accent, std::nullopt);
        auto *chip = new FilterChip("Idioms", true);
        const QList<QWidget *> controls{primary, prominent, send, chip};
        // Left alignment keeps each control at its own width instead of stretching it across the
        // window.
        for (QWidget *c : controls)
            column->addWidget(c, 0, Qt::AlignLeft);
        QCoreApplication::processEvents();
        for (QWidget *control : controls) {
            control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            // The grabbed image is in device pixels. At a ratio of 2 the sample 3 pixels below the
            // top edge is taken from row 6.
            const QImage ringed = control->grab().toImage();
            // Just inside the ring, in the middle of the top edge: the band, not the accent fill.
            const QColor band = ringed.pixelColor(ringed.width() / 2, int(3 * ringed.devicePixelRatio()));
            const QColor accent = Theme::accent();
            // The sum of the three channel differences runs from 0 for equal colours to 765 for
            // black against white. A band 50 off in each channel gives 150 and fails; 51 gives 153
            // and passes.
            const int distance = std::abs(band.red() - accent.red()) + std::abs(band.green() - accent.green())
                                 + std::abs(band.blue() - accent.blue());
            QVERIFY2(distance > 150, control->metaObject()->className());
        }
    }

    void enterPressesTheFocusedButton()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *button = new SecondaryButton("Go", &w.widget);
        // A child added to a window that is already shown stays hidden until it is shown itself,
        // and a hidden button cannot take the focus.
        button->show();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Return);
        // Waits, so a click that comes after keyClick() has returned still counts.
        QTRY_COMPARE(clicked.size(), 1);
    }

    void enterSubmits_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("submits");
        // The values follow the order of the columns: multiLine, modifiers, enabled, and the
        // number of clicks expected. Flags and modifiers are plain ints so that they fit a test
        // column.
        QTest::addRow("one-line field") << false << int(Qt::NoModifier) << true << 1;
        QTest::addRow("button disabled") << false << int(Qt::NoModifier) << false << 0;
        QTest::addRow("Enter in a text area is a new line") << true << int(Qt::NoModifier) << true << 0;
        QTest::addRow("Ctrl+Enter in a text area") << true << int(Qt::ControlModifier) << true << 1;
    }
    void enterSubmits()
    {
        QFETCH(bool, multiLine);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, submits);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *form = new QWidget(&w.widget);
        auto *column = new QVBoxLayout(form);
        auto *field = new VQField("Email", "you@example.com");
        QWidget *editor = field->lineEdit();
        column->addWidget(field);
        // The one-line field stays in the form, but the key now goes to the text area. In the last
        // row that is Ctrl+Return in a QTextEdit, which has to give 1 click; without Ctrl it gives
        // 0.
        if (multiLine) {
            editor = new QTextEdit();
            column->addWidget(editor);
        }
        auto *submit = new PrimaryButton("Send");
        submit->setEnabled(enabled);
        column->addWidget(submit);
        submitOnEnter(form, submit);
        form->resize(400, 300);
        form->show();
        QSignalSpy clicked(submit, &QAbstractButton::clicked);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        // Compared at once, without waiting: the submit button has to be clicked while the key is
        // being handled.
        QCOMPARE(clicked.size(), submits);
    }

    void clickInAFieldsBoxFocusesItsEditor()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *column = new QVBoxLayout(&w.widget);
        auto *other = new QLineEdit();
        auto *field = new VQField("Email", "you@example.com");
        auto *search = new PageSearchField("Search");
        column->addWidget(other);
        column->addWidget(field);
        column->addWidget(search);
        // Takes up the spare height, so the fields keep their natural size at the top.
        column->addStretch(1);
        QCoreApplication::processEvents();

        // The box's left padding, left of the line edit.
        QWidget *box = field->lineEdit()->parentWidget();
        // The focus is put elsewhere before each click on the field, or the check would pass on
        // focus the field already had.
        other->setFocus();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QVERIFY(field->lineEdit()->hasFocus());
        // The title above the box.
        other->setFocus();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(field->lineEdit()->hasFocus());
        // The search capsule's rounded end.
        QTest::mouseClick(search->capsule(), Qt::LeftButton, {}, QPoint(search->capsule()->width() - 6, 26));
        QVERIFY(search->lineEdit()->hasFocus());
    }

    // In a multi-line editor Tab, Shift+Tab and their Ctrl forms move the focus on and type
    // nothing; plain typing still reaches the editor.
    void tabLeavesAnEditor_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("forward");
        // Two kinds of editor with four key forms each give eight rows.
        for (bool plain : {false, true}) {
            const char *kind = plain ? "plain text" : "rich text";
            QTest::addRow("%s, Tab", kind) << plain << int(Qt::Key_Tab) << int(Qt::NoModifier) << true;
            QTest::addRow("%s, Ctrl+Tab", kind) << plain << int(Qt::Key_Tab) << int(Qt::ControlModifier) << true;
            // Qt reports Tab with Shift held as Key_Backtab, so the backward rows send that key
            // together with the modifier.
            QTest::addRow("%s, Shift+Tab", kind) << plain << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
            QTest::addRow("%s, Ctrl+Shift+Tab", kind) << plain << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        }
    }
    void tabLeavesAnEditor()
    {
        QFETCH(bool, plain);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, forward);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *column = new QVBoxLayout(&w.widget);
        auto *before = new SecondaryButton("Before");
        // The cast gives both branches one type; without it the conditional would not compile.
        QWidget *editor = plain ? static_cast<QWidget *>(new QPlainTextEdit) : new QTextEdit;
        auto *after = new PrimaryButton("Save");
        for (QWidget *control : {static_cast<QWidget *>(before), editor, static_cast<QWidget *>(after)})
            column->addWidget(control);
        tabLeavesEditor(editor);
        QCoreApplication::processEvents();
        // The two editor classes have no common base with toPlainText(), so the right cast is
        // chosen by the row.
        const auto text = [&] {
            return plain ? static_cast<QPlainTextEdit *>(editor)->toPlainText() : static_cast<QTextEdit *>(editor)->toPlainText();
        };
        // The focus arrives as if by a click, so leaving the editor does not depend on having come
        // in with Tab.
        editor->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(editor, "note");
        QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Forward rows have to end on the button after the editor, backward ones on the button
        // before it. For "plain text, Shift+Tab" forward is false, so Before is expected.
        QCOMPARE(QApplication::focusWidget(), forward ? static_cast<QWidget *>(after) : before);
        // Serves two checks: the letters typed did arrive, and the Tab added no character.
        QCOMPARE(text(), "note");
    }

    void firstFieldTakesTheFocus()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        // A sheet: a title and a button come first in the layout, the field after them.
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel("Title"));
        column->addWidget(new SecondaryButton("Help"));
        auto *readOnly = new QLineEdit();
        // A read-only line edit cannot be typed in, so it has to be passed over although it comes
        // before the text area.
        readOnly->setReadOnly(true);
        column->addWidget(readOnly);
        auto *field = new QTextEdit();
        column->addWidget(field);
        QPointer<Sheet> sheet = Sheet::present(&w.widget, content);
        // Not waited for: the focus has to be in the field when present() returns.
        QVERIFY(field->hasFocus());
        sheet->close();

        // A form stack: each page's first field as it appears, also for a root shown later.
        auto *hidden = new QWidget(&w.widget);
        auto *root = new VQField("Email", "");
        auto *nav = new NavStack(root, hidden);
        setFocusesFirstField(nav);
        hidden->show();
        // Showing the parent makes the root appear, and the focus may follow a little later, hence
        // the wait.
        QTRY_VERIFY(root->lineEdit()->hasFocus());
        auto *page = new QWidget();
        auto *pageColumn = new QVBoxLayout(page);
        auto *first = new VQField("Password", "");
        pageColumn->addWidget(first);
        // A second field, so that the check tells the first field from just any field.
        pageColumn->addWidget(new VQField("Again", ""));
        nav->push(page);
        QVERIFY(first->lineEdit()->hasFocus());
    }

    void goingBack_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::addRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
        // A key of 0 stands for the mouse button; press() in the test below looks at it.
        QTest::addRow("the mouse's Back button") << 0 << 0;
    }
    void goingBack()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        // A stack inside a sheet: the first press pops the page, the sheet closes only at the root.
        auto *nav = new NavStack(new QLineEdit());
        // A QPointer turns null when the sheet is deleted, which is how the test sees that it is
        // gone.
        QPointer<Sheet> sheet = Sheet::present(&w.widget, nav);
        auto *page = new QLineEdit();
        nav->push(withSheetHeader(page, "Page"));
        QVERIFY(page->hasFocus());
        // Sends the row's way of going back to the given widget: its key with the modifiers, or
        // the mouse's Back button when the key is 0.
        const auto press = [&](QWidget *target) {
            if (key)
                QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            else
                QTest::mouseClick(target, Qt::BackButton);
        };
        press(page);
        // The root counts as 1, so the depth was 2 with the page pushed and one press has taken it
        // off. The sheet has to be still there.
        QCOMPARE(nav->depth(), 1);
        QVERIFY(sheet);
        // Closing the sheet from the root page is checked for Escape only.
        if (key == Qt::Key_Escape) {
            press(nav->currentPage());
            // The sheet is deleted some time after the key, so its pointer is waited for.
            QTRY_VERIFY(!sheet);
        }
    }

    // A page that leaves a stack with the focus hands it to the page in front, never to the
    // control after the stack (a tab button there would take Enter).
    void theFocusStaysInTheStack()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        auto *column = new QVBoxLayout(&w.widget);
        auto *root = new QWidget;
        auto *rootButton = new SecondaryButton("Open", root);
        auto *stack = new NavStack(root);
        column->addWidget(stack, 1);
        auto *below = new SecondaryButton("Home");
        // Can be reached with Tab and comes after the stack in the window, so it is where the
        // focus would land if it fell out of the stack.
        below->setFocusPolicy(Qt::TabFocus);
        column->addWidget(below);
        QCoreApplication::processEvents();
        rootButton->setFocus(Qt::MouseFocusReason);
        // With nothing on the page to take the focus, the page itself or the stack has to hold it.
        auto *page = new QLabel("A page without controls");
        stack->push(page);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == page || page->isAncestorOf(focus) || focus == stack);
        stack->pop();
        // Going back returns the focus to the very button that had it before the push, and does so
        // before pop() returns.
        QCOMPARE(QApplication::focusWidget(), rootButton);
        QVERIFY(!below->hasFocus());
    }

    void toastsFloatAboveSheets()
    {
        // There is no wait for activation here: the test looks at stacking order and pixels, not
        // at the focus.
        Window w;
        auto *column = new QVBoxLayout(&w.widget);
        // Without margins the root fills the whole window.
        column->setContentsMargins(0, 0, 0, 0);
        auto *root = new QWidget();
        column->addWidget(root);
        auto *screen = new QWidget(root);
        ToastCenter center;
        auto *overlay = new ToastOverlay(&center, root);
        center.show("Saved", false);
        QCoreApplication::processEvents();
        // A point on the capsule's vertical middle line, 3 pixels above its bottom edge: for a
        // height of 40 it lies 20 - 3 = 17 below the centre.
        const QPoint spot = overlay->capsuleRect().center() + QPoint(0, overlay->capsuleRect().height() / 2 - 3);
        // The colour with no sheet open, to compare with once a sheet lies beneath the toast.
        const QColor before = root->grab().toImage().pixelColor(spot);

        // Presented from a screen inside the root, and from the window itself.
        for (QWidget *from : {screen, &w.widget}) {
            QPointer<Sheet> sheet = Sheet::present(from, new QLabel("content"));
            // Both ways of presenting have to end at the same parent, as only siblings can be
            // stacked against each other.
            QCOMPARE(sheet->parentWidget(), root);
            QCoreApplication::processEvents();
            // Qt paints sibling widgets in the order of children(), so the later one lies on top.
            QVERIFY(root->children().indexOf(overlay) > root->children().indexOf(sheet));
            QCOMPARE(root->grab().toImage().pixelColor(spot), before);
            sheet->close();
        }
    }

    void confirmationSheet()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.widget));
        int confirmed = 0;
        auto *origin = new SecondaryButton("Delete", &w.widget);
        origin->show();
        // Gives the focus a known place before the question, so that its return can be checked
        // after the box has closed.
        origin->setFocus(Qt::TabFocusReason);
        // Opens a new box on each call, since an answered one is deleted. All of them count into
        // the same variable.
        const auto ask = [&] {
            return QPointer<ConfirmationSheet>(ConfirmationSheet::ask(&w.widget, "Delete \u201c<b>run</b>\u201d?", "It goes.",
                                                                      "Delete", [&] { ++confirmed; }));
        };
        QPointer<ConfirmationSheet> box = ask();
        // The box lies two levels below its sheet. If that nesting changes, the cast gives null
        // and the next check fails.
        auto *sheet = qobject_cast<Sheet *>(box->parentWidget()->parentWidget());
        QVERIFY(sheet && sheet->fitsContent());
        QCOMPARE(sheet->cardGeometry().width(), ConfirmationSheet::width);
        QVERIFY(sheet->cardGeometry().height() < 300);
        QCOMPARE(box->titleLabel()->textFormat(), Qt::PlainText);
        // It opens on its first answer, the safe one.
        QCOMPARE(QApplication::focusWidget(), box->cancelButton());
        auto *destructive = qobject_cast<PrimaryButton *>(box->destructiveButton());
        QVERIFY(destructive && destructive->tint() == ThemeColor(ColorToken::Danger));

        // Cancel and Escape close without confirming.
        QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!box);
        box = ask();
        // The key goes to the box itself, not to one of its buttons.
        QTest::keyClick(box, Qt::Key_Escape);
        QTRY_VERIFY(!box);
        QCOMPARE(confirmed, 0);
        // The focus goes back to where it was before the question.
        QVERIFY(origin->hasFocus());

        box = ask();
        QTest::mouseClick(box->destructiveButton(), Qt::LeftButton);
        // The callback has to run within the click, so the count is compared at once, while the
        // box may take a moment to go.
        QCOMPARE(confirmed, 1);
        QTRY_VERIFY(!box);
    }
};

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
