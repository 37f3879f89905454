/*
 * Draws the hub of game cards and opens the chosen game. A card's click becomes openGame(), which
 * makeGamesTab() turns into a value pushed on a navigation stack, whose destination builds the
 * GameScreen. GamesView filters its cards' events, so arrow keys reach moveByArrow() before the
 * card sees them. A card's index in m_cards decides its place: arrange() lays the grid out from
 * it, and moveByArrow() steps through it with the same m_columns, so the list order and the grid
 * must stay in agreement.
 */
#include "games/ui/GamesView.h"

#include "core/i18n/Localization.h"
#include "games/ui/GameScreen.h"
#include "ui/FocusLayer.h"
#include "ui/Capsule.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk::games::ui {

namespace {

// Measures in pixels and opacities from 0 to 1, used by the card's painting and size hints.
struct CardStyle
{
    static constexpr int pad = 22;
    static constexpr qreal radius = 28;
    static constexpr int rowGap = 18;
    static constexpr int tile = 60;
    static constexpr qreal tileRadius = 16;
    static constexpr int symbol = 28;
    static constexpr qreal whiteFill = 0.22;
    static constexpr int circle = 150;
    static constexpr int circleShift = 40;
    static constexpr qreal circleFill = 0.12;
    static constexpr int shadowRadius = 14;
    static constexpr int shadowDrop = 8;
    static constexpr qreal shadowOpacity = 0.25;
    static constexpr int margin = 14; // room for the shadow around the card
};

// Above the hub's title: as much as the other tabs leave above theirs.
constexpr int kHubTop = 12;

// The colour is the TextOnColor token of the current theme with the given opacity, not a fixed
// white.
QColor white(qreal alpha) { return vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), alpha); }

// A capsule with an icon and a text; returns its width.
qreal paintCapsuleLabel(QPainter &p, QPointF topLeft, const QString &icon, const QString &text, const QFont &font,
                        const QColor &ink, const QColor &fill, int padX, int padY, int gap, bool iconAfter)
{
    const QFontMetrics fm(font);
    const int iconSize = fm.ascent();
    // Padding on both sides, a square icon as high as the font's ascent, the gap and the text.
    // With padding 12, ascent 11, gap 4 and a text of 40 px this is 24 + 11 + 4 + 40 = 79.
    const qreal w = 2 * padX + iconSize + gap + fm.horizontalAdvance(text);
    const QRectF capsule(topLeft, QSizeF(w, 2 * padY + fm.height()));
    vesk::ui::fillCapsule(p, capsule, fill);
    p.setFont(font);
    p.setPen(ink);
    qreal x = capsule.left() + padX;
    const qreal iconY = capsule.center().y() - iconSize / 2.0;
    if (!iconAfter) {
        vesk::ui::icons::paint(p, QRectF(x, iconY, iconSize, iconSize), icon, ink);
        x += iconSize + gap;
    }
    // The extra pixel keeps a rounded text width from cutting off the last letter. The trailing
    // icon is placed by the measured width without it.
    p.drawText(QRectF(x, capsule.top(), fm.horizontalAdvance(text) + 1, capsule.height()), Qt::AlignVCenter, text);
    if (iconAfter)
        vesk::ui::icons::paint(p, QRectF(x + fm.horizontalAdvance(text) + gap, iconY, iconSize, iconSize), icon, ink);
    return w;
}

} // namespace

// ---- GameCard ----

GameCard::GameCard(GameKind kind, QWidget *parent) : vesk::ui::HoverButton(parent), m_kind(kind)
{
    const GameKindInfo &k = info(kind);
    setObjectName(QStringLiteral("card-") + k.rawValue);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(k.title);
    setAccessibleDescription(k.summary);
    setToolTip(k.summary);
    setMinimumHeight(height);
    // The card stretches with its grid column but keeps its fixed height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The preferred width adds the shadow margins, 28 px in all; the minimum leaves them out, so a
// narrow column can still squeeze the card.
QSize GameCard::sizeHint() const { return {kHubColumnMin + 2 * CardStyle::margin, height}; }
QSize GameCard::minimumSizeHint() const { return {kHubColumnMin, height}; }

// A plain QAbstractButton reacts to Space but not to Return or the keypad's Enter. animateClick()
// shows the card pressed for a moment and then emits clicked, as a mouse click would.
void GameCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    vesk::ui::HoverButton::keyPressEvent(event);
}

// Paints from back to front: shadow, gradient, circle and hover tint, focus outline, then the
// contents. The texts run down from the tile, while the bottom row is measured up from the lower
// edge.
void GameCard::paintEvent(QPaintEvent *)
{
    const GameKindInfo &k = info(m_kind);
    const std::array<QColor, 2> colors{vesk::ui::Theme::color(cardGradient(m_kind)[0]), vesk::ui::Theme::color(cardGradient(m_kind)[1])};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves 14 px at each side, 7 above and 18 below, as the shadow falls downwards. A widget 328
    // px wide gets a card of 300.
    const QRectF card = QRectF(rect()).adjusted(CardStyle::margin, CardStyle::margin / 2.0, -CardStyle::margin,
                                                -CardStyle::margin - CardStyle::shadowDrop / 2.0);
    // The opacity stays on the painter, so a pressed card fades as a whole, shadow and texts
    // included.
    if (isDown())
        p.setOpacity(0.9);

    // The shadow: the gradient's first colour, spread in a few soft layers below the card.
    for (int i = CardStyle::shadowRadius; i > 0; i -= 2) {
        QPainterPath layer;
        // `i` runs 14, 12 and so on down to 2, which makes seven layers of 0.25 / 7 opacity each.
        // They overlap under the card and thin out towards the edge. The largest reaches 7 px out
        // at the sides and 15 px below, within the room left around the card.
        const QRectF r = card.adjusted(-i / 2.0, -i / 2.0 + CardStyle::shadowDrop, i / 2.0, i / 2.0 + CardStyle::shadowDrop);
        layer.addRoundedRect(r, CardStyle::radius + i / 2.0, CardStyle::radius + i / 2.0);
        p.fillPath(layer, vesk::ui::withAlpha(colors[0], CardStyle::shadowOpacity / (CardStyle::shadowRadius / 2.0)));
    }

    QPainterPath shape;
    shape.addRoundedRect(card, CardStyle::radius, CardStyle::radius);
    QLinearGradient gradient(card.topLeft(), card.bottomRight());
    gradient.setColorAt(0, colors[0]);
    gradient.setColorAt(1, colors[1]);
    p.fillPath(shape, gradient);
    p.save();
    // Keeps the circle and the hover tint inside the rounded corners. The restore() below drops
    // the clip again, or it would cut off the outer half of the focus outline.
    p.setClipPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(white(CardStyle::circleFill));
    // The circle is pushed 40 px out over the top right corner, so only 110 of its 150 px show in
    // each direction.
    p.drawEllipse(QRectF(card.right() - CardStyle::circle + CardStyle::circleShift, card.top() - CardStyle::circleShift,
                         CardStyle::circle, CardStyle::circle));
    if (isHovered())
        p.fillRect(card, white(0.06));
    p.restore();
    if (hasFocus()) {
        p.setPen(QPen(white(0.9), 2));
        p.drawPath(shape);
    }

    const QRectF inner = card.adjusted(CardStyle::pad, CardStyle::pad, -CardStyle::pad, -CardStyle::pad);
    // Top row: the symbol tile and the difficulty.
    const QRectF tile(inner.topLeft(), QSizeF(CardStyle::tile, CardStyle::tile));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, CardStyle::tileRadius, CardStyle::tileRadius);
    p.fillPath(tilePath, white(CardStyle::whiteFill));
    const qreal s = CardStyle::symbol;
    vesk::ui::icons::paint(p, QRectF(tile.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), k.symbol, white(1));
    const QFont badgeFont = vesk::ui::systemFont(11, QFont::Bold);
    const QFontMetrics bfm(badgeFont);
    // Repeats the width sum of paintCapsuleLabel() with the padding, gap and font passed below,
    // because the capsule is placed by its left edge but has to end at the right one. A change to
    // one of these numbers must be made in both places.
    const qreal badgeWidth = 24 + bfm.ascent() + 4 + bfm.horizontalAdvance(k.difficulty.toUpper());
    paintCapsuleLabel(p, QPointF(inner.right() - badgeWidth, inner.top()), QStringLiteral("bolt.fill"),
                      k.difficulty.toUpper(), badgeFont, white(1), white(CardStyle::whiteFill), 12, 6, 4, false);

    // The texts.
    qreal y = tile.bottom() + CardStyle::rowGap;
    QFont tagline = vesk::ui::systemFont(11, QFont::Bold);
    tagline.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(tagline);
    p.setPen(white(0.8));
    const QFontMetrics tfm(tagline);
    p.drawText(QRectF(inner.left(), y, inner.width(), tfm.height()), Qt::AlignLeft, k.tagline.toUpper());
    y += tfm.height() + 4;
    QFont title = vesk::ui::systemFont(28, QFont::Black);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    p.setFont(title);
    p.setPen(white(1));
    // Taken after the letter spacing is set, so that elidedText() measures the title as it will be
    // drawn.
    const QFontMetrics ttfm(title);
    p.drawText(QRectF(inner.left(), y, inner.width(), ttfm.height()), Qt::AlignLeft,
               ttfm.elidedText(k.title, Qt::ElideRight, int(inner.width())));
    y += ttfm.height() + 4;
    const QFont summary = vesk::ui::systemFont(14);
    p.setFont(summary);
    p.setPen(white(0.9));
    const QFontMetrics sfm(summary);
    // The box is two lines high; a longer summary is cut off there.
    p.drawText(QRectF(inner.left(), y, inner.width(), 2 * sfm.lineSpacing()), Qt::AlignLeft | Qt::TextWordWrap,
               k.summary);

    // Bottom row: the duration and the "Play Now" pill.
    const QFont durationFont = vesk::ui::systemFont(12, QFont::DemiBold);
    const QFont playFont = vesk::ui::systemFont(14, QFont::Bold);
    const QFontMetrics pfm(playFont);
    const qreal pillHeight = 20 + pfm.height();
    // Counted from the lower edge, so the row stays in place whatever the height of the texts
    // above.
    const qreal bottomY = inner.bottom() - pillHeight;
    const QFontMetrics dfm(durationFont);
    // No padding and a transparent fill leave just the icon and the text. They are centred on the
    // pill's height: a pill of 37 px and a text of 15 put them 11 px down.
    paintCapsuleLabel(p, QPointF(inner.left() - 0, bottomY + (pillHeight - dfm.height()) / 2), QStringLiteral("clock"),
                      k.duration, durationFont, white(0.9), Qt::transparent, 0, 0, 4, false);
    const QString play = QStringLiteral("Play Now");
    // The same sum as in paintCapsuleLabel() for padding 18 and gap 6, needed to line the pill up
    // with the right edge.
    const qreal pillWidth = 36 + pfm.horizontalAdvance(play) + 6 + pfm.ascent();
    paintCapsuleLabel(p, QPointF(inner.right() - pillWidth, bottomY), QStringLiteral("arrow.right"), play, playFont,
                      vesk::ui::Theme::color(vesk::ui::ColorToken::GameTilePlayText), white(1), 18, 10, 6, true);
}

// The first colour starts the gradient at the top left and also tints the shadow. Kinds that break
// out of the switch share the blue pair at the end.
std::array<vesk::ui::ColorToken, 2> cardGradient(GameKind kind)
{
    using vesk::ui::ColorToken;
    switch (kind) {
    case GameKind::WordMatch: return {ColorToken::GameBlue, ColorToken::GameGreen};
    case GameKind::TimerChallenge: return {ColorToken::GameOrange, ColorToken::GameBlue};
    case GameKind::WordGuess: return {ColorToken::GameGreen, ColorToken::GameGreenDeep};
    case GameKind::Dictation: return {ColorToken::GamePurple, ColorToken::GameBlue};
    case GameKind::Flashcards:
    case GameKind::Quiz:
    case GameKind::FillBlank:
    case GameKind::TapWord: break;
    }
    return {ColorToken::GameBlue, ColorToken::GameBlueDeep};
}

// ---- GamesView ----

GamesView::GamesView(QWidget *parent) : QScrollArea(parent), m_grid(new QWidget), m_layout(new QGridLayout(m_grid))
{
    setObjectName(QStringLiteral("GamesView"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vesk::ui::styleScrollBar(verticalScrollBar());
    vesk::ui::fillBackground(viewport(), vesk::ui::ColorToken::Background);

    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, kHubTop, 20, 20);
    column->setSpacing(16);
    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel *title = vesk::ui::label(QStringLiteral("Learn by playing"), 24, QFont::Black, vesk::ui::ColorToken::TextPrimary, page);
    title->setObjectName(QStringLiteral("hubTitle"));
    header->addWidget(title);
    header->addWidget(vesk::ui::label(QStringLiteral("Pick a game and have fun while you learn"), 14, QFont::Normal,
                                vesk::ui::ColorToken::TextSecondary, page));
    column->addLayout(header);

    // The cards sit in the grid with their shadow margins; the gaps make up the rest of 16.
    m_layout->setContentsMargins(-CardStyle::margin, 0, -CardStyle::margin, 0);
    m_layout->setHorizontalSpacing(kHubSpacing - 2 * CardStyle::margin);
    m_layout->setVerticalSpacing(kHubSpacing - CardStyle::margin - CardStyle::shadowDrop / 2);
    for (GameKind kind : allGameKinds) {
        auto *card = new GameCard(kind, m_grid);
        // `kind` is captured by value, so each card opens its own game after the loop has moved
        // on.
        connect(card, &QAbstractButton::clicked, this, [this, kind] { Q_EMIT openGame(kind); });
        // The filter sees keys before the card does, which matters because QAbstractButton has its
        // own handling of arrow keys.
        card->installEventFilter(this);
        m_cards.append(card);
    }
    column->addWidget(m_grid);
    column->addStretch(1);
    setWidget(page);
    // Places the cards, which until now are only children of the grid widget.
    arrange();
}

// QScrollArea's version also scrolls the newly focused child into view, which suits a Tab press.
// When the hub is hidden, or the focused control has been hidden or disabled, Qt is moving the
// focus by itself, and the plain QWidget version leaves the scroll position alone.
bool GamesView::focusNextPrevChild(bool next)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!isVisible() || !focus || !focus->isVisible() || !focus->isEnabled())
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

bool GamesView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && moveByArrow(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::FocusIn) {
        // Only Tab and Shift+Tab scroll to the card. After a mouse click, scrolling would move the
        // card away from under the pointer.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            ensureWidgetVisible(static_cast<QWidget *>(watched));
    }
    // QScrollArea also filters its own page through this method to follow the page's size, so
    // other events must be passed on.
    return QScrollArea::eventFilter(watched, event);
}

// Returns true for a plain arrow key even when the focus cannot move, so that nothing else acts on
// the key. The keypad modifier is ignored because arrow keys may carry it; other modifiers leave
// the key to the card.
bool GamesView::moveByArrow(QWidget *card, const QKeyEvent *event)
{
    // The cast serves only to compare pointers; a widget that is not one of the cards gives -1 and
    // is turned away below.
    const qsizetype at = m_cards.indexOf(static_cast<GameCard *>(card));
    if (at < 0 || m_columns <= 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const qsizetype count = m_cards.size();
    qsizetype to = at;
    switch (event->key()) {
    case Qt::Key_Left: to = at - 1; break;
    // Left and Right follow the reading order across row ends: in three columns, Right from card 2
    // goes to card 3 in the next row.
    case Qt::Key_Right: to = at + 1; break;
    // From the top row this gives a negative index, which the range check below rejects.
    case Qt::Key_Up: to = at - m_columns; break;
    // Eight cards in three columns leave 6 and 7 in the last row. Down from 5 aims at 8 and is
    // held to 7; Down from 7 is already in the last row and stays.
    case Qt::Key_Down:
        // A shorter last row: the card below is its last one.
        to = at / m_columns < (count - 1) / m_columns ? std::min(at + m_columns, count - 1) : at;
        break;
    default: return false;
    }
    // Before the first card, after the last, above the top row and below the bottom one the
    // focus stays where it is.
    if (to >= 0 && to < count && to != at) {
        m_cards.at(to)->setFocus(Qt::OtherFocusReason);
        // The event filter scrolls for Tab reasons only, so a move by arrow has to scroll here.
        ensureWidgetVisible(m_cards.at(to));
    }
    return true;
}

void GamesView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    arrange();
}

// Does its work only when the number of columns changes, so it is cheap to call on every resize.
void GamesView::arrange()
{
    // The grid's width: the viewport less the page's side padding.
    const int columns = hubColumns(viewport()->width() - 40);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (GameCard *card : m_cards)
        m_layout->removeWidget(card);
    // QGridLayout does not give up columns it has once used. After going from three columns to
    // two, the third would keep its stretch and hold a share of the width empty.
    for (int c = 0; c < m_layout->columnCount(); ++c)
        m_layout->setColumnStretch(c, 0);
    // Fills row by row: in three columns, card 5 goes to row 1, column 2.
    for (int i = 0; i < m_cards.size(); ++i)
        m_layout->addWidget(m_cards[i], i / columns, i % columns);
    // Equal stretch makes the columns share spare width evenly.
    for (int c = 0; c < columns; ++c)
        m_layout->setColumnStretch(c, 1);
    // Tab order follows the reading order of the grid.
    for (int i = 1; i < m_cards.size(); ++i)
        setTabOrder(m_cards[i - 1], m_cards[i]);
}

// The lambda keeps its own copy of the context, but that holds bare pointers, so the services must
// outlive the stack.
QWidget *makeGamesTab(GameContext context, QWidget *parent)
{
    auto *hub = new GamesView;
    auto *stack = new vesk::ui::NavStack(hub, parent);
    stack->setObjectName(QStringLiteral("gamesStack"));
    // The destination is registered for the type GameKind, so the value pushed below must hold
    // exactly that type. Each call builds a new GameScreen with a game that has not started.
    stack->setDestination(QMetaType::fromType<GameKind>(), [context](const QVariant &value) {
        const GameKind kind = value.value<GameKind>();
        QWidget *page = vesk::ui::withWindowBack(new GameScreen(kind, context), info(kind).title);
        // A game holds the keyboard while it is up: Tab goes round the game and its Back, not on
        // to the tab bar beside it (a click there still switches tabs; Escape or Back leaves).
        vesk::ui::markFocusLayer(page);
        return page;
    });
    // With the stack as context object, the connection ends when the stack is destroyed.
    QObject::connect(hub, &GamesView::openGame, stack,
                     [stack](GameKind kind) { stack->pushValue(QVariant::fromValue(kind)); });
    return stack;
}

} // namespace vesk::games::ui
