/*
 * Lets the player match words with their translations by dragging, clicking or using the keyboard.
 * The board has no child widgets: it paints two columns of tiles, and painting, hit tests and the
 * height all come from one layout worked out for the width. Each way of playing ends in dropOn,
 * which asks the rules for a verdict and shifts the word aside for a moment if it was not right.
 * The game around the board listens to the same rules, and either updates the score or builds
 * another page.
 */
#include "games/ui/WordMatchGame.h"

#include "games/Delay.h"
#include "games/ui/GameParts.h"
#include "ui/Card.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk::games::ui {

namespace {
// Look of a tile. matchedFill is an opacity, used for the green tint of a matched tile and also
// for the accent tint of a picked one.
struct TileStyle
{
    static constexpr qreal radius = 16;
    static constexpr int padX = 12;
    static constexpr int padY = 10;
    static constexpr qreal font = 16;
    static constexpr qreal matchedFill = 0.15;
    static constexpr int shake = 8;
};

// Measures wrapped text with the same font and side padding that paintTile draws with; if the two
// differ, text can spill out of its tile. A tile 150 px wide wraps at 126 px. The floor of 10
// keeps a usable width on a very narrow board, and the tall rectangle leaves the text free to grow
// downwards.
int textHeight(const QString &text, int width)
{
    const QFontMetrics fm(vesk::ui::systemFont(TileStyle::font, QFont::DemiBold));
    return fm.boundingRect(QRect(0, 0, qMax(10, width - 2 * TileStyle::padX), 10000),
                           Qt::TextWordWrap | Qt::AlignHCenter, text)
        .height();
}
} // namespace

// ---- MatchBoard ----

MatchBoard::MatchBoard(WordMatchRules &rules, QWidget *parent) : QWidget(parent), m_rules(rules)
{
    setObjectName(QStringLiteral("MatchBoard"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Narrow tiles wrap their text and grow taller, so the board's height has to follow from its
    // width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Moves are reported only while a button is held, which is all that dragging needs.
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Match the words with their translations"));
    connect(&rules, &GameRules::changed, this, [this] {
        // A word that has just been matched must not stay picked, or the next click on a
        // translation would try to drop it again.
        if (m_picked && m_rules.isMatched(*m_picked))
            m_picked.reset();
        // A change of the rules may bring other words with other text heights, so the layout has
        // to ask for the height again.
        updateGeometry();
        update();
    });
    vesk::ui::repaintOnThemeChange(this);
}

// Places the tiles at rest, without drag or shake. Rectangle i belongs to entry i of its list, and
// callers rely on that. With text heights of 20 and 41 the row is 41 + 2 * 10 = 61 px tall, unless
// tileMinHeight is larger. The lists may differ in length; a missing tile leaves its place blank.
MatchBoard::Layout MatchBoard::layout(int width) const
{
    Layout l;
    const qreal column = (width - columnGap) / 2.0;
    const QList<GameWord> &words = m_rules.model().words();
    const QList<GameWord> &targets = m_rules.targets();
    qreal yl = 0, yr = 0;
    for (int i = 0; i < qMax(words.size(), targets.size()); ++i) {
        // Each row is as tall as its taller tile, so the two columns stay in step.
        const int hl = i < words.size() ? textHeight(words[i].word, int(column)) : 0;
        const int hr = i < targets.size() ? textHeight(targets[i].translation, int(column)) : 0;
        const qreal h = qMax<qreal>(tileMinHeight, qMax(hl, hr) + 2 * TileStyle::padY);
        if (i < words.size())
            l.words.append(QRectF(0, yl, column, h));
        if (i < targets.size())
            l.targets.append(QRectF(column + columnGap, yr, column, h));
        yl += h + spacing;
        yr += h + spacing;
    }
    // The loop adds spacing after the last row too, so it is taken off again. The floor of 0
    // covers an empty board, which would otherwise have a negative height.
    l.height = qMax<qreal>(0, qMax(yl, yr) - spacing);
    return l;
}

// Rounds up so that no fraction of a tile is cut off, then adds 2 px: a layout of 100.4 px asks
// for 103.
int MatchBoard::heightForWidth(int width) const
{
    return int(std::ceil(layout(width).height)) + 2;
}

// Gives the place where a word is drawn now: its resting tile, moved by the drag offset while it
// is dragged and by 8 px while it is shaken. An unknown id gives an empty rectangle.
QRectF MatchBoard::wordFrame(const QString &id) const
{
    const Layout l = layout(width());
    const QList<GameWord> &words = m_rules.model().words();
    for (int i = 0; i < words.size() && i < l.words.size(); ++i)
        if (words[i].id == id) {
            QRectF r = l.words[i];
            if (m_dragging == id)
                r.translate(m_dragOffset);
            if (m_shaking == id)
                r.translate(TileStyle::shake, 0);
            return r;
        }
    return {};
}

// Pairs each translation's id with its resting tile, the form in which mouseReleaseEvent hands
// them to hitTarget.
QList<TargetFrame> MatchBoard::targetFrames() const
{
    const Layout l = layout(width());
    QList<TargetFrame> frames;
    const QList<GameWord> &targets = m_rules.targets();
    for (int i = 0; i < targets.size() && i < l.targets.size(); ++i)
        frames.append({targets[i].id, l.targets[i]});
    return frames;
}

// Draws one tile of either column. Matched wins over picked, and picked over the plain look, for
// both fill and border. Translations have a dashed border, which marks them as places to drop on.
void MatchBoard::paintTile(QPainter &p, const QRectF &frame, const QString &text, bool matched, bool target,
                           bool picked) const
{
    const qreal stroke = target || picked ? 2 : 1;
    vesk::ui::paintCard(p, frame,
                        {.radius = TileStyle::radius,
                         .fill = matched  ? vesk::ui::withAlpha(vesk::ui::Theme::success(), TileStyle::matchedFill)
                                 : picked ? vesk::ui::withAlpha(vesk::ui::Theme::accent(), TileStyle::matchedFill)
                                          : (target ? vesk::ui::Theme::surface() : vesk::ui::Theme::background()),
                         .border = matched ? vesk::ui::ColorToken::Success : picked ? vesk::ui::ColorToken::Accent : vesk::ui::ColorToken::Border,
                         .borderWidth = stroke,
                         .borderDashes = target ? QList<qreal>{2.5, 2.5} : QList<qreal>{}}); // 5 on, 5 off at a width of 2
    p.setPen(matched ? vesk::ui::Theme::success() : vesk::ui::Theme::textPrimary());
    p.setFont(vesk::ui::systemFont(TileStyle::font, QFont::DemiBold));
    p.drawText(frame.adjusted(TileStyle::padX, 0, -TileStyle::padX, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void MatchBoard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout l = layout(width());
    const QList<GameWord> &targets = m_rules.targets();
    // Translations are painted before the words, so a dragged word passes over them.
    for (int i = 0; i < targets.size() && i < l.targets.size(); ++i)
        paintTile(p, l.targets[i], targets[i].translation, m_rules.isMatched(targets[i].id), true);
    const QList<GameWord> &words = m_rules.model().words();
    // The dragged tile is drawn last, above the others.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < words.size() && i < l.words.size(); ++i) {
            const bool dragged = m_dragging == words[i].id;
            // The first pass draws the resting words and the second the dragged one. With nothing
            // dragged, the second pass draws nothing.
            if (dragged != (pass == 1))
                continue;
            paintTile(p, wordFrame(words[i].id), words[i].word, m_rules.isMatched(words[i].id), false,
                      m_picked == words[i].id);
        }
    // The ring marks the tile under the keyboard cursor instead of the whole board. It stands 3 px
    // outside the tile, and its radius grows by the same 3 px so that the curves run parallel.
    if (vesk::ui::FocusRing::instance().hasKeyboardFocus(this)) {
        const QRectF at = cursorFrame();
        if (!at.isEmpty())
            vesk::ui::paintFocusRing(p, at.adjusted(-3, -3, 3, 3), TileStyle::radius + 3);
    }
}

// The row is checked at each use because the lists can change after the cursor was set. A row
// outside its column gives an empty rectangle, and no ring is drawn.
QRectF MatchBoard::cursorFrame() const
{
    const Layout l = layout(width());
    const QList<QRectF> &column = m_cursor.column == 0 ? l.words : l.targets;
    return m_cursor.row >= 0 && m_cursor.row < column.size() ? column.at(m_cursor.row) : QRectF();
}

// Stops at the edges instead of wrapping round. The row is fitted to the column being entered:
// from row 4, a step into a column of three tiles lands on row 2. An empty column leaves the
// cursor where it was.
void MatchBoard::moveCursor(int columns, int rows)
{
    const int column = std::clamp(m_cursor.column + columns, 0, 1);
    const int count = int(column == 0 ? m_rules.model().words().size() : m_rules.targets().size());
    if (count == 0)
        return;
    m_cursor = {column, std::clamp(m_cursor.row + rows, 0, count - 1)};
    update();
}

// Common step for a key press and a click. On a word it picks the word, or lets it go if it was
// already picked; a matched word is ignored. On a translation it drops the picked word there, and
// does nothing if no word is picked.
void MatchBoard::activate(Cursor at)
{
    const QList<GameWord> &words = m_rules.model().words();
    const QList<GameWord> &targets = m_rules.targets();
    if (at.column == 0 && at.row < words.size()) {
        const QString id = words.at(at.row).id;
        if (m_rules.isMatched(id))
            return;
        if (m_picked == id)
            m_picked.reset();
        else
            m_picked = id;
        update();
    } else if (at.column == 1 && at.row < targets.size() && m_picked) {
        // The id is copied first, because the reset destroys the picked value.
        const QString word = *m_picked;
        m_picked.reset();
        dropOn(word, targets.at(at.row).id);
    }
}

// Both the dragged and the picked word arrive here. The target may be empty, and the rules are
// asked in that case too. Any verdict other than Right sets m_shaking, which makes wordFrame draw
// the word 8 px aside until the delay clears it.
void MatchBoard::dropOn(const QString &word, const std::optional<QString> &target)
{
    if (m_rules.drop(word, target) != WordMatchRules::Drop::Right) {
        m_shaking = word;
        after(this, WordMatchRules::shakeTime, [this] {
            m_shaking.reset();
            update();
        });
    }
    update();
}

void MatchBoard::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is let through so that the keypad's arrows and Enter work. Any other
    // modifier, Shift included, passes the key on.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: moveCursor(0, -1); return;
    case Qt::Key_Down: moveCursor(0, 1); return;
    case Qt::Key_Left: moveCursor(-1, 0); return;
    case Qt::Key_Right: moveCursor(1, 0); return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        activate(m_cursor);
        return;
    case Qt::Key_Escape:
        // Escape is used up only when there is a picked word to let go. Otherwise it goes on to
        // QWidget, so that a parent can act on it.
        if (m_picked) {
            m_picked.reset();
            update();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

// The focus ring is part of paintEvent, so gaining or losing the focus needs a repaint.
void MatchBoard::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void MatchBoard::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

// Notes a possible drag without starting one. m_pressed stays empty for a matched word, a
// translation or a gap, and the release uses that to tell a click on a word from a click
// elsewhere.
void MatchBoard::mousePressEvent(QMouseEvent *event)
{
    m_pressed.reset();
    if (event->button() != Qt::LeftButton)
        return;
    const Layout l = layout(width());
    const QList<GameWord> &words = m_rules.model().words();
    for (int i = 0; i < words.size() && i < l.words.size(); ++i)
        if (l.words[i].contains(event->position()) && !m_rules.isMatched(words[i].id)) {
            m_pressed = words[i].id;
            m_pressAt = event->position();
            // The cursor follows the mouse, so the arrow keys carry on from the tile that was last
            // pressed.
            m_cursor = {0, i};
        }
}

void MatchBoard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_rules.isMatched(*m_pressed))
        return;
    const QPointF delta = event->position() - m_pressAt;
    // A drag starts once the horizontal and vertical distances together reach dragThreshold, so a
    // move of (3, 4) counts as 7. After that m_dragging skips this test, and moving back near the
    // start does not end the drag.
    if (!m_dragging && delta.manhattanLength() < dragThreshold && std::hypot(delta.x(), delta.y()) < dragThreshold)
        return;
    m_dragging = m_pressed;
    m_dragOffset = delta;
    update();
}

// Ends a click or a drag. The state is copied and then cleared before anything is decided, so on
// every way out the tile is back in its resting place.
void MatchBoard::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<QString> word = m_dragging;
    const std::optional<QString> pressed = m_pressed;
    m_pressed.reset();
    m_dragging.reset();
    m_dragOffset = {};
    if (event->button() != Qt::LeftButton)
        return;
    if (!word) {
        // A click: on a word picks it, on a translation drops the picked word there.
        const Layout l = layout(width());
        // The word is picked only if the button is released over the same tile it was pressed on.
        // A press that began off the words can drop the word picked earlier onto a translation.
        if (pressed) {
            for (int i = 0; i < l.words.size(); ++i)
                if (m_rules.model().words().at(i).id == *pressed && l.words[i].contains(event->position()))
                    activate({0, i});
        } else if (m_picked) {
            for (int i = 0; i < l.targets.size(); ++i)
                if (l.targets[i].contains(event->position())) {
                    m_cursor = {1, i};
                    activate(m_cursor);
                }
        }
        update();
        return;
    }
    // The word may have been matched while it was being dragged, and then there is nothing left to
    // drop.
    if (m_rules.isMatched(*word)) {
        update();
        return;
    }
    // A drag replaces the click way of playing, so an earlier pick is let go before the drop.
    m_picked.reset();
    // The targets are read where they stand at the moment of the drop.
    dropOn(*word, hitTarget(targetFrames(), event->position()));
}

// ---- WordMatchGame ----

WordMatchGame::WordMatchGame(GameContext context, QWidget *parent)
    : GameView(context, WordMatchRules::wordCount, QStringLiteral("recognition"), parent)
    , m_rules(new WordMatchRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("WordMatchGame"));
    // A finished game needs the result page, and a missing board with no gate up needs building;
    // both go through render. Any other change only rewrites the score, which keeps the board and
    // a drag in progress alive.
    connect(m_rules, &GameRules::changed, this, [this] {
        if (m_rules->finished() || (m_board == nullptr && !gate()))
            render();
        else if (m_score)
            m_score->setText(QStringLiteral("%1 / %2").arg(m_rules->matched().size()).arg(m_rules->model().words().size()));
    });
}

// Null while no board is up, as on the gate and the result page.
QWidget *WordMatchGame::focusTarget() const
{
    return m_board;
}

// Rows do not pair a word with its translation; a drop passes ids to the rules, so the order of
// the translations is free to change.
void WordMatchGame::wordsLoaded()
{
    m_rules->shuffleTargets();
}

// Builds the gate, the result page or the board. Both pointers are cleared first because they
// point into the page about to be replaced, and the change handler tests them to see what is on
// show.
void WordMatchGame::render()
{
    m_board = nullptr;
    m_score = nullptr;
    if (gateIfNeeded(vesk::ui::GameGate::minimumWords))
        return;
    const int n = int(m_rules->model().words().size());
    if (m_rules->finished()) {
        setContent(new vesk::ui::GameResultView({vesk::FoxMood::Happy, QStringLiteral("Well done!"),
                                           QStringLiteral("Final score: %1 / %2").arg(m_rules->matched().size()).arg(n),
                                           std::nullopt, QStringLiteral("Play again"),
                                           [this] {
                                               // The result page has no board to update, so the
                                               // restarted game is put on screen by rendering
                                               // again.
                                               m_rules->restart(storeWords());
                                               render();
                                           }},
                                          *context().fox));
        return;
    }
    GamePage page = makeGamePage(false);
    page.column->setContentsMargins(GameStyle::padX, GameStyle::padTop, GameStyle::padX, 16);
    auto *header = new vesk::ui::GameHeader({.position = false});
    QLabel *caption = captionLabel(QStringLiteral("SCORE"), nullptr);
    caption->setFont(vesk::ui::systemFont(14, QFont::DemiBold));
    header->setLeading(caption);
    // Uses the same "matched / total" form as the change handler, which overwrites this text
    // later: two of five matched reads "2 / 5".
    m_score = new QLabel(QStringLiteral("%1 / %2").arg(m_rules->matched().size()).arg(n));
    m_score->setObjectName(QStringLiteral("matchScore"));
    m_score->setFont(vesk::ui::systemFont(14, QFont::Bold));
    // The style sheet holds the colours as fixed text, so it has to be written again whenever the
    // theme changes.
    vesk::ui::followTheme(m_score, [label = m_score] {
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 11px; padding: 4px 12px; }")
                                 .arg(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor).name(), vesk::ui::Theme::accent().name()));
    });
    header->addTrailing(m_score);
    page.column->addWidget(header);
    // The board keeps a reference to the rules and does not own them; the board itself passes to
    // the page through the layout.
    m_board = new MatchBoard(*m_rules);
    page.column->addWidget(m_board);
    // Takes up the spare height, so the board stays directly below the header.
    page.column->addStretch(1);
    setContent(page.page);
}

} // namespace vesk::games::ui
