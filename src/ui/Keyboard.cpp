#include "ui/Keyboard.h"

#include "ui/Sheets.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextEdit>

namespace vesk::ui {
namespace {

const char *const kRingProperty = "veskFocusRing";
const char *const kShapeProperty = "veskFocusShape";
const char *const kRadiusProperty = "veskFocusRadius";
const char *const kGapProperty = "veskFocusRingGap";
const char *const kColorProperty = "veskFocusRingColor";
const char *const kFirstFieldProperty = "veskFocusesFirstField";
const char *const kEnterContinuesProperty = "veskEnterContinues";
const char *const kEnterKeepsProperty = "veskEnterKeeps"; // Enter goes on without picking

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A modifier pressed alone (on its way to a shortcut, or a click with Ctrl) is no key yet.
bool isModifier(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default: return false;
    }
}

// The ring itself: a child laid over the whole control, above its other children, that lets
// every click through.
class RingLayer : public QWidget
{
public:
    explicit RingLayer(QWidget *target) : QWidget(target)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QWidget *target = parentWidget();
        if (!target)
            return;
        QPainter p(this);
        if (const QVariant color = target->property(kColorProperty); color.isValid()) {
            paintFocusRing(p, QRectF(rect()), radiusFor(target), Theme::color(ColorToken(color.toInt())));
            return;
        }
        // The ring is set off by a band of the background colour unless the control opted out:
        // on a control filled with the accent (a prominent button, a selected chip) a ring of
        // the accent alone would not show.
        const QVariant gap = target->property(kGapProperty);
        paintFocusRing(p, QRectF(rect()), radiusFor(target), !gap.isValid() || gap.toBool());
    }

private:
    static qreal radiusFor(const QWidget *target)
    {
        constexpr qreal round = 1e6; // as round as the rectangle allows: a capsule, or a circle
        const QVariant stored = target->property(kShapeProperty);
        if (!stored.isValid())
            // Square controls are round, low ones are pills; taller ones are rows and cards.
            return std::abs(target->width() - target->height()) <= 2 || target->height() <= 40 ? round : 10;
        return FocusShape(stored.toInt()) == FocusShape::Rounded ? target->property(kRadiusProperty).toReal() : round;
    }
};

// Enter in one of the form's one-line fields reaches the form as an unhandled key press.
class EnterSubmits : public QObject
{
public:
    EnterSubmits(QWidget *form, QAbstractButton *button) : QObject(form), m_form(form), m_submit(button)
    {
        form->installEventFilter(this);
        // A multi-line field keeps Enter for new lines; Ctrl+Enter submits from anywhere in it.
        for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
            auto *shortcut = new QShortcut(keys, form);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, this, [this] { this->submit(); });
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_form || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key))
            return false;
        QWidget *focus = m_form->focusWidget();
        if (qobject_cast<QAbstractButton *>(focus) || qobject_cast<QTextEdit *>(focus)
            || qobject_cast<QPlainTextEdit *>(focus))
            return false;
        submit();
        return true;
    }

private:
    void submit()
    {
        if (m_submit && m_submit->isEnabled() && m_submit->isVisibleTo(m_form))
            m_submit->click();
    }

    QWidget *m_form;
    QPointer<QAbstractButton> m_submit;
};

// Enter in a chat's composer sends; Shift+Enter is a new line.
class EnterSends : public QObject
{
public:
    EnterSends(QTextEdit *field, std::function<void()> send) : QObject(field), m_field(field), m_send(std::move(send))
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_field || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key))
            return false;
        if (key->modifiers() & Qt::ShiftModifier)
            m_field->textCursor().insertText(QStringLiteral("\n"));
        else
            m_send();
        return true;
    }

private:
    QTextEdit *m_field;
    std::function<void()> m_send;
};

} // namespace

// ---- FocusRing ----

FocusRing &FocusRing::instance()
{
    static FocusRing *ring = new FocusRing();
    return *ring;
}

namespace {
// Every program with the kit gets the ring from its first moment.
void installAtStart()
{
    FocusRing::ensureInstalled();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(installAtStart)

void FocusRing::ensureInstalled()
{
    // The core instance, not qApp: qApp casts to QApplication, which a program or test
    // without widgets does not have.
    static bool installed = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (installed || !app)
        return;
    installed = true;
    app->installEventFilter(&instance());
}

bool FocusRing::takesPart(const QWidget *widget)
{
    if (!widget)
        return false;
    const QVariant marked = widget->property(kRingProperty);
    if (marked.isValid())
        return marked.toBool();
    return qobject_cast<const QAbstractButton *>(widget) != nullptr;
}

namespace {
// Every object's events pass through the focus ring's filter, Qt Quick's internal scene items
// too (a web view's), whose types the undefined-behaviour checker can't see and so reports any
// member call on. Whether a QObject is a widget is a plain flag, sound to read on any of them.
__attribute__((no_sanitize("vptr"))) bool isWidgetObject(const QObject *object)
{
    return object->isWidgetType();
}
} // namespace

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        m_keyboardLast = true;
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keyboard is in use: the control that has the focus shows it, however the focus
        // got there (given by the program after a click, say).
        if (!isModifier(key))
            ringFocus();
        // Enter presses the focused button, as Space does.
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && !qobject_cast<QPushButton *>(button) && isEnter(key) && key->modifiers() == Qt::NoModifier
            && button->isEnabled() && button->hasFocus()) {
            if (auto *next = qobject_cast<QAbstractButton *>(button->property(kEnterContinuesProperty).value<QObject *>())) {
                // At once, not animated: the option is picked before the step goes on.
                if (!button->property(kEnterKeepsProperty).toBool())
                    button->click();
                if (next->isEnabled() && next->isVisible())
                    next->click();
                return true;
            }
            button->animateClick();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_keyboardLast = false;
        break;
    case QEvent::Polish:
        // A scroll area is a container, not a control: it would take the focus with no ring to
        // show for it. Tab goes through its content instead, which it scrolls into sight.
        if (isWidgetObject(watched)) {
            auto *area = qobject_cast<QScrollArea *>(static_cast<QWidget *>(watched));
            if (area && !area->property(kRingProperty).isValid())
                area->setFocusPolicy(Qt::NoFocus);
        }
        break;
    case QEvent::FocusIn: {
        // The style and the window hear of focus changes too; only widgets count.
        if (!isWidgetObject(watched))
            break;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow())
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool fromKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                              || reason == Qt::ShortcutFocusReason
                              || (reason != Qt::MouseFocusReason && m_keyboardLast);
        m_keyboardFocus = fromKeys ? widget : nullptr;
        if (fromKeys && takesPart(widget))
            attach(widget);
        else
            detach();
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_target)
            detach();
        if (watched == m_keyboardFocus)
            m_keyboardFocus = nullptr;
        break;
    case QEvent::Resize:
        if (watched == m_target && m_layer)
            m_layer->setGeometry(m_target->rect());
        break;
    case QEvent::ChildAdded:
        if (watched == m_target && m_layer)
            QMetaObject::invokeMethod(m_layer, [layer = m_layer] { if (layer) layer->raise(); }, Qt::QueuedConnection);
        break;
    default: break;
    }
    return false;
}

void FocusRing::ringFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == m_keyboardFocus || focus->isWindow())
        return;
    m_keyboardFocus = focus;
    if (takesPart(focus))
        attach(focus);
    // A view that rings its own current item paints it now.
    focus->update();
}

void FocusRing::attach(QWidget *target)
{
    if (m_target == target && m_layer)
        return;
    detach();
    m_target = target;
    m_layer = new RingLayer(target);
    m_layer->setGeometry(target->rect());
    m_layer->raise();
    m_layer->show();
}

void FocusRing::detach()
{
    delete m_layer; // null when its control went away and took it along
    m_target = nullptr;
}

namespace {
qreal roundFor(const QRectF &r, qreal radius)
{
    return std::min({radius, r.width() / 2, r.height() / 2});
}
} // namespace

void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius, bool gap)
{
    if (gap) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        const qreal half = FocusRing::width / 2;
        const QRectF inner = rect.adjusted(half + FocusRing::width, half + FocusRing::width, -half - FocusRing::width,
                                           -half - FocusRing::width);
        p.setPen(QPen(Theme::background(), FocusRing::width));
        p.drawRoundedRect(inner, roundFor(inner, radius - FocusRing::width), roundFor(inner, radius - FocusRing::width));
        p.restore();
    }
    paintFocusRing(p, rect, radius, Theme::accent());
}

void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const qreal half = FocusRing::width / 2;
    const QRectF outer = rect.adjusted(half, half, -half, -half);
    p.setPen(QPen(color, FocusRing::width));
    p.drawRoundedRect(outer, roundFor(outer, radius), roundFor(outer, radius));
    p.restore();
}

void setFocusRing(QWidget *widget, bool shown)
{
    FocusRing::ensureInstalled();
    widget->setProperty(kRingProperty, shown);
}

void setFocusShape(QWidget *widget, FocusShape shape, qreal radius)
{
    widget->setProperty(kShapeProperty, int(shape));
    widget->setProperty(kRadiusProperty, radius);
}

void setFocusRingGap(QWidget *widget, bool gap)
{
    widget->setProperty(kGapProperty, gap);
}

void setFocusRingColor(QWidget *widget, ColorToken color)
{
    widget->setProperty(kColorProperty, int(color));
}

// ---- forms ----

namespace {
bool isField(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return false;
}

// Runs `then` once `root` is next shown.
class OnShow : public QObject
{
public:
    OnShow(QWidget *root, std::function<void()> then) : QObject(root), m_then(std::move(then))
    {
        root->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto then = std::move(m_then);
            deleteLater();
            // After the show has reached the children too.
            QMetaObject::invokeMethod(parent(), then, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_then;
};
} // namespace

QWidget *firstField(QWidget *root)
{
    if (!root)
        return nullptr;
    const auto usable = [root](QWidget *w) {
        return isField(w) && w->isEnabled() && (w == root || w->isVisibleTo(root)) && (w->focusPolicy() & Qt::TabFocus);
    };
    if (usable(root))
        return root;
    // Focus order, not creation order: the order Tab would visit.
    QWidget *w = root;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == root)
            break;
        if (!root->isAncestorOf(w))
            continue;
        if (usable(w))
            return w;
    }
    return nullptr;
}

bool focusFirstField(QWidget *root)
{
    if (!firstField(root))
        return false;
    if (root->isVisible()) {
        firstField(root)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QPointer<QWidget> guarded(root);
    new OnShow(root, [guarded] {
        if (!guarded || !guarded->isVisible())
            return;
        if (QWidget *field = firstField(guarded))
            field->setFocus(Qt::OtherFocusReason);
    });
    return true;
}

void setFocusesFirstField(QWidget *page, bool focuses)
{
    page->setProperty(kFirstFieldProperty, focuses);
    // A stack marked after its root appeared still focuses that root's field.
    if (auto *stack = qobject_cast<NavStack *>(page); stack && focuses && stack->currentPage())
        focusFirstField(stack->currentPage());
}

bool focusesFirstField(const QWidget *page)
{
    return page && page->property(kFirstFieldProperty).toBool();
}

void submitOnEnter(QWidget *form, QAbstractButton *submit)
{
    new EnterSubmits(form, submit);
}

namespace {
void continueOnEnter(QAbstractButton *option, QAbstractButton *next, bool picks)
{
    FocusRing::ensureInstalled();
    option->setProperty(kEnterContinuesProperty, QVariant::fromValue(static_cast<QObject *>(next)));
    option->setProperty(kEnterKeepsProperty, !picks);
    QObject::connect(next, &QObject::destroyed, option, [option] { option->setProperty(kEnterContinuesProperty, QVariant()); });
}
} // namespace

void enterPicksAndContinues(QAbstractButton *option, QAbstractButton *next)
{
    continueOnEnter(option, next, true);
}

void enterContinues(QAbstractButton *option, QAbstractButton *next)
{
    continueOnEnter(option, next, false);
}

void sendOnEnter(QTextEdit *field, std::function<void()> send)
{
    new EnterSends(field, std::move(send));
}

namespace {
// Ctrl+Tab and Ctrl+Shift+Tab in an editor go on as Tab and Shift+Tab, which the editor hands to
// the focus chain.
class TabLeavesEditor : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !(key->modifiers() & Qt::ControlModifier) || (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the editor takes it, as it takes Tab
            return true;
        }
        const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
        QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};
} // namespace

void tabLeavesEditor(QWidget *editor)
{
    if (auto *rich = qobject_cast<QTextEdit *>(editor))
        rich->setTabChangesFocus(true);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        plain->setTabChangesFocus(true);
    editor->installEventFilter(new TabLeavesEditor(editor));
}

void focusOnClick(QWidget *box, QWidget *editor)
{
    // A press on a widget that takes no focus gives it to the nearest ancestor that takes it on
    // click; the box hands it on to its editor.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setFocusProxy(editor);
}

} // namespace vesk::ui
