#include "ui/Sheets.h"

#include "core/i18n/Localization.h"
#include "ui/AnimationClock.h"
#include "ui/BarButton.h"
#include "ui/Card.h"
#include "ui/ConfirmationSheet.h"
#include "ui/FocusLayer.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Spring.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vesk::ui {
namespace {

struct SheetStyle
{
    static constexpr qreal radius = 16;
    static constexpr int closeInset = 12;
    static constexpr int closeSize = 30;
};
static_assert(SheetStyle::closeInset + SheetStyle::closeSize <= SheetMetrics::closeBand);

struct HeaderStyle
{
    static constexpr int spacing = 12;
    static constexpr int padX = 16;
    static constexpr int padY = 10;
    static constexpr int backSize = 34;
    static constexpr qreal titleSize = 17;
};

struct SearchStyle
{
    static constexpr int spacing = 10;
    static constexpr int padX = 18;
    static constexpr int height = 52;
    static constexpr qreal textSize = 17;
    static constexpr QMargins outer{20, 14, 20, 10};
};

// The card under a sheet's content.
class SheetCard : public QWidget
{
public:
    SheetCard(QWidget *parent, bool rounded) : QWidget(parent), m_rounded(rounded) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!m_rounded) {
            p.fillRect(rect(), Theme::background());
            return;
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SheetStyle::radius, SheetStyle::radius);
        p.fillPath(path, Theme::background());
    }

private:
    bool m_rounded;
};

// The round back button of a sheet page's header.
class BackCircle : public HoverButton
{
public:
    explicit BackCircle(QWidget *parent) : HoverButton(parent)
    {
        setFixedSize(HeaderStyle::backSize, HeaderStyle::backSize);
        setAccessibleName(localized(QStringLiteral("common.back")));
        setToolTip(localized(QStringLiteral("common.back")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() ? Theme::fill() : Theme::surface());
        p.drawEllipse(QRectF(rect()));
        p.setOpacity(isDown() ? 0.6 : 1.0);
        icons::paint(p, QRectF(9, 9, 16, 16), QStringLiteral("chevron.left"), Theme::textPrimary());
    }
};

// The card's hairline rim, drawn above the content so it stays crisp at the rounded corners.
class SheetRim : public QWidget
{
public:
    explicit SheetRim(QWidget *card) : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SheetStyle::radius, SheetStyle::radius);
        p.setPen(QPen(Theme::border(), 1));
        p.drawPath(path);
    }
};

// A plain container that paints Theme.background (headers and toolbars).
class BackgroundBar : public QWidget
{
public:
    explicit BackgroundBar(QWidget *parent = nullptr) : QWidget(parent) { repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Theme::background());
    }
};

class ClearButton : public QAbstractButton
{
public:
    explicit ClearButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(localized(QStringLiteral("common.close")));
        setToolTip(localized(QStringLiteral("common.close")));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(isDown() ? 0.6 : 1.0);
        icons::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), QStringLiteral("xmark.circle.fill"), Theme::textSecondary());
    }
};

class Magnifier : public QWidget
{
public:
    Magnifier(QWidget *parent, const bool *focused) : QWidget(parent), m_focused(focused) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        icons::paint(p, QRectF(rect()), QStringLiteral("magnifyingglass"), *m_focused ? Theme::accent() : Theme::textSecondary());
    }

private:
    const bool *m_focused;
};

} // namespace

bool dismiss(QWidget *from)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        if (auto *stacked = qobject_cast<QStackedWidget *>(parent)) {
            if (auto *nav = qobject_cast<NavStack *>(stacked->parentWidget()); nav && stacked->indexOf(w) > 0) {
                // Only the top page can be dismissed; pop back to the page below this one.
                while (nav->depth() > stacked->indexOf(w) + 1)
                    nav->pop();
                nav->pop();
                return true;
            }
        }
        if (auto *sheet = qobject_cast<Sheet *>(w)) {
            sheet->close();
            return true;
        }
    }
    return false;
}

// ---- unsaved changes ----

bool hasUnsavedChanges(const QWidget *scope)
{
    if (!scope)
        return false;
    if (auto *draft = dynamic_cast<const DraftHolder *>(scope); draft && draft->hasUnsavedChanges())
        return true;
    const auto inside = scope->findChildren<QWidget *>();
    return std::any_of(inside.begin(), inside.end(), [](const QWidget *w) {
        auto *draft = dynamic_cast<const DraftHolder *>(w);
        return draft && draft->hasUnsavedChanges();
    });
}

void leaveUnlessKept(QWidget *scope, std::function<void()> leave)
{
    if (!hasUnsavedChanges(scope)) {
        leave();
        return;
    }
    QPointer<QWidget> guarded(scope);
    ConfirmationSheet *ask = ConfirmationSheet::ask(
        scope, localized(QStringLiteral("common.discardChangesTitle")), localized(QStringLiteral("common.discardChangesMessage")),
        localized(QStringLiteral("common.discard")), [guarded, leave = std::move(leave)] {
            if (guarded)
                leave();
        },
        localized(QStringLiteral("common.keepEditing")));
    ask->setObjectName(QStringLiteral("discardChanges"));
}

// ---- Sheet ----

QSize Sheet::cardSize(SheetKind kind, const QSize &host)
{
    if (kind == SheetKind::Full)
        return host;
    const int room = 2 * SheetMetrics::margin;
    const int w = std::max(SheetMetrics::minimum.width(), std::min(SheetMetrics::ideal.width(), host.width() - room));
    const int h = std::max(SheetMetrics::minimum.height(), std::min(SheetMetrics::ideal.height(), host.height() - room));
    return {w, h};
}

namespace {
const char *const kSheetHostProperty = "veskSheetHost";

// Sheets go on the layer that the window's toasts float over, so a toast is never dimmed or
// covered by a sheet: the marked ancestor of `host`, or the marked content of a window.
QWidget *layerFor(QWidget *host)
{
    for (QWidget *w = host; w; w = w->parentWidget()) {
        if (w->property(kSheetHostProperty).toBool())
            return w;
    }
    if (host->isWindow()) {
        const auto children = host->findChildren<QWidget *>();
        for (QWidget *child : children) {
            if (child->property(kSheetHostProperty).toBool() && child->window() == host)
                return child;
        }
    }
    return host;
}
} // namespace

QList<QWidget *> sheetsOver(const QWidget *widget)
{
    QList<QWidget *> sheets = layersOver(widget);
    sheets.removeIf([](QWidget *layer) { return !qobject_cast<Sheet *>(layer); });
    return sheets;
}

bool isCoveredBySheet(const QWidget *widget)
{
    return !sheetsOver(widget).isEmpty();
}

void markSheetHost(QWidget *layer)
{
    layer->setProperty(kSheetHostProperty, true);
}

void setSheetFitsContent(QWidget *content)
{
    content->setProperty("veskSheetFitsContent", true);
}

Sheet *Sheet::present(QWidget *host, QWidget *content, SheetKind kind)
{
    QWidget *layer = layerFor(host);
    auto *sheet = new Sheet(layer, content, kind);
    if (layer != host && !host->isWindow()) {
        // Still bound to the screen that presented it, and closed on the turn after that goes.
        // Not at once: when the screen goes with its window (or with the content that holds the
        // sheet) the sheet goes too, and a close in the middle of that would hand the focus back
        // to a widget that is being destroyed.
        QObject::connect(host, &QObject::destroyed, sheet, &Sheet::close, Qt::QueuedConnection);
    }
    return sheet;
}

Sheet::Sheet(QWidget *host, QWidget *content, SheetKind kind) : QWidget(host), m_kind(kind), m_content(content)
{
    static quint64 presented = 0;
    m_order = ++presented;
    setObjectName(kind == SheetKind::Full ? QStringLiteral("fullSheet") : QStringLiteral("sheet"));
    setFocusPolicy(Qt::ClickFocus);
    markFocusLayer(this);
    m_returnFocus = QApplication::focusWidget();
    m_fits = kind == SheetKind::Standard && content->property("veskSheetFitsContent").toBool();
    m_card = new SheetCard(this, kind == SheetKind::Standard);
    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(m_card);
    layout->addWidget(content);
    if (kind == SheetKind::Standard) {
        m_rim = new SheetRim(m_card);
        m_close = new SheetCloseButton(m_card);
    }
    host->installEventFilter(this);
    setGeometry(host->rect());
    if (kind == SheetKind::Standard && !AnimationClock::instance().reduceMotion()) {
        // The backdrop fades in while the card springs up into place.
        m_presence = 0.0;
        auto *appear = new QVariantAnimation(this);
        appear->setStartValue(0.0);
        appear->setEndValue(1.0);
        appear->setDuration(int(Spring::standard().duration() * 1000));
        appear->setEasingCurve(Spring::standardEasing());
        connect(appear, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_presence = v.toDouble();
            relayout();
            update();
        });
        appear->start(QAbstractAnimation::DeleteWhenStopped);
    }
    relayout();
    show();
    raise();
    // Keyboard focus moves into the sheet: its first field, else the first control of a card
    // (a question opens on its first answer), else the sheet itself (so Escape and Tab work at
    // once). A full-size sheet's content places the focus itself.
    if (QWidget *field = firstField(content)) {
        field->setFocus(Qt::OtherFocusReason);
        return;
    }
    setFocus(Qt::OtherFocusReason);
    if (kind != SheetKind::Standard)
        return;
    if (content->findChildren<QAbstractScrollArea *>().isEmpty()) {
        focusFirstControl();
        return;
    }
    // Whether a text scrolls is known once the card is laid out.
    QMetaObject::invokeMethod(this, [this] {
        if (hasFocus())
            focusFirstControl();
    }, Qt::QueuedConnection);
}

void Sheet::keyPressEvent(QKeyEvent *event)
{
    // Reached when no page of a stack inside took Escape to go back.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_close) {
        requestClose();
        return;
    }
    if (scrollByKey(m_content, event))
        return;
    QWidget::keyPressEvent(event);
}

bool Sheet::focusNextPrevChild(bool next)
{
    if (!focusNextInLayer(this, next))
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Sheet::relayout()
{
    QSize size = cardSize(m_kind, this->size());
    if (m_kind == SheetKind::Standard && !m_fits && m_content->minimumSize() == m_content->maximumSize()) {
        // A content of fixed size keeps its size, as far as the window leaves room for it.
        const int room = 2 * SheetMetrics::margin;
        size = m_content->minimumSize().boundedTo(QSize(std::max(width() - room, 0), std::max(height() - room, 0)));
    } else if (m_fits) {
        const int room = 2 * SheetMetrics::margin;
        const QSize hint = m_content->sizeHint();
        const int w = std::min(std::clamp(hint.width(), m_content->minimumWidth(), m_content->maximumWidth()), width() - room);
        int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : hint.height();
        h = std::clamp(h, m_content->minimumHeight(), m_content->maximumHeight());
        size = QSize(std::max(w, 0), std::max(std::min(h, height() - room), 0));
    }
    const int rise = int(std::lround((1.0 - m_presence) * 40));
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2 + rise), size));
    if (m_rim) {
        // Content that paints its own background must not cover the rounded corners.
        m_card->setMask(roundedRegion(m_card->rect(), int(SheetStyle::radius)));
        m_rim->setGeometry(m_card->rect());
        m_rim->raise();
    }
    if (m_close) {
        m_close->move(m_card->width() - SheetStyle::closeInset - m_close->width(), SheetStyle::closeInset);
        m_close->raise();
    }
}

void Sheet::close()
{
    if (m_closing)
        return;
    m_closing = true;
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || hasFocus();
    hide();
    if (hadFocus && m_returnFocus && m_returnFocus->isVisible() && !isAncestorOf(m_returnFocus))
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    Q_EMIT closed();
    deleteLater();
}

void Sheet::requestClose()
{
    if (m_closing)
        return;
    QPointer<Sheet> self(this);
    leaveUnlessKept(m_content, [self] {
        if (self)
            self->close();
    });
}

void Sheet::withdraw()
{
    if (m_closing)
        return;
    m_closing = true;
    // What was typed and not saved waits where its editor finds it again, as a save that met
    // the session's end keeps it.
    QList<QWidget *> inside = m_content->findChildren<QWidget *>();
    inside.prepend(m_content);
    for (QWidget *w : std::as_const(inside)) {
        if (auto *draft = dynamic_cast<DraftHolder *>(w); draft && draft->hasUnsavedChanges())
            draft->keepDraft();
    }
    // Holds the keyboard no longer: what takes the window's place beneath gets the focus.
    unmarkFocusLayer(this);
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    deleteLater();
}

void withdrawSheets(QWidget *layer)
{
    // The latest first, so that none is ever left uncovered over the page while it goes.
    const QObjectList children = layer->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto *sheet = qobject_cast<Sheet *>(*it))
            sheet->withdraw();
    }
}

void Sheet::focusFirstControl()
{
    const QList<QWidget *> stops = layerStops(this);
    if (stops.isEmpty())
        return;
    // A sheet to read (a text that scrolls, with its controls outside it, as a Done button under
    // it) keeps the keyboard itself: Space and the arrows read the text.
    const auto areas = m_content->findChildren<QAbstractScrollArea *>();
    const bool toRead = std::any_of(areas.begin(), areas.end(), [first = stops.first()](QAbstractScrollArea *area) {
        const QScrollBar *bar = area->verticalScrollBar();
        return area->isVisible() && bar->maximum() > bar->minimum() && !area->isAncestorOf(first);
    });
    if (!toRead)
        stops.first()->setFocus(Qt::OtherFocusReason);
}

bool Sheet::event(QEvent *event)
{
    if (event->type() == QEvent::ZOrderChange)
        keepBelowLaterSheets();
    return QWidget::event(event);
}

void Sheet::keepBelowLaterSheets()
{
    // A sheet presented over this one (a note editor over the notes, a question over an editor)
    // stays over it: this sheet goes back just beneath the lowest of them, and the order of
    // everything else on the layer stays as it is.
    if (!parentWidget())
        return;
    const QObjectList &siblings = parentWidget()->children();
    const qsizetype mine = siblings.indexOf(this);
    for (qsizetype i = 0; i < mine; ++i) {
        auto *sheet = qobject_cast<Sheet *>(siblings.at(i));
        if (sheet && sheet->m_order > m_order && !sheet->m_closing) {
            stackUnder(sheet); // sends this event again, which then finds the order kept
            return;
        }
    }
}

bool Sheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void Sheet::mousePressEvent(QMouseEvent *)
{
    setFocus(Qt::MouseFocusReason); // the backdrop swallows clicks meant for the screen behind
}

void Sheet::paintEvent(QPaintEvent *)
{
    if (m_kind == SheetKind::Full)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal fade = std::clamp(m_presence, 0.0, 1.0);
    QColor scrim = Theme::color(ColorToken::Scrim);
    scrim.setAlpha(int((Theme::instance().isDark() ? 120 : 70) * fade));
    p.fillRect(rect(), scrim);
    p.setOpacity(fade);
    // A soft shadow under the card.
    const QRectF card(m_card->geometry());
    for (int i = 8; i >= 1; --i) {
        QPainterPath shadow;
        const qreal grow = i * 2.5;
        shadow.addRoundedRect(card.adjusted(-grow, -grow + 6, grow, grow + 6), SheetStyle::radius + grow, SheetStyle::radius + grow);
        p.fillPath(shadow, withAlpha(Theme::color(ColorToken::Scrim), 6 / 255.0));
    }
}

// ---- FullSheet ----

FullSheet::FullSheet(QWidget *host, std::function<QWidget *()> content)
    : QObject(host), m_host(host), m_content(std::move(content))
{
}

void FullSheet::setPresented(bool presented)
{
    if (presented == isPresented())
        return;
    if (presented) {
        m_sheet = Sheet::present(m_host, m_content(), SheetKind::Full);
        connect(m_sheet, &Sheet::closed, this, [this] {
            m_sheet = nullptr;
            Q_EMIT presentedChanged(false);
        });
        Q_EMIT presentedChanged(true);
    } else {
        m_sheet->close();
    }
}

// ---- SheetCloseButton ----

SheetCloseButton::SheetCloseButton(QWidget *parent) : HoverButton(parent)
{
    setObjectName(QStringLiteral("sheetClose"));
    setFixedSize(SheetStyle::closeSize, SheetStyle::closeSize);
    setAccessibleName(localized(QStringLiteral("common.close")));
    setToolTip(localized(QStringLiteral("common.close")));
    connect(this, &QAbstractButton::clicked, this, [this] {
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *sheet = qobject_cast<Sheet *>(w)) {
                sheet->requestClose();
                return;
            }
        }
        dismiss(this);
    });
}

void SheetCloseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? Theme::border() : Theme::fill());
    p.drawEllipse(QRectF(rect()));
    p.setOpacity(isDown() ? 0.6 : 1.0);
    icons::paint(p, QRectF(8, 8, 14, 14), QStringLiteral("xmark"), Theme::textSecondary());
}

// ---- SheetCancel ----

SheetCancel::SheetCancel(std::function<QWidget *()> /*label*/, QWidget *parent) : QWidget(parent)
{
    setFixedSize(0, 0);
    hide();
}

// ---- ScreenFrame ----

ScreenFrame::ScreenFrame(QWidget *screen, int maxWidth, QWidget *parent)
    : QWidget(parent), m_screen(screen), m_maxWidth(maxWidth)
{
    // Its paint covers it: what lies beneath is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    screen->setParent(this);
    repaintOnThemeChange(this);
}

QSize ScreenFrame::sizeHint() const
{
    return {std::min(m_maxWidth, m_screen->sizeHint().width()), m_screen->sizeHint().height()};
}

void ScreenFrame::resizeEvent(QResizeEvent *)
{
    const int w = std::min(m_maxWidth, width());
    m_screen->setGeometry((width() - w) / 2, 0, w, height());
}

QColor ScreenFrame::paintedBackground(const QRect &) const
{
    return Theme::background();
}

void ScreenFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), paintedBackground(rect()));
}

// ---- NavStack ----

namespace {
bool insideSheet(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const Sheet *>(w))
            return true;
    }
    return false;
}
} // namespace

namespace {
// The mouse's Back button goes back in the nearest stack under the pointer that can, even when
// the control under it takes every button for itself.
class BackButtonRouter : public QObject
{
public:
    static void ensureInstalled()
    {
        static BackButtonRouter *router = nullptr;
        if (!router && qApp) {
            router = new BackButtonRouter();
            qApp->installEventFilter(router);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::BackButton)
            return false;
        for (auto *w = qobject_cast<QWidget *>(watched); w; w = w->parentWidget()) {
            if (auto *stack = qobject_cast<NavStack *>(w); stack && stack->goBack())
                return true;
        }
        return false;
    }
};
} // namespace

NavStack::NavStack(QWidget *root, QWidget *parent) : QWidget(parent)
{
    BackButtonRouter::ensureInstalled();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    if (root)
        setRoot(root);
}

NavStack::~NavStack()
{
    // View-bound work of the visible page ends with the stack.
    if (QWidget *top = currentPage())
        notifyDisappeared(top);
}

namespace {
// The hooks of a page, looking through the back-toolbar and header wrappers and the screen frame.
NavPage *hooksOf(QWidget *page)
{
    for (QWidget *w = page; w;) {
        if (auto *hooks = dynamic_cast<NavPage *>(w))
            return hooks;
        if (auto *wrapped = qobject_cast<QWidget *>(w->property("veskWrappedPage").value<QObject *>()))
            w = wrapped;
        else if (auto *frame = qobject_cast<ScreenFrame *>(w))
            w = frame->screen();
        else
            w = nullptr;
    }
    return nullptr;
}
} // namespace

void NavStack::notifyAppeared(QWidget *page)
{
    if (!m_onScreen)
        return;
    if (auto *hooks = hooksOf(page))
        hooks->appeared();
    if (focusesFirstField(this) || focusesFirstField(page) || (depth() > 1 && insideSheet(this)))
        focusFirstField(page);
    Q_EMIT pageAppeared(page);
}

bool NavStack::goBack()
{
    if (depth() <= 1)
        return false;
    QPointer<NavStack> self(this);
    QPointer<QWidget> top = currentPage();
    leaveUnlessKept(top, [self, top] {
        // Still the page that was left: a page pushed meanwhile is not popped in its place.
        if (self && top && self->currentPage() == top)
            self->pop();
    });
    return true;
}

void NavStack::keyPressEvent(QKeyEvent *event)
{
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool altLeft = event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier;
    if ((escape || altLeft || event->key() == Qt::Key_Back) && goBack())
        return;
    QWidget::keyPressEvent(event);
}


void NavStack::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    QWidget *top = currentPage();
    if (!onScreen && top)
        notifyDisappeared(top);
    m_onScreen = onScreen;
    if (onScreen && top)
        notifyAppeared(top);
}

void NavStack::notifyDisappeared(QWidget *page)
{
    if (!m_onScreen)
        return;
    if (auto *hooks = hooksOf(page))
        hooks->disappeared();
    Q_EMIT pageDisappeared(page);
}

void NavStack::setRoot(QWidget *root)
{
    if (QWidget *top = currentPage())
        notifyDisappeared(top);
    while (m_stack->count() > 0) {
        QWidget *w = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(w);
        w->deleteLater();
    }
    m_stack->addWidget(root);
    m_stack->setCurrentWidget(root);
    notifyAppeared(root);
    Q_EMIT depthChanged(depth());
}

namespace {
// While a page that holds the focus goes, the stack holds it: a hidden focus widget would hand it
// on to the next control of the window (a tab button below the stack, which Enter then presses).
bool parkFocus(NavStack *stack, QWidget *leaving)
{
    if (!leaving || !leaving->isAncestorOf(QApplication::focusWidget()))
        return false;
    stack->setFocus(Qt::OtherFocusReason);
    return true;
}

// Gives the parked focus to the page now in front: the control that last had it there, else the
// page itself (Tab goes on to its first control).
void unparkFocus(NavStack *stack, QWidget *page)
{
    if (!stack->hasFocus())
        return;
    QWidget *last = page->focusWidget();
    if (last && last->isVisible() && last->isEnabled())
        last->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}
} // namespace

void NavStack::push(QWidget *page)
{
    QWidget *top = currentPage();
    if (top)
        notifyDisappeared(top);
    const bool parked = parkFocus(this, top);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (parked)
        unparkFocus(this, page);
    notifyAppeared(page);
    Q_EMIT depthChanged(depth());
}

bool NavStack::pop()
{
    if (m_stack->count() <= 1)
        return false;
    QWidget *top = m_stack->widget(m_stack->count() - 1);
    notifyDisappeared(top);
    // A page that held the keyboard as a layer (a game) lets the stack take the focus it had.
    if (isFocusLayer(top))
        unmarkFocusLayer(top);
    const bool parked = parkFocus(this, top);
    m_stack->removeWidget(top);
    top->hide();
    top->deleteLater();
    QWidget *below = currentPage();
    m_stack->setCurrentWidget(below);
    if (parked)
        unparkFocus(this, below);
    notifyAppeared(below);
    Q_EMIT depthChanged(depth());
    return true;
}

void NavStack::popToRoot()
{
    while (pop()) {
    }
}

int NavStack::depth() const
{
    return m_stack->count();
}

QWidget *NavStack::currentPage() const
{
    return m_stack->count() ? m_stack->widget(m_stack->count() - 1) : nullptr;
}

QWidget *NavStack::page(int index) const
{
    return m_stack->widget(index);
}

void NavStack::setDestination(QMetaType type, Destination destination)
{
    m_destinations.insert(type.id(), std::move(destination));
}

bool NavStack::pushValue(const QVariant &value)
{
    const auto it = m_destinations.constFind(value.metaType().id());
    if (it == m_destinations.constEnd())
        return false;
    QWidget *page = it.value()(value);
    if (!page)
        return false;
    push(page);
    return true;
}

QWidget *withWindowBack(QWidget *page, const QString &title)
{
    auto *container = new QWidget();
    container->setObjectName(QStringLiteral("windowBackPage"));
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new QWidget(container);
    toolbar->setObjectName(QStringLiteral("windowToolbar"));
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(16, 10, 16, 6);
    auto *back = new BarButton(QStringLiteral("chevron.left"), localized(QStringLiteral("common.back")), false, toolbar);
    back->setObjectName(QStringLiteral("windowBack"));
    QObject::connect(back, &QAbstractButton::clicked, back, [back, container] {
        leaveUnlessKept(container, [back = QPointer<QWidget>(back)] {
            if (back)
                dismiss(back);
        });
    });
    row->addWidget(back);
    if (!title.isEmpty()) {
        QLabel *label = themedLabel(title, 17, QFont::Bold, ColorToken::TextPrimary, toolbar);
        label->setObjectName(QStringLiteral("windowTitle"));
        row->addSpacing(8);
        row->addWidget(label);
    }
    row->addStretch(1);
    column->addWidget(toolbar);
    page->setParent(container);
    column->addWidget(page, 1);
    container->setProperty("veskWrappedPage", QVariant::fromValue<QObject *>(page));
    return container;
}

QWidget *withSheetHeader(QWidget *page, const QString &title)
{
    auto *container = new QWidget();
    container->setObjectName(QStringLiteral("sheetHeaderPage"));
    auto *column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new BackgroundBar(container);
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(HeaderStyle::padX, HeaderStyle::padY, HeaderStyle::padX, HeaderStyle::padY);
    row->setSpacing(HeaderStyle::spacing);
    auto *back = new BackCircle(header);
    back->setObjectName(QStringLiteral("sheetBack"));
    QObject::connect(back, &QAbstractButton::clicked, back, [back, container] {
        leaveUnlessKept(container, [back = QPointer<QWidget>(back)] {
            if (back)
                dismiss(back);
        });
    });
    row->addWidget(back);
    QLabel *label = themedLabel(title, HeaderStyle::titleSize, QFont::DemiBold, ColorToken::TextPrimary, header);
    label->setObjectName(QStringLiteral("sheetTitle"));
    row->addWidget(label);
    row->addStretch(1);
    // Leave room for the sheet's own close button at the top right.
    row->addSpacing(30);
    column->addWidget(header);
    page->setParent(container);
    column->addWidget(page, 1);
    container->setProperty("veskWrappedPage", QVariant::fromValue<QObject *>(page));
    return container;
}

// ---- PageSearchField ----

namespace {
class SearchCapsule : public QWidget
{
public:
    SearchCapsule(QWidget *parent, const bool *focused) : QWidget(parent), m_focused(focused) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal border = *m_focused ? 2.0 : 1.0;
        const QRectF r = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, Theme::surface());
        p.setPen(QPen(*m_focused ? Theme::accent() : Theme::border(), border));
        p.drawPath(path);
    }

private:
    const bool *m_focused;
};
} // namespace

PageSearchField::PageSearchField(const QString &prompt, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageSearchField"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(SearchStyle::outer);
    m_capsule = new SearchCapsule(this, &m_focused);
    m_capsule->setFixedHeight(SearchStyle::height);
    m_capsule->setMaximumWidth(maxWidth);
    m_capsule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    outer->addWidget(m_capsule);

    auto *row = new QHBoxLayout(m_capsule);
    row->setContentsMargins(SearchStyle::padX, 0, SearchStyle::padX, 0);
    row->setSpacing(SearchStyle::spacing);
    row->addWidget(new Magnifier(m_capsule, &m_focused));
    m_edit = new QLineEdit(m_capsule);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(prompt);
    m_edit->setAccessibleName(prompt);
    m_edit->setFont(systemFont(SearchStyle::textSize));
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_clear = new ClearButton(m_capsule);
    m_clear->setVisible(false);
    row->addWidget(m_clear);

    connect(m_clear, &QAbstractButton::clicked, m_edit, &QLineEdit::clear);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { applyColors(); });
    applyColors();
    setFocusProxy(m_edit);
    focusOnClick(m_capsule, m_edit);
}

void PageSearchField::applyColors()
{
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::textPrimary());
    pal.setColor(QPalette::PlaceholderText, Theme::textSecondary());
    pal.setColor(QPalette::Highlight, Theme::accent());
    m_edit->setPalette(pal);
    update();
    m_capsule->update();
}

QString PageSearchField::text() const
{
    return m_edit->text();
}

void PageSearchField::setText(const QString &text)
{
    m_edit->setText(text);
}

bool PageSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        m_focused = event->type() == QEvent::FocusIn;
        m_capsule->update();
        for (QWidget *child : m_capsule->findChildren<QWidget *>())
            child->update();
    }
    return QWidget::eventFilter(watched, event);
}

void PageSearchField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background());
}

} // namespace vesk::ui
