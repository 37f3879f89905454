/*
 * Draws and runs a game in which the player guesses a hidden word from its meaning. One rules
 * object holds the state. Clicks and key presses call its methods, and its changed signal comes
 * back to the game's refresh and the grid's follow, which read the new state and repaint. The
 * game's render picks which page to show: gate, empty notice, final score or board. Building the
 * board ends with a refresh, because the labels are created empty. A non-null m_grid means that
 * the board is on show, and refresh, key handling and focus all test it.
 */
#include "games/ui/WordGuessGame.h"

#include "core/i18n/Localization.h"
#include "games/ui/GameParts.h"
#include "ui/AnimationClock.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/FittedLabel.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/ProgressStrip.h"
#include "ui/ScoreBadge.h"
#include "ui/Spring.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "words/ShortMeaning.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <optional>

namespace vesk::games::ui {

namespace {

// Sizes shared by the grid and the on-screen keys. tileMax is a ceiling, not a fixed size:
// tileSide shrinks the tiles to fit, and tileRadius and tileFont are the values at a full 52 px
// tile, scaled down with it.
struct BoardStyle
{
    static constexpr int tileMax = 52;
    static constexpr int tileGap = 6;
    static constexpr qreal tileRadius = 10;
    static constexpr qreal tileFont = 24;
    static constexpr int shake = 6;
    static constexpr int keyHeight = 46;
    static constexpr int keyGap = 5;
    static constexpr int rowGap = 8;
    static constexpr int wideKey = 52;
    static constexpr qreal keyRadius = 8;
    static constexpr qreal ringRadius = 16; // the board's focus ring
};

// Maps a letter's state to a fill and an ink. No state means a tile that is not scored yet, so it
// stays clear. The key flag matters for two states: an Unused key still needs a visible surface
// where a tile is transparent, and an Absent letter takes the border colour on a key but the fill
// colour on a tile.
std::pair<QColor, QColor> letterColors(std::optional<LetterState> state, bool key)
{
    // fill, ink
    if (!state)
        return {Qt::transparent, vesk::ui::Theme::textPrimary()};
    switch (*state) {
    case LetterState::Unused: return {key ? vesk::ui::Theme::surface() : Qt::transparent, vesk::ui::Theme::textPrimary()};
    case LetterState::Absent: return {key ? vesk::ui::Theme::border() : vesk::ui::Theme::fill(), vesk::ui::Theme::textPrimary()};
    case LetterState::Present: return {vesk::ui::Theme::warning(), vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor)};
    case LetterState::Correct: return {vesk::ui::Theme::success(), vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor)};
    }
    // Reached only by a value outside the four cases above; it gives such a value the look of an
    // unscored tile.
    return {Qt::transparent, vesk::ui::Theme::textPrimary()};
}

} // namespace

// ---- GuessGrid ----

GuessGrid::GuessGrid(WordGuessRules &rules, QWidget *parent) : QWidget(parent), m_rules(rules)
{
    setObjectName(QStringLiteral("GuessGrid"));
    // Starting from the rules' present count keeps a newly built grid from animating a refusal
    // that happened before it existed.
    m_shownShake = rules.shake();
    // An odd count rests 6 px aside and an even one at 0, the same parity rule that follow uses.
    m_offset = (m_shownShake % 2) ? BoardStyle::shake : 0;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&rules, &GameRules::changed, this, &GuessGrid::follow);
    vesk::ui::repaintOnThemeChange(this);
}

// Runs on every change of the rules. A new shake count moves the typing row to the other resting
// place: going from 0 to 1 takes it from 0 to 6 px, and from 1 to 2 takes it back to 0. Other
// changes, such as a typed letter, just need the repaint at the end.
void GuessGrid::follow()
{
    if (m_rules.shake() != m_shownShake) {
        m_shownShake = m_rules.shake();
        const qreal target = (m_shownShake % 2) ? BoardStyle::shake : 0;
        // A spring still running would go on writing m_offset against the new one. The QPointer
        // turns null once a finished animation has deleted itself, so this test is valid at any
        // time.
        if (m_spring)
            m_spring->stop();
        if (vesk::ui::AnimationClock::instance().reduceMotion()) {
            m_offset = target;
        } else {
            const vesk::ui::Spring spring{0.2, 0.4};
            auto *anim = new QVariantAnimation(this);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            // The animation wants milliseconds, hence the factor of 1000.
            anim->setDuration(int(spring.duration() * 1000));
            // Starting from the present offset avoids a jump when a spring is cut short: stopped
            // at 4 px on its way to 6, the row travels from 4 back to 0.
            const qreal from = m_offset;
            connect(anim, &QVariantAnimation::valueChanged, this, [this, spring, from, target](const QVariant &v) {
                // The animation itself just counts from 0 to 1; the spring turns that progress
                // into the share of the distance covered.
                m_offset = from + (target - from) * spring.atProgress(v.toDouble());
                update();
            });
            m_spring = anim;
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    update();
}

// Size at full tiles. Five letters give 5 * 52 + 4 * 6 + 6 = 290 px in width, and each row adds 58
// px of height. tileSide takes off the same gaps and shake allowance, so a grid given exactly this
// size gets 52 px tiles. At least three letters are counted, which keeps a sensible width while
// there is no hidden word.
QSize GuessGrid::sizeHint() const
{
    const int letters = qMax(3, int(m_rules.hiddenWord().size()));
    const int w = letters * BoardStyle::tileMax + (letters - 1) * BoardStyle::tileGap + BoardStyle::shake;
    return {w, WordGuessRules::tries * (BoardStyle::tileMax + BoardStyle::tileGap)};
}

// The width may fall far below the hint because the tiles shrink to fit, while the full height is
// still asked for.
QSize GuessGrid::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

// Takes the smallest of the 52 px ceiling, the share of the height and the share of the width.
// Five letters in 230 px leave (230 - 6 - 24) / 5 = 40 px if the height allows it. Counting at
// least one letter avoids a division by zero, and the floor of 1 keeps the side positive in a tiny
// widget.
qreal GuessGrid::tileSide() const
{
    const int letters = qMax(1, int(m_rules.hiddenWord().size()));
    const qreal byHeight = height() / qreal(WordGuessRules::tries) - BoardStyle::tileGap;
    const qreal byWidth = (width() - BoardStyle::shake - (letters - 1) * BoardStyle::tileGap) / qreal(letters);
    return qMax<qreal>(1, qMin<qreal>(BoardStyle::tileMax, qMin(byHeight, byWidth)));
}

// Centres the row and steps by side plus gap. With five 40 px tiles in 230 px the row is 224 px
// wide and starts at 3, so column 2 starts at 3 + 2 * 46 = 95. The shake offset is left out here
// and added by paintEvent.
QRectF GuessGrid::tileRect(int row, int column) const
{
    const int letters = int(m_rules.hiddenWord().size());
    const qreal side = tileSide();
    const qreal rowWidth = letters * side + (letters - 1) * BoardStyle::tileGap;
    const qreal left = (width() - rowWidth) / 2.0;
    return {left + column * (side + BoardStyle::tileGap), row * (side + BoardStyle::tileGap), side, side};
}

// Scales with the tile so that the corners keep their proportion: a 26 px tile gets a radius of 5.
qreal GuessGrid::tileRadius() const
{
    return BoardStyle::tileRadius * tileSide() / BoardStyle::tileMax;
}

// Scales like the radius, so a 26 px tile gets a size of 12 instead of 24.
QFont GuessGrid::letterFont() const
{
    return vesk::ui::systemFont(BoardStyle::tileFont * tileSide() / BoardStyle::tileMax, QFont::Black);
}

// Rows before guesses.size() hold scored guesses, the row at that index holds the letters being
// typed, and later rows are blank. Nothing is cached: the scores are worked out from the guesses
// and the answer at each paint.
void GuessGrid::paintEvent(QPaintEvent *)
{
    if (!m_rules.inPlay())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString answer = m_rules.hiddenWord();
    const int letters = int(answer.size());
    const qreal radius = tileRadius();
    const QStringList &guesses = m_rules.guesses();
    p.setFont(letterFont());
    for (int row = 0; row < WordGuessRules::tries; ++row) {
        QString shown;
        QList<LetterState> states;
        bool scored = false;
        qreal dx = 0;
        if (row < guesses.size()) {
            shown = guesses[row];
            states = WordGuessRules::scoreGuess(shown, answer);
            scored = true;
        } else if (row == guesses.size()) {
            shown = m_rules.current();
            // The offset goes to this row alone, so scored rows stay still when a guess is
            // refused.
            dx = m_offset;
        }
        for (int i = 0; i < letters; ++i) {
            const QRectF tile = tileRect(row, i).translated(dx, 0);
            const auto [fill, ink] = scored ? letterColors(states.value(i), false) : letterColors(std::nullopt, false);
            // A tile past the end of the typed text is drawn without a letter. In an unscored row
            // the border also turns stronger where a letter stands.
            const bool holds = i < shown.size();
            vesk::ui::paintCard(p, tile,
                                {.radius = radius,
                                 .fill = fill,
                                 .border = !scored && holds ? vesk::ui::ColorToken::TextSecondary : vesk::ui::ColorToken::Border,
                                 .borderWidth = 2});
            if (holds) {
                p.setPen(ink);
                p.drawText(tile, Qt::AlignCenter, shown.mid(i, 1).toUpper());
            }
        }
    }
}

// ---- GuessKey ----

GuessKey::GuessKey(Kind kind, QChar letter, QWidget *parent) : vesk::ui::HoverButton(parent), m_kind(kind), m_letter(letter)
{
    // A click on a key leaves the keyboard focus where it was, so the player can mix clicking and
    // typing.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(kind == Kind::Letter   ? QStringLiteral("key-") + letter
                  : kind == Kind::Return ? QStringLiteral("key-return")
                                         : QStringLiteral("key-delete"));
    setAccessibleName(kind == Kind::Letter   ? QString(letter.toUpper())
                      : kind == Kind::Return ? QStringLiteral("Enter")
                                             : QStringLiteral("Delete"));
    setMinimumHeight(BoardStyle::keyHeight);
    // Letter keys stretch to share the width of their row, while return and delete keep a fixed
    // size.
    if (kind == Kind::Letter)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setFixedSize(BoardStyle::wideKey, BoardStyle::keyHeight);
}

// refresh calls this for each letter key on every change of the rules, so an unchanged state
// returns early and saves a repaint.
void GuessKey::setState(LetterState state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

QSize GuessKey::sizeHint() const
{
    return {m_kind == Kind::Letter ? 40 : BoardStyle::wideKey, BoardStyle::keyHeight};
}

void GuessKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill, ink;
    if (m_kind == Kind::Return) {
        fill = vesk::ui::Theme::accent();
        ink = vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor);
    } else if (m_kind == Kind::Delete) {
        fill = vesk::ui::Theme::fill();
        ink = vesk::ui::Theme::textPrimary();
    } else {
        std::tie(fill, ink) = letterColors(m_state, true);
    }
    // Darkening whichever fill was chosen gives the pressed look to all three kinds of key.
    if (isDown())
        fill = fill.darker(115);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), BoardStyle::keyRadius, BoardStyle::keyRadius);
    p.fillPath(shape, fill);
    if (m_kind == Kind::Letter) {
        p.setFont(vesk::ui::systemFont(17, QFont::Bold));
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, QString(m_letter.toUpper()));
    } else {
        const QString icon = m_kind == Kind::Return ? QStringLiteral("return.left") : QStringLiteral("delete.left");
        // Half of the 18 px icon is taken off the centre to find its top left corner.
        vesk::ui::icons::paint(p, QRectF(rect().center() - QPointF(9, 9), QSizeF(18, 18)), icon, ink);
    }
}

// ---- WordGuessGame ----

WordGuessGame::WordGuessGame(GameContext context, QWidget *parent)
    : GameView(context, WordGuessRules::wordCount, QStringLiteral("recall"), parent)
    , m_rules(new WordGuessRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("WordGuessGame"));
    setFocusPolicy(Qt::StrongFocus);
    // The board takes the typed letters: a stop of its own, which shows the ring.
    vesk::ui::setFocusRing(this, true);
    vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, BoardStyle::ringRadius);
    // This may fire while no board is built; refresh then returns at once.
    connect(m_rules, &GameRules::changed, this, &WordGuessGame::refresh);
}

// render shows the empty notice for as long as the pool is empty, so the pool has to be drawn
// before the board can appear.
void WordGuessGame::wordsLoaded()
{
    m_rules->drawPool();
}

// Finds the key with exactly this letter, or null if there is none. keyPressEvent uses the null to
// tell which characters belong to the game.
GuessKey *WordGuessGame::key(QChar letter) const
{
    for (GuessKey *k : m_keys)
        if (k->letter() == letter)
            return k;
    return nullptr;
}

// Builds the page for the present state, testing in order for the gate, an empty pool and a
// finished game before it falls through to the board.
void WordGuessGame::render()
{
    // The pointers into the old page are dropped before it is replaced. With m_grid null, a change
    // signal or key press that arrives while another page is up does not reach for board widgets.
    m_grid = nullptr;
    m_notice = nullptr;
    m_keys.clear();
    m_return = m_delete = nullptr;
    m_empty = nullptr;
    // No word has this index, so the next refresh has to set the meaning, even when a restarted
    // game is at index 0 again.
    m_shownIndex = -1;
    if (gateIfNeeded(0))
        return;
    if (m_rules->pool().isEmpty()) {
        m_empty = emptyNotice(emptyMessage());
        setContent(m_empty);
        return;
    }
    if (m_rules->finished()) {
        const int s = m_rules->score();
        const int n = int(m_rules->pool().size());
        setContent(new vesk::ui::GameResultView({endMood(s, n), QStringLiteral("All done"),
                                           QStringLiteral("%1 / %2 guessed").arg(s).arg(n), std::nullopt,
                                           QStringLiteral("Play again"),
                                           [this] {
                                               // refresh does nothing while m_grid is null, so
                                               // leaving the result page takes the explicit render
                                               // after the restart.
                                               m_rules->restart(storeWords());
                                               render();
                                           }},
                                          *context().fox));
        return;
    }
    buildBoard();
}

// Lays the page out from top to bottom: header, meaning and hint, grid, notice, then the keyboard
// and the result block. Widgets made without a parent get one when their layout joins the page,
// which then owns them.
void WordGuessGame::buildBoard()
{
    GamePage page = makeGamePage(false);
    page.column->setSpacing(14);
    page.column->setContentsMargins(GameStyle::padX, GameStyle::padTop, GameStyle::padX, 12);
    auto *header = new vesk::ui::GameHeader({.score = 0}, page.page);
    m_position = header->position();
    m_score = header->score();
    page.column->addWidget(header);

    auto *hintBlock = new QVBoxLayout;
    hintBlock->setSpacing(4);
    hintBlock->addWidget(captionLabel(QStringLiteral("GUESS THE WORD"), nullptr));
    m_meaning = new vesk::ui::FittedLabel(QString(), vesk::ui::systemFont(28, QFont::Black), 0.5);
    m_meaning->setObjectName(QStringLiteral("meaning"));
    // m_meaning is declared as a plain QLabel, so the cast is needed to reach the fitting methods.
    // It holds because the label was created as a FittedLabel just above; refresh relies on the
    // same fact.
    static_cast<vesk::ui::FittedLabel *>(m_meaning)->setMaxLines(2);
    m_meaning->setAlignment(Qt::AlignHCenter);
    // Changes one colour in the label's own palette and keeps the rest, and runs again when the
    // theme changes.
    vesk::ui::followTheme(m_meaning, [label = m_meaning] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
        label->setPalette(p);
    });
    hintBlock->addWidget(m_meaning);
    m_hint = vesk::ui::themedLabel(QString(), 13, QFont::DemiBold, vesk::ui::ColorToken::Accent, nullptr);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setAlignment(Qt::AlignHCenter);
    hintBlock->addWidget(m_hint);
    page.column->addLayout(hintBlock);

    m_grid = new GuessGrid(*m_rules);
    page.column->addWidget(m_grid);
    // Why Enter did nothing; the line keeps its room so the keys below stay put.
    m_notice = vesk::ui::themedLabel(QString(), 14, QFont::DemiBold, vesk::ui::ColorToken::Danger, nullptr);
    m_notice->setObjectName(QStringLiteral("guessNotice"));
    m_notice->setAlignment(Qt::AlignHCenter);
    m_notice->setMinimumHeight(m_notice->fontMetrics().height());
    page.column->addWidget(m_notice);
    page.column->addStretch(1);

    // The keyboard and the result block both stay in the layout, and refresh shows one or the
    // other depending on whether the word is over.
    m_keyboard = new QWidget;
    auto *rows = new QVBoxLayout(m_keyboard);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(BoardStyle::rowGap);
    for (const QString &letters : WordGuessRules::keyboardRows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(BoardStyle::keyGap);
        // The last row is recognised by its text. Return goes in before its letters and delete
        // after them.
        const bool last = letters == WordGuessRules::keyboardRows.last();
        if (last) {
            m_return = new GuessKey(GuessKey::Kind::Return, QChar());
            connect(m_return, &QAbstractButton::clicked, m_rules, &WordGuessRules::submit);
            row->addWidget(m_return);
        }
        for (QChar c : letters) {
            auto *k = new GuessKey(GuessKey::Kind::Letter, c);
            // The letter is captured by value, since the loop variable is gone by the time of a
            // click.
            connect(k, &QAbstractButton::clicked, m_rules, [this, c] { m_rules->typeLetter(c); });
            row->addWidget(k);
            m_keys.append(k);
        }
        if (last) {
            m_delete = new GuessKey(GuessKey::Kind::Delete, QChar());
            connect(m_delete, &QAbstractButton::clicked, m_rules, &WordGuessRules::deleteLetter);
            row->addWidget(m_delete);
        }
        rows->addLayout(row);
    }
    page.column->addWidget(m_keyboard);

    m_result = new QWidget;
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(10);
    m_resultLine = new QLabel;
    m_resultLine->setObjectName(QStringLiteral("resultLine"));
    // The line can contain the word itself, and Qt's default text format could take some texts for
    // markup.
    m_resultLine->setTextFormat(Qt::PlainText);
    m_resultLine->setAlignment(Qt::AlignHCenter);
    m_resultLine->setFont(vesk::ui::systemFont(18, QFont::Bold));
    result->addWidget(m_resultLine);
    auto *next = new vesk::ui::PrimaryButton(QStringLiteral("Next word"));
    next->setObjectName(QStringLiteral("nextWord"));
    connect(next, &QAbstractButton::clicked, this, &WordGuessGame::nextWord);
    result->addWidget(next);
    m_next = next;
    page.column->addWidget(m_result);
    setContent(page.page);
    // Fills in the texts, key colours and visibility, and must come last because it uses the
    // widgets made above.
    refresh();
}

// Moving to another word is shown through the changed signal and refresh. After the last word the
// whole page has to change, which refresh does not do, so render is called here.
void WordGuessGame::nextWord()
{
    m_rules->nextWord();
    if (m_rules->finished())
        render();
}

// While the board is up, this widget takes the keys itself. The const_cast is needed because the
// method is const but returns a pointer through which the widget can be changed.
QWidget *WordGuessGame::focusTarget() const
{
    return m_grid ? const_cast<WordGuessGame *>(this) : GameView::focusTarget();
}

void WordGuessGame::keyPressEvent(QKeyEvent *event)
{
    // Shift and the keypad flag are ignored, so a capital letter and the keypad's Enter work as
    // usual. With Ctrl, Alt or Meta held, the event goes to the base class and shortcuts are not
    // taken for letters.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (!m_grid || !m_rules->inPlay() || modifiers != Qt::NoModifier) {
        GameView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter has two meanings: it submits while the word is open and moves on once the word is
        // over.
        if (m_rules->over())
            nextWord();
        else
            m_rules->submit();
        return;
    case Qt::Key_Backspace:
        m_rules->deleteLetter();
        return;
    default: break;
    }
    // Lower case matches the way the keys are looked up, so "A" finds the key "a". Characters
    // without a key, such as a digit or a space, go on to the base class.
    const QString text = event->text().toLower();
    if (text.size() == 1 && key(text.at(0))) {
        m_rules->typeLetter(text.at(0));
        return;
    }
    GameView::keyPressEvent(event);
}

// Brings the board in line with the rules. It can be called at any time and as often as needed,
// since it reads everything afresh and returns if there is no board or no word in play.
void WordGuessGame::refresh()
{
    if (!m_grid || !m_rules->inPlay())
        return;
    const GameWord &w = m_rules->currentWord();
    const int n = int(m_rules->pool().size());
    vesk::ui::setPosition(m_position, m_rules->index() + 1, n);
    m_score->setScore(m_rules->score());
    // The meaning is fitted again only when the word changes. The grid's size hint depends on the
    // word's length, so the layout must be told: from five letters to seven, the hinted width
    // grows from 290 to 406 px.
    if (m_shownIndex != m_rules->index()) {
        m_shownIndex = m_rules->index();
        static_cast<vesk::ui::FittedLabel *>(m_meaning)->setFittedText(words::shortMeaning(w.translation));
        m_grid->updateGeometry();
    }
    m_notice->setText(m_rules->refusedShort() ? localized(QStringLiteral("games.guessTooShort"),
                                                          {{QStringLiteral("count"), m_rules->hiddenWord().size()}})
                                              : QString());
    m_hint->setVisible(m_rules->showsHint());
    m_hint->setText(QStringLiteral("Starts with \u201C") + m_rules->hiddenWord().left(1).toUpper() + QStringLiteral("\u201D"));
    const auto states = m_rules->keyboardStates();
    // A letter missing from the map falls back to Unused, which clears a colour left from an
    // earlier word.
    for (GuessKey *k : m_keys)
        k->setState(states.value(k->letter(), LetterState::Unused));
    const bool over = m_rules->over();
    m_keyboard->setVisible(!over);
    m_result->setVisible(over);
    if (over) {
        const bool solved = m_rules->solved();
        m_resultLine->setText(solved ? QStringLiteral("Nice! \u2713")
                                     : QStringLiteral("It was \u201C") + w.word + QStringLiteral("\u201D"));
        QPalette p = m_resultLine->palette();
        p.setColor(QPalette::WindowText, solved ? vesk::ui::Theme::success() : vesk::ui::Theme::danger());
        m_resultLine->setPalette(p);
        // The index counts from 0, so with five words index 3 still offers "Next word" and index 4
        // offers "Finish".
        m_next->setText(m_rules->index() + 1 < n ? QStringLiteral("Next word") : QStringLiteral("Finish"));
    }
    m_grid->update();
}

} // namespace vesk::games::ui
