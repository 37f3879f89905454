#pragma once

#include "ui/HoverButton.h"
#include "ui/PaintedBackground.h"

#include <QAbstractButton>
#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLineEdit;
class QStackedWidget;

// Sheets and navigation inside the main window: in-window sheet layers (a dimmed backdrop and a
// centred card with a round close button; Escape closes), the full-size sheet, the screen frame
// that centres a screen at its maximum width, and a navigation stack with back buttons and
// appeared/disappeared hooks.
namespace vesk::ui {

// The "dismiss" of whatever presents `from`: pops the nearest pushed page that holds it, else
// closes the nearest sheet that holds it. False when neither holds it.
bool dismiss(QWidget *from);

// ---- unsaved changes ----

// A sheet's content, or a page pushed inside a stack, that can hold changes the learner has not
// saved. Closing it by the sheet's close button or Escape, or leaving it by a back step, asks
// first while it has some; a save that ends with dismiss() closes it without asking.
class DraftHolder
{
public:
    virtual ~DraftHolder() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // Its sheet goes with the screens beneath it (withdrawSheets) while it holds unsaved
    // changes: an editor that can keep its text for later does so here.
    virtual void keepDraft() {}
};

// Whether `scope` or a widget inside it holds unsaved changes.
bool hasUnsavedChanges(const QWidget *scope);
// Runs `leave` at once when nothing inside `scope` holds unsaved changes. Otherwise asks
// "Discard changes?" (Keep editing / Discard) over the window and runs `leave` only after
// Discard, and only while `scope` is still there; Keep editing, Escape and the close button
// leave everything as it was.
void leaveUnlessKept(QWidget *scope, std::function<void()> leave);

// ---- sheets ----

struct SheetMetrics
{
    static constexpr QSize minimum{560, 560};
    static constexpr QSize ideal{600, 680};
    static constexpr int margin = 24; // kept free around a sheet when the window is small
    // The strip at the top of a standard sheet that holds its close button: a content that
    // scrolls starts below it, so nothing passes under the button.
    static constexpr int closeBand = 44;
};

enum class SheetKind {
    Standard, // ideal 600 × 680, never under 560 × 560, with the round close button; Escape closes.
              // A content of fixed size (setFixedSize) gets a card of its own size instead.
    Full, // fills the window content; closes only through its content
};

class SheetCloseButton;

// Marks the layer that sheets are put on when they are presented from anywhere inside it (or
// from its window): the window's root content, which also holds the toasts above them.
void markSheetHost(QWidget *layer);

// Whether a presented sheet lies over `widget` (a visible sheet above it or above one of its
// ancestors).
bool isCoveredBySheet(const QWidget *widget);
// The visible sheets that lie over `widget`, nearest first.
QList<QWidget *> sheetsOver(const QWidget *widget);

// The page of a sheet layer (see markSheetHost) leaves the window, replaced by another (the
// sign-in form in place of the signed-in screens): every sheet on `layer` goes with it, as sheets
// go when their window closes. Each lets go of the keyboard at once and is deleted on the next
// turn, without a question and without `closed`; what its screen keeps of a draft stays kept.
void withdrawSheets(QWidget *layer);

// A standard sheet whose card takes the size of its content (its width, and its height for that
// width) instead of the sheet size: small questions and explanations.
void setSheetFitsContent(QWidget *content);

// One presented sheet: a layer over the whole host (usually the window's root content) that dims
// what is behind it and holds the content on a card. Closing deletes the layer and the content.
// While shown it holds the keyboard (ui/FocusLayer.h), and the scroll keys that no control takes
// scroll its text. A sheet raised again (by a layout that keeps its own sheets above its other
// children) stays beneath the sheets presented after it on the same layer.
class Sheet : public QWidget
{
    Q_OBJECT
public:
    static Sheet *present(QWidget *host, QWidget *content, SheetKind kind = SheetKind::Standard);

    SheetKind kind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    QRect cardGeometry() const { return m_card->geometry(); }
    SheetCloseButton *closeButton() const { return m_close; }
    // The card's size for a host of `hostSize` (the rule above).
    static QSize cardSize(SheetKind kind, const QSize &hostSize);
    bool fitsContent() const { return m_fits; }

public Q_SLOTS:
    // Closes at once (a save that finished, a screen that went).
    void close();
    // The learner's close (the close button, Escape): asks first while the content holds
    // unsaved changes.
    void requestClose();
    // Goes with what it lay over (withdrawSheets).
    void withdraw();

Q_SIGNALS:
    void closed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go round the sheet's own controls.
    bool focusNextPrevChild(bool next) override;

private:
    Sheet(QWidget *host, QWidget *content, SheetKind kind);
    void relayout();
    void keepBelowLaterSheets();
    void focusFirstControl();

    SheetKind m_kind;
    quint64 m_order; // sheets on one layer lie in the order they were presented
    QWidget *m_card;
    QWidget *m_content;
    SheetCloseButton *m_close = nullptr;
    QWidget *m_rim = nullptr;
    bool m_fits = false;
    QPointer<QWidget> m_returnFocus; // had the focus before the sheet came, and gets it back
    double m_presence = 1.0; // 0 → 1 while the sheet appears
    bool m_closing = false;
};

// The full-size sheet as a presented flag: setPresented(true) builds the content and shows it,
// closing it through its content (dismiss) sets the flag back to false.
class FullSheet : public QObject
{
    Q_OBJECT
public:
    FullSheet(QWidget *host, std::function<QWidget *()> content);
    bool isPresented() const { return m_sheet != nullptr; }
    void setPresented(bool presented);
    Sheet *sheet() const { return m_sheet; }

Q_SIGNALS:
    void presentedChanged(bool presented);

private:
    QWidget *m_host;
    std::function<QWidget *()> m_content;
    QPointer<Sheet> m_sheet;
};

// The round close button of the sheets (30 px, "xmark" on Theme.fill): the learner's close of
// its sheet (which asks before it drops unsaved changes); outside a sheet, dismiss.
class SheetCloseButton : public HoverButton
{
    Q_OBJECT
public:
    explicit SheetCloseButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// A screen's cancel button on the desktop: never built, never shown (sheets close with their
// close button or Escape).
class SheetCancel : public QWidget
{
    Q_OBJECT
public:
    explicit SheetCancel(std::function<QWidget *()> label, QWidget *parent = nullptr);
};

// ---- screen frame ----

// Theme.background over the whole area, with the screen centred at most `maxWidth` wide and at
// full height.
class ScreenFrame : public QWidget, public PaintedBackground
{
    Q_OBJECT
public:
    ScreenFrame(QWidget *screen, int maxWidth, QWidget *parent = nullptr);
    QWidget *screen() const { return m_screen; }
    int maxWidth() const { return m_maxWidth; }
    QSize sizeHint() const override;
    QColor paintedBackground(const QRect &) const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *m_screen;
    int m_maxWidth;
};

// ---- navigation ----

// Pages that start and stop view-bound work (countdowns, greetings, polling) when they become
// the visible page of their stack and when they stop being it (also when the stack goes away).
class NavPage
{
public:
    virtual ~NavPage() = default;
    virtual void appeared() {}
    virtual void disappeared() {}
};

class NavStack : public QWidget
{
    Q_OBJECT
public:
    using Destination = std::function<QWidget *(const QVariant &value)>;

    explicit NavStack(QWidget *root = nullptr, QWidget *parent = nullptr);
    ~NavStack() override;

    void setRoot(QWidget *root);
    void push(QWidget *page);
    // Pops the top page (never the root); false when only the root is left.
    bool pop();
    void popToRoot();
    int depth() const;
    QWidget *currentPage() const;
    QWidget *page(int index) const;

    // Route-to-screen factories: pushValue() builds the page for a value by its type.
    void setDestination(QMetaType type, Destination destination);
    bool pushValue(const QVariant &value);

    // Escape, Alt+Left and the mouse's Back button pop the top page (when there is one above
    // the root), asking first while it holds unsaved changes; false at the root, where the key
    // goes on to whatever holds the stack.
    bool goBack();

    // The whole stack leaves the screen, its pages kept (a tab switched away), or comes back:
    // the page on top is told it disappeared or appeared again. While off screen, pushes and
    // pops keep their pages but tell them nothing until it comes back.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return m_onScreen; }

Q_SIGNALS:
    void pageAppeared(QWidget *page);
    void pageDisappeared(QWidget *page);
    void depthChanged(int depth);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void notifyAppeared(QWidget *page);
    void notifyDisappeared(QWidget *page);

    QStackedWidget *m_stack;
    QHash<int, Destination> m_destinations;
    bool m_onScreen = true;
};

// A page pushed in the window: a toolbar row above it holding the round "chevron.left" bar
// button (label "Back"), which pops the page, and the page's title beside it when one is given.
QWidget *withWindowBack(QWidget *page, const QString &title = {});
// A page pushed inside a sheet: a header bar with a back circle and the title, which pops only
// that page.
QWidget *withSheetHeader(QWidget *page, const QString &title);

// Destinations of a sheet's stack are pushed as built; those of the window's tabs get the back
// toolbar.
template<typename T>
void sheetDestination(NavStack *stack, std::function<QWidget *(const T &)> build)
{
    stack->setDestination(QMetaType::fromType<T>(), [build](const QVariant &v) { return build(v.value<T>()); });
}
template<typename T>
void windowDestination(NavStack *stack, std::function<QWidget *(const T &)> build)
{
    stack->setDestination(QMetaType::fromType<T>(), [build](const QVariant &v) { return withWindowBack(build(v.value<T>())); });
}

// ---- search bar ----

// The capsule search bar of the search and words tabs: magnifier, field, clear button while
// there is text; accent border (2 px) while focused. At most 640 wide, centred.
class PageSearchField : public QWidget
{
    Q_OBJECT
public:
    explicit PageSearchField(const QString &prompt, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);
    bool isFocused() const { return m_focused; }
    QLineEdit *lineEdit() const { return m_edit; }
    QAbstractButton *clearButton() const { return m_clear; }
    QWidget *capsule() const { return m_capsule; }
    static constexpr int maxWidth = 640;

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void applyColors();
    QWidget *m_capsule;
    QLineEdit *m_edit;
    QAbstractButton *m_clear;
    bool m_focused = false;
};

} // namespace vesk::ui
