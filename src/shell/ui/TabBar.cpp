/*
 * Draws the floating tab bar and its buttons, and slides the highlight between tabs. A click
 * leaves as a signal and selects nothing here: the highlight moves once the owner calls
 * setSelection(), which recolours the buttons and either places the capsule at once or subscribes
 * to the shared animation clock. onTick() then moves the capsule until the spring's duration is
 * over. Painting is layered: the bar copies a cached picture of the glass and fills the highlight
 * over it, and the child buttons draw their icons and labels on top.
 */
#include "shell/ui/TabBar.h"

#include "shell/Texts.h"
#include "ui/AnimationClock.h"
#include "ui/Icons.h"
#include "ui/Spring.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <optional>

namespace vesk::shell::ui {

using vesk::ui::Theme;

namespace {

const vesk::ui::Spring kHighlightSpring = vesk::ui::Spring::standard();

// Scales the colour's own alpha instead of replacing it, so a theme colour that is already
// translucent stays so: 0.5 scaled by 0.6 gives 0.3.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// The translucent "material" behind the bar, painted with the theme's surface and border.
void paintMaterial(QPainter &painter, const QRectF &rect, bool round)
{
    const qreal radius = rect.height() / 2;
    QPainterPath path;
    path.addRoundedRect(rect, round ? rect.width() / 2 : radius, radius);
    painter.setPen(Qt::NoPen);
    // A soft shadow under the glass.
    for (int i = 3; i >= 1; --i) {
        // Each layer is grown by i and moved down by i, so it ends level with the glass at the
        // top, i beyond it at the sides and 2 * i below. The widest layer reaches 3 pixels
        // sideways, within the shadowMargin of 4. The layers overlap, which makes the shadow
        // densest near the glass.
        QPainterPath shadow;
        shadow.addRoundedRect(rect.translated(0, i).adjusted(-i, -i, i, i), radius + i, radius + i);
        painter.fillPath(shadow, vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::Scrim), 10 / 255.0));
    }
    painter.fillPath(path, withAlpha(Theme::surface(), 0.92));
    painter.setPen(QPen(withAlpha(Theme::border(), 0.8), 1));
    painter.drawPath(path);
}

} // namespace

// Both keys are kept as bare pointers and read again at each retranslate(), so they must outlive
// the button; the bar passes string literals. labelKey may be null, which leaves the label empty
// and the button with its icon alone.
TabBarButton::TabBarButton(QString icon, const char *labelKey, const char *accessibleKey, bool round,
                           QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_labelKey(labelKey)
    , m_accessibleKey(accessibleKey)
    , m_round(round)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    if (round)
        setFixedSize(TabBarStyle::searchSize, TabBarStyle::searchSize);
    else
        setFixedSize(TabBarStyle::buttonWidth, TabBarStyle::buttonHeight);
    retranslate();
}

void TabBarButton::retranslate()
{
    m_label = m_labelKey ? localizedText(m_labelKey) : QString();
    const QString name = localizedText(m_accessibleKey);
    setAccessibleName(name);
    setToolTip(name);
    update();
}

void TabBarButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void TabBarButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TabBarButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TabBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // Hover and press feedback: a faint capsule of the fill colour.
    if (isDown() || m_hovered) {
        QPainterPath path;
        const qreal radius = r.height() / 2;
        // The radius was taken before the round button's inset of 3 and is larger than half the
        // inset square. Qt limits it to that half, so the shape is still a circle.
        path.addRoundedRect(m_round ? r.adjusted(3, 3, -3, -3) : r, radius, radius);
        painter.fillPath(path, withAlpha(Theme::fill(), isDown() ? 1.0 : 0.6));
    }

    const QColor fg = m_highlighted ? Theme::accent() : Theme::textPrimary();
    const QPixmap icon = vesk::ui::icons::pixmap(m_icon, fg, TabBarStyle::iconSize, devicePixelRatioF());
    const qreal pressShift = isDown() ? 0.5 : 0;

    if (m_round || m_label.isEmpty()) {
        const QPointF at(width() / 2.0 - TabBarStyle::iconSize / 2.0,
                         height() / 2.0 - TabBarStyle::iconSize / 2.0 + pressShift);
        painter.drawPixmap(at, icon);
        return;
    }

    QFont font = painter.font();
    font.setPixelSize(TabBarStyle::labelPixelSize);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int labelHeight = metrics.height();
    // Icon, a gap of 2 and the label are centred as one block. With a label 14 pixels high the
    // block is 34, so in a button of 50 it starts at 8.
    const int contentHeight = TabBarStyle::iconSize + 2 + labelHeight;
    const qreal top = (height() - contentHeight) / 2.0 + pressShift;
    painter.drawPixmap(QPointF(width() / 2.0 - TabBarStyle::iconSize / 2.0, top), icon);
    painter.setPen(fg);
    // A translation wider than 72 pixels (78 less 3 on each side) is cut with an ellipsis, since
    // the button's width is fixed.
    const QString label = metrics.elidedText(m_label, Qt::ElideRight, width() - 6);
    painter.drawText(QRectF(3, top + TabBarStyle::iconSize + 2, width() - 6, labelHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

TabBar::TabBar(QWidget *parent)
    : QWidget(parent)
    , m_home(new TabBarButton(QStringLiteral("house.fill"), "nav.home", "nav.home", false, this))
    , m_words(new TabBarButton(QStringLiteral("character.book.closed.fill"), "nav.words", "nav.words", false, this))
    , m_train(new TabBarButton(QStringLiteral("bolt.fill"), "macHome.train", "words.startExercise", false, this))
    , m_games(new TabBarButton(QStringLiteral("gamecontroller.fill"), "nav.games", "nav.games", false, this))
    , m_add(new TabBarButton(QStringLiteral("plus"), "macHome.add", "words.addWord", false, this))
    , m_search(new TabBarButton(QStringLiteral("magnifyingglass"), nullptr, "nav.search", true, this))
{
    setObjectName(QStringLiteral("tabBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());

    const QRectF capsule = capsuleRect();
    // The buttons are placed once, as the bar has a fixed size: x runs 8, 88, 168, 248, 328, a
    // step of 78 + 2. The highlight takes its position from these same values.
    int x = int(capsule.left()) + TabBarStyle::capsulePadding;
    for (TabBarButton *b : {m_home, m_words, m_train, m_games, m_add}) {
        b->move(x, int(capsule.top()) + TabBarStyle::capsulePadding);
        x += TabBarStyle::buttonWidth + TabBarStyle::buttonSpacing;
    }
    m_search->move(searchRect().topLeft().toPoint());

    connect(m_home, &QAbstractButton::clicked, this, [this] { Q_EMIT tabPressed(MainTab::Home); });
    connect(m_words, &QAbstractButton::clicked, this, [this] { Q_EMIT tabPressed(MainTab::Words); });
    connect(m_games, &QAbstractButton::clicked, this, [this] { Q_EMIT tabPressed(MainTab::Games); });
    connect(m_search, &QAbstractButton::clicked, this, [this] { Q_EMIT tabPressed(MainTab::Search); });
    connect(m_train, &QAbstractButton::clicked, this, &TabBar::trainPressed);
    connect(m_add, &QAbstractButton::clicked, this, &TabBar::addPressed);

    connect(&vesk::ui::AnimationClock::instance(), &vesk::ui::AnimationClock::tick, this, &TabBar::onTick);
    // The cached glass needs no reset here: glass() compares the theme's colours at the next paint
    // and draws it anew if they differ.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] {
        update();
        for (auto *b : findChildren<TabBarButton *>())
            b->update();
    });

    setSelection(MainTab::Home);
    m_highlightX = highlightTarget();
}

TabBar::~TabBar()
{
    // The bar may be deleted in the middle of a slide, while it is still subscribed to the clock.
    vesk::ui::AnimationClock::instance().unsubscribe(this);
}

TabBarButton *TabBar::button(MainTab tab) const
{
    switch (tab) {
    case MainTab::Home: return m_home;
    case MainTab::Words: return m_words;
    case MainTab::Games: return m_games;
    case MainTab::Search: return m_search;
    }
    return m_home;
}

QRectF TabBar::capsuleRect() const
{
    return QRectF(TabBarStyle::shadowMargin, TabBarStyle::shadowMargin, TabBarStyle::capsuleWidth,
                  TabBarStyle::capsuleHeight);
}

QRectF TabBar::searchRect() const
{
    const QRectF capsule = capsuleRect();
    const qreal top = capsule.center().y() - TabBarStyle::searchSize / 2.0;
    // QRectF::right() is exactly left plus width, so the capsule ends at 4 + 406 = 410 and the
    // search button starts at 420.
    return QRectF(capsule.right() + TabBarStyle::searchGap, top, TabBarStyle::searchSize,
                  TabBarStyle::searchSize);
}

std::optional<double> TabBar::highlightTarget() const
{
    if (m_selection == MainTab::Search)
        return std::nullopt;
    // The buttons are direct children, so their x is already in the bar's coordinates, the ones
    // paintEvent() draws the highlight in.
    return button(m_selection)->x();
}

void TabBar::setSelection(MainTab tab)
{
    m_selection = tab;
    for (MainTab t : {MainTab::Home, MainTab::Words, MainTab::Games, MainTab::Search})
        button(t)->setHighlighted(t == tab);

    const std::optional<double> target = highlightTarget();
    auto &clock = vesk::ui::AnimationClock::instance();
    // The capsule is placed without a slide when Search leaves it no target, when it has no
    // position to start from (the first call, or coming back from Search), when motion is reduced,
    // or when nobody could see it move.
    if (!target || !m_highlightX || clock.reduceMotion() || !isVisible()) {
        m_highlightX = target;
        clock.unsubscribe(this);
    } else if (*target != m_toX || m_animationStart < 0) {
        // A slide starts from where the capsule is drawn now, so a new choice on the way causes no
        // jump: going from Home (8) to Games (248) and caught at 128, a press on Words runs from
        // 128 to 88. Choosing the running slide's own target again does not restart it.
        m_fromX = *m_highlightX;
        m_toX = *target;
        m_animationStart = clock.time();
        clock.subscribe(this);
    }
    update();
}

void TabBar::onTick(double time)
{
    if (m_animationStart < 0)
        return;
    const double elapsed = time - m_animationStart;
    if (elapsed >= kHighlightSpring.duration()) {
        // The exact target is set at the end, so no remainder of the spring's curve leaves the
        // capsule beside its button.
        m_highlightX = m_toX;
        m_animationStart = -1;
        vesk::ui::AnimationClock::instance().unsubscribe(this);
    } else {
        m_highlightX = m_fromX + (m_toX - m_fromX) * kHighlightSpring.value(elapsed);
    }
    update();
}

void TabBar::retranslate()
{
    for (auto *b : findChildren<TabBarButton *>())
        b->retranslate();
}

void TabBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

const QPixmap &TabBar::glass()
{
    // Its soft edges are many short spans for the painter to blend: painted once, then copied.
    const qreal ratio = devicePixelRatioF();
    // The cache key: the three theme colours the glass is painted with, and the pixel ratio in
    // hundredths (1.25 becomes 125) so that it fits the same list. The size is not part of it
    // because the bar's is fixed; a new colour used in paintMaterial() has to be added here, or
    // the old picture stays.
    const QList<QRgb> colors{Theme::surface().rgba(), Theme::border().rgba(),
                             Theme::color(vesk::ui::ColorToken::Scrim).rgba(), QRgb(qRound(ratio * 100))};
    if (!m_glass.isNull() && colors == m_glassColors)
        return m_glass;
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before the painter opens, drawing stays in logical pixels: at ratio 2 the
    // image is 964 × 164, yet the rectangles below are used unchanged.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, and the areas outside the two shapes are never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintMaterial(painter, capsuleRect().adjusted(0.5, 0.5, -0.5, -0.5), false);
    paintMaterial(painter, searchRect().adjusted(0.5, 0.5, -0.5, -0.5), true);
    // The painter has to let go of the image before it is moved into the pixmap.
    painter.end();
    m_glass = QPixmap::fromImage(std::move(image));
    m_glassColors = colors;
    return m_glass;
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, glass());

    if (m_highlightX) {
        // The same rectangle as a tab button's, 78 × 50 at y 8, so at rest it lies exactly behind
        // the selected one.
        const QRectF highlight(*m_highlightX, capsuleRect().top() + TabBarStyle::capsulePadding, TabBarStyle::buttonWidth,
                               TabBarStyle::buttonHeight);
        QPainterPath path;
        path.addRoundedRect(highlight, highlight.height() / 2, highlight.height() / 2);
        painter.fillPath(path, withAlpha(Theme::accent(), TabBarStyle::selectedOpacity));
    }
}

} // namespace vesk::shell::ui
