/*
 * Builds the widget for each kind of round and turns clicks, keys, swipes and typed text into
 * calls on the shared quiz model. The views do not judge answers: the model does, and its changed
 * signal runs the view's refresh(), which sets colours, enabled states and the try-again line from
 * the model's state. Each view connects that signal and then calls refresh() once, to show the
 * state it starts in. The model is held by reference, so it must live as long as a view uses it.
 * In the letter and pair rounds refresh() also looks after the keyboard focus, since it deletes or
 * disables tiles that may have it.
 */
#include "push/ui/QuizRounds.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "push/ui/QuizTile.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/FittedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "words/ShortMeaning.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace vesk::push::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;
using vesk::ui::ThemeColor;
using vesk::ui::systemFont;

namespace {

// Sizes of the rounds, in one place.
struct RoundStyle
{
    static constexpr int columnSpacing = 18;
    static constexpr int typeSpacing = 16;
    static constexpr int tileSpacing = 8;
    static constexpr int areaPadding = 12;
    static constexpr int areaMinHeight = 64;
    static constexpr qreal areaRadius = 16;
    static constexpr qreal dimmedOpacity = 0.25;
    static constexpr qreal stateFillOpacity = 0.12;
};

QLabel *tryAgainLine(QWidget *parent)
{
    auto *label = new QLabel(localized(QStringLiteral("pushQuiz.tryAgain")), parent);
    label->setFont(systemFont(14, QFont::DemiBold));
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Theme::danger());
    label->setPalette(pal);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// A frame painted around its content: a rounded border in a colour, no fill.
class BorderFrame : public QWidget
{
public:
    BorderFrame(qreal radius, qreal width, QWidget *parent)
        : QWidget(parent)
        , m_radius(radius)
        , m_width(width)
        , m_color(ColorToken::Border)
    {
    }
    void setColor(ThemeColor color)
    {
        m_color = color;
        update();
    }
    ThemeColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        vesk::ui::paintCard(p, QRectF(rect()),
                            {.radius = m_radius, .fill = std::nullopt, .border = m_color, .borderWidth = m_width});
    }

private:
    qreal m_radius;
    qreal m_width;
    ThemeColor m_color;
};

// The no / yes buttons: a translucent capsule in the tint with a tinted outline, an icon and a
// label in the tint.
class TintedCapsule : public vesk::ui::HoverButton
{
public:
    TintedCapsule(const QString &text, const QString &icon, ColorToken tint, QWidget *parent)
        : HoverButton(parent)
        , m_icon(icon)
        , m_tint(tint)
    {
        setText(text);
        setFont(systemFont(16, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The vertical policy is Fixed, so 48 is the real height, while 140 is only the preferred
    // width: the policy lets the two buttons stretch to share their row.
    QSize sizeHint() const override { return {140, 48}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Being disabled is tested first, so a button switched off while it is held down is drawn
        // at 0.4, not at the pressed 0.8.
        p.setOpacity(isEnabled() ? (isDown() ? 0.8 : 1.0) : 0.4);
        const QColor tint = Theme::color(m_tint);
        // The outline is centred on the path, so its 1.5 wide pen reaches 0.75 beyond it. Without
        // the inset of 1 the edge of the widget would cut it off.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath path;
        // A radius of half the height makes the ends round: a 48 high button leaves a 46 high
        // shape, with a radius of 23.
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, vesk::ui::withAlpha(tint, isHovered() ? 0.2 : 0.14));
        p.setPen(QPen(vesk::ui::withAlpha(tint, 0.6), 1.5));
        p.drawPath(path);
        const QFontMetrics fm(font());
        const int iconSize = 16;
        // Icon, gap and text are centred as one block. In a 140 wide button with a text 40 wide
        // the total is 16 + 8 + 40 = 64, so the icon starts at (140 - 64) / 2 = 38 and the text at
        // 38 + 24 = 62.
        const int total = iconSize + 8 + fm.horizontalAdvance(text());
        const int x = (width() - total) / 2;
        vesk::ui::icons::paint(p, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize), m_icon, tint);
        p.setFont(font());
        p.setPen(tint);
        p.drawText(QRect(x + iconSize + 8, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        // This paint method replaces the button's own drawing, so the focus has to be drawn here
        // too. The ring lies 2 further in and its radius is 2 smaller, which keeps it parallel to
        // the outline.
        if (hasFocus()) {
            p.setPen(QPen(Theme::accent(), 2));
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), r.height() / 2 - 2, r.height() / 2 - 2);
        }
    }

private:
    QString m_icon;
    ColorToken m_tint;
};

QuizTileStyle letterStyle()
{
    return QuizTileStyle{};
}

QuizTileStyle pairStyle()
{
    QuizTileStyle s;
    s.fontSize = 16;
    s.radius = 16;
    s.borderWidth = 2;
    s.minHeight = 56;
    s.padding = 8;
    s.wraps = true;
    return s;
}

// A space between words shows as an open box, so its tile is not empty.
QString tileText(const QString &token)
{
    // Only the label changes. ArrangeRoundView::type() compares with the round's token, which is
    // still a plain space.
    return token == QLatin1String(" ") ? QStringLiteral("\u2423") : token;
}

QString meaningOf(const words::Word &word)
{
    return words::shortMeaning(word.translation);
}

} // namespace

QLabel *roundHeading(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(localized(key), parent);
    QFont f = systemFont(12, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    label->setFont(f);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, Theme::textSecondary());
    label->setObjectName(QStringLiteral("roundHeading"));
    return label;
}

ThemeColor roundColor(const PushQuizModel &model)
{
    // Being answered is tested before the mistake, so a round solved after a wrong try shows
    // success even if its mistake is still recorded.
    if (model.answered())
        return ColorToken::Success;
    if (model.hasMistakeThisRound())
        return ColorToken::Danger;
    return ColorToken::Border;
}

// ---- build the word ----

ArrangeRoundView::ArrangeRoundView(PushQuizModel &model, const PushQuizRound &round, const words::Word &word,
                                   QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_round(round)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RoundStyle::columnSpacing);
    column->addWidget(roundHeading(QStringLiteral("pushQuiz.buildWord"), this));

    auto *meaning = new vesk::ui::FittedLabel(meaningOf(word), systemFont(26, QFont::Black), 0.5, this);
    meaning->setAlignment(Qt::AlignCenter);
    meaning->setObjectName(QStringLiteral("meaning"));
    column->addWidget(meaning);

    auto *area = new BorderFrame(RoundStyle::areaRadius, 2, this);
    m_area = area;
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(RoundStyle::areaPadding, RoundStyle::areaPadding, RoundStyle::areaPadding,
                                   RoundStyle::areaPadding);
    m_placedBox = new QWidget(area);
    // Keeps the answer area open while no letter is placed in it.
    m_placedBox->setMinimumHeight(RoundStyle::areaMinHeight);
    new vesk::ui::FlowLayout(RoundStyle::tileSpacing, m_placedBox);
    areaLayout->addWidget(m_placedBox);
    column->addWidget(area);

    m_tryAgain = tryAgainLine(this);
    column->addWidget(m_tryAgain);

    auto *pool = new QWidget(this);
    auto *poolLayout = new vesk::ui::FlowLayout(RoundStyle::tileSpacing, pool);
    // The position p identifies a letter everywhere: in the pool, in the model's built() and in
    // tapToken() and removeToken(). Letters can repeat, so the text would not do: in the tokens l,
    // e, l the two l tiles are 0 and 2.
    for (int p = 0; p < m_round.tokens.size(); ++p) {
        auto *tile = new QuizTile(tileText(m_round.tokens.at(p)), letterStyle(), pool);
        tile->setColors(ColorToken::Border, ColorToken::TextPrimary, ThemeColor(ColorToken::Surface));
        connect(tile, &QAbstractButton::clicked, this, [this, p] { m_model.tapToken(p); });
        // Key events go to the tile that has the focus, not to this view. The filter lets the view
        // see them before the tile acts on them.
        tile->installEventFilter(this);
        poolLayout->addWidget(tile);
        m_pool << tile;
    }
    column->addWidget(pool);
    column->addStretch();
    connect(&m_model, &PushQuizModel::changed, this, &ArrangeRoundView::refresh);
    refresh();
}

void ArrangeRoundView::refresh()
{
    // The tile with the focus may be made again or put out of use below.
    QWidget *focus = QApplication::focusWidget();
    // Noted before anything changes, because below the focused tile may be deleted and the pointer
    // to it must not be used again. Only the positions are carried on to keepFocus(); -1 means
    // that the focus was not in that row.
    const bool hadFocus = focus && isAncestorOf(focus);
    const int focusedPool = m_pool.indexOf(qobject_cast<QuizTile *>(focus));
    const int focusedPlaced = m_placed.indexOf(qobject_cast<QuizTile *>(focus));
    const ThemeColor color = roundColor(m_model);
    // The cast relies on the constructor, which made m_area as a BorderFrame.
    static_cast<BorderFrame *>(m_area)->setColor(color);
    const QList<int> built = m_model.built();
    // The placed tiles follow `built`; they are made again when it changes.
    qDeleteAll(m_placed);
    m_placed.clear();
    auto *layout = static_cast<vesk::ui::FlowLayout *>(m_placedBox->layout());
    for (const int p : built) {
        auto *tile = new QuizTile(tileText(m_round.tokens.value(p)), letterStyle(), m_placedBox);
        tile->setColors(color, ColorToken::TextPrimary, ThemeColor(ColorToken::Surface));
        tile->setProperty("position", p);
        connect(tile, &QAbstractButton::clicked, this, [this, p] { m_model.removeToken(p); });
        tile->installEventFilter(this);
        layout->addWidget(tile);
        // A child added to a parent already on show starts hidden. Showing it here lets
        // keepFocus() give it the focus at once.
        tile->show();
        m_placed << tile;
    }
    // A placed letter keeps its spot in the pool, dimmed, so the other tiles do not move. Being
    // disabled also marks it as used for focusFirstTile() and keepFocus(), which look for enabled
    // tiles.
    for (int p = 0; p < m_pool.size(); ++p) {
        const bool placed = built.contains(p);
        m_pool.at(p)->setEnabled(!placed);
        m_pool.at(p)->setDimmed(placed ? RoundStyle::dimmedOpacity : 1.0);
    }
    m_tryAgain->setVisible(m_model.hasMistakeThisRound() && !m_model.answered());
    // Only a round that had the focus takes it back, so a change in the model does not pull it
    // away from a widget outside the round.
    if (hadFocus)
        keepFocus(focusedPool, focusedPlaced);
}

void ArrangeRoundView::focusFirstTile()
{
    for (QuizTile *tile : std::as_const(m_pool)) {
        if (tile->isEnabled()) {
            tile->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void ArrangeRoundView::keepFocus(int pool, int placed)
{
    // Typing goes on in the round: a tile that was taken back hands the focus to the placed tile
    // now in its place, a letter put out of use to the next letter still in the pool.
    if (QWidget *now = QApplication::focusWidget(); now && isAncestorOf(now) && now->isEnabled())
        return;
    QuizTile *next = nullptr;
    // The old position is limited to the new last tile. With three tiles placed and the last one,
    // 2, taken back, two remain and min(2, 1) gives tile 1.
    if (placed >= 0 && !m_placed.isEmpty())
        next = m_placed.at(std::min<qsizetype>(placed, m_placed.size() - 1));
    // Searches once around the pool from the tile that had the focus. In a pool of 5 with tile 3
    // just used, the order is 3, 4, 0, 1, 2. A position of -1 starts at 0.
    for (qsizetype i = 0; !next && i < m_pool.size(); ++i) {
        QuizTile *tile = m_pool.at((std::max(pool, 0) + i) % m_pool.size());
        if (tile->isEnabled())
            next = tile;
    }
    // With every letter placed there is no enabled pool tile, so the last placed tile takes the
    // focus and Backspace still reaches the event filter.
    if (!next && !m_placed.isEmpty())
        next = m_placed.last();
    if (next)
        next->setFocus(Qt::OtherFocusReason);
}

// Takes the first free tile with the typed character, so repeated letters are used up in turn:
// with l, e, l in the pool, typing l twice taps 0 and then 2. Letter case does not matter. The tap
// is the same call a click makes; false means that no free tile has the character.
bool ArrangeRoundView::type(const QString &typed)
{
    const QList<int> built = m_model.built();
    for (int p = 0; p < m_round.tokens.size(); ++p) {
        if (!built.contains(p) && QString::compare(m_round.tokens.at(p), typed, Qt::CaseInsensitive) == 0) {
            m_model.tapToken(p);
            return true;
        }
    }
    return false;
}

// Returning true keeps the event from the tile, false lets the tile have it. Releases are handled
// like presses, because a button goes down on the press of Space and clicks on its release.
bool ArrangeRoundView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Combinations with these keys are commands, not letters, so they pass on.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Backspace takes back the last letter placed, a wrong word's too, as in the word game.
    if (key->key() == Qt::Key_Backspace) {
        // Only the press removes a letter, so one stroke does not count twice, but the release is
        // swallowed as well. The test for an empty list is needed because last() must not be
        // called on one.
        if (event->type() == QEvent::KeyPress && !m_model.built().isEmpty())
            m_model.removeToken(m_model.built().last());
        return true;
    }
    // Tab and Enter carry control characters and the arrow keys carry no text, so they do not
    // count as printable and go on to the tile, where they can move the focus or press it.
    const QString typed = key->text();
    const bool printable = !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
    // A typed character is the learner's answer, a space too: it never presses the tile that has
    // the focus, neither when the key goes down nor when it comes up.
    if (!printable && key->key() != Qt::Key_Space)
        return false;
    if (event->type() == QEvent::KeyPress)
        type(key->key() == Qt::Key_Space ? QStringLiteral(" ") : typed);
    // Swallowed even when type() found no tile, so a wrong letter has no other effect.
    return true;
}

// ---- pairs ----

PairsRoundView::PairsRoundView(PushQuizModel &model, const PushQuizRound &round, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_round(round)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RoundStyle::columnSpacing);
    column->addWidget(roundHeading(QStringLiteral("pushQuiz.pairs"), this));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *leftColumn = new QVBoxLayout;
    auto *rightColumn = new QVBoxLayout;
    leftColumn->setSpacing(10);
    rightColumn->setSpacing(10);
    // A tile reports its position in its own column. The two columns are in different orders, and
    // the round's `match` links them.
    for (int i = 0; i < m_round.left.size(); ++i) {
        auto *tile = new QuizTile(m_round.left.at(i), pairStyle(), this);
        connect(tile, &QAbstractButton::clicked, this, [this, i] { m_model.tapLeft(i); });
        leftColumn->addWidget(tile);
        m_left << tile;
    }
    for (int j = 0; j < m_round.right.size(); ++j) {
        auto *tile = new QuizTile(m_round.right.at(j), pairStyle(), this);
        connect(tile, &QAbstractButton::clicked, this, [this, j] { m_model.tapRight(j); });
        rightColumn->addWidget(tile);
        m_right << tile;
    }
    leftColumn->addStretch();
    rightColumn->addStretch();
    row->addLayout(leftColumn, 1);
    row->addLayout(rightColumn, 1);
    column->addLayout(row);
    column->addStretch();
    connect(&m_model, &PushQuizModel::changed, this, &PairsRoundView::refresh);
    refresh();
}

// The order of the tests decides when several are true: matched wins over the wrong flash, and the
// flash over the selection. An empty selection compares unequal to every position.
PairsRoundView::TileState PairsRoundView::leftState(int i) const
{
    if (m_model.matched().contains(i))
        return TileState::Matched;
    if (m_model.flash() && m_model.flash()->first == i)
        return TileState::Wrong;
    if (m_model.selectedLeft() == i)
        return TileState::Selected;
    return TileState::Idle;
}

// matched() holds positions of the left column, so each is translated through `match`. With match
// {2, 0, 1} and left 0 matched, right tile 2 is shown as matched. A meaning has no selected state,
// since the model keeps a selection only for the left side.
PairsRoundView::TileState PairsRoundView::rightState(int j) const
{
    for (const int i : m_model.matched())
        if (m_round.match.value(i) == j)
            return TileState::Matched;
    if (m_model.flash() && m_model.flash()->second == j)
        return TileState::Wrong;
    return TileState::Idle;
}

void PairsRoundView::refresh()
{
    // The tile with the focus may be matched below and put out of use.
    auto *focused = qobject_cast<QuizTile *>(QApplication::focusWidget());
    // Read before the tiles are painted, because disabling the focused tile makes Qt move the
    // focus on. The pointer stays good to the end, as this view disables its tiles but does not
    // delete them.
    const bool boardHadFocus = focused && (m_left.contains(focused) || m_right.contains(focused));
    // Each state sets all three colours, so a tile that returns from a wrong flash to idle keeps
    // nothing of the red.
    auto paint = [](QuizTile *tile, TileState state) {
        switch (state) {
        case TileState::Matched:
            tile->setColors(ColorToken::Success, ColorToken::Success,
                            vesk::ui::withAlpha(Theme::success(), RoundStyle::stateFillOpacity));
            break;
        case TileState::Wrong:
            tile->setColors(ColorToken::Danger, ColorToken::Danger,
                            vesk::ui::withAlpha(Theme::danger(), RoundStyle::stateFillOpacity));
            break;
        case TileState::Selected:
            tile->setColors(ColorToken::Accent, ColorToken::Accent,
                            vesk::ui::withAlpha(Theme::accent(), RoundStyle::stateFillOpacity));
            break;
        case TileState::Idle:
            tile->setColors(ColorToken::Border, ColorToken::TextPrimary, std::nullopt);
            break;
        }
        // A matched tile cannot be pressed again, and the search for the next focus below skips it
        // for the same reason.
        tile->setEnabled(state != TileState::Matched);
    };
    for (int i = 0; i < m_left.size(); ++i)
        paint(m_left.at(i), leftState(i));
    for (int j = 0; j < m_right.size(); ++j)
        paint(m_right.at(j), rightState(j));
    // A pair just matched with the keyboard: the next word to pair takes the focus, which never
    // wanders to another meaning or off the board to the sheet's close button.
    if (boardHadFocus && !focused->isEnabled()) {
        // Takes the first word still open, from the top. When all are matched nothing is found and
        // the focus is left where Qt put it.
        for (QuizTile *tile : std::as_const(m_left)) {
            if (tile->isEnabled()) {
                tile->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

// ---- judge ----

JudgeCard::JudgeCard(QWidget *parent)
    : QWidget(parent)
    , m_border(ColorToken::Border)
{
    setCursor(Qt::OpenHandCursor);
}

void JudgeCard::setBorder(ThemeColor color)
{
    m_border = color;
    update();
}

void JudgeCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    vesk::ui::paintCard(p, QRectF(rect()), {.radius = 22, .border = m_border, .borderWidth = 2});
}

void JudgeCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Each left press begins a new gesture. The start point is optional, and while it is empty the
    // move and release handlers do nothing.
    m_pressed = event->position();
    m_dragging = false;
}

void JudgeCard::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF moved = event->position() - *m_pressed;
    // Once the pointer has gone far enough in any direction the gesture remains a drag, even if it
    // comes back. Smaller movements count as a shaky click.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) >= kDragStart)
        m_dragging = true;
}

void JudgeCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    const QPointF moved = event->position() - *m_pressed;
    // Tested again because a quick swipe can end without a move event between press and release.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) >= kDragStart)
        m_dragging = true;
    const bool dragged = m_dragging;
    // The gesture is cleared before the signal goes out, so the card is ready for the next press
    // whatever the slot does.
    m_pressed.reset();
    m_dragging = false;
    // Only the sideways distance counts, so a long drag straight up or down answers nothing. To
    // the right, a positive x, means yes, and to the left means no.
    if (dragged && std::abs(moved.x()) > kAnswerDistance)
        Q_EMIT swiped(moved.x() > 0);
}

JudgeRoundView::JudgeRoundView(PushQuizModel &model, const PushQuizRound &round, const words::Word &word, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RoundStyle::columnSpacing);
    column->addWidget(roundHeading(QStringLiteral("pushQuiz.judge"), this));

    m_card = new JudgeCard(this);
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(24, 24, 24, 24);
    card->setSpacing(12);
    auto *term = new vesk::ui::FittedLabel(word.word, systemFont(40, QFont::Black), 0.5, m_card);
    term->setAlignment(Qt::AlignCenter);
    term->setObjectName(QStringLiteral("term"));
    card->addWidget(term);
    // A word with no origin, or one of white space only, gets no origin line, and then m_origin is
    // not set here.
    const QString origin = text::trimmedWhitespace(word.origin.value_or(QString()));
    if (!origin.isEmpty()) {
        auto *line = new QWidget(m_card);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *pin = new QLabel(line);
        // The pixmap is made for the screen's pixel ratio, so it stays sharp on a dense display.
        pin->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("mappin.and.ellipse"), Theme::textSecondary(), 14,
                                               devicePixelRatioF()));
        m_origin = new QLabel(origin, line);
        m_origin->setTextFormat(Qt::PlainText);
        m_origin->setFont(systemFont(13, QFont::DemiBold));
        setTextColor(m_origin, Theme::textSecondary());
        row->addStretch();
        row->addWidget(pin);
        row->addWidget(m_origin);
        row->addStretch();
        card->addWidget(line);
    }
    auto *arrow = new QLabel(m_card);
    arrow->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("arrow.down"), Theme::textSecondary(), 18,
                                             devicePixelRatioF()));
    arrow->setAlignment(Qt::AlignCenter);
    card->addWidget(arrow);
    auto *shown = new QLabel(round.shown, m_card);
    shown->setObjectName(QStringLiteral("shown"));
    // The text comes from the round's data. Without this, QLabel would guess the format and could
    // treat characters such as < as markup.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignCenter);
    shown->setFont(systemFont(24, QFont::Bold));
    setTextColor(shown, Theme::accent());
    card->addWidget(shown);
    // Lets the mouse through the labels, so a swipe can begin on the text as well as on the bare
    // card. It has to come after the labels are made; the search also reaches those nested in the
    // origin line.
    for (QLabel *label : m_card->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_card);
    connect(m_card, &JudgeCard::swiped, this, [this](bool yes) { m_model.answerJudge(yes); });

    auto *hint = new QLabel(localized(QStringLiteral("pushQuiz.swipeHint")), this);
    hint->setFont(systemFont(12));
    hint->setAlignment(Qt::AlignCenter);
    setTextColor(hint, Theme::textSecondary());
    column->addWidget(hint);
    m_tryAgain = tryAgainLine(this);
    column->addWidget(m_tryAgain);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_no = new TintedCapsule(localized(QStringLiteral("pushQuiz.no")), QStringLiteral("xmark"), ColorToken::Danger, this);
    m_yes = new TintedCapsule(localized(QStringLiteral("pushQuiz.yes")), QStringLiteral("checkmark"),
                              ColorToken::Success, this);
    // The buttons make the same call as a swipe, so both ways of answering are judged alike.
    connect(m_no, &QAbstractButton::clicked, this, [this] { m_model.answerJudge(false); });
    connect(m_yes, &QAbstractButton::clicked, this, [this] { m_model.answerJudge(true); });
    buttons->addWidget(m_no, 1);
    buttons->addWidget(m_yes, 1);
    column->addLayout(buttons);
    column->addStretch();
    connect(&m_model, &PushQuizModel::changed, this, &JudgeRoundView::refresh);
    refresh();
}

// The buttons stay enabled after a mistake, so the learner can answer again. The card itself is
// not disabled: a swipe after the solve still reaches answerJudge(), which does nothing in an
// answered round.
void JudgeRoundView::refresh()
{
    m_card->setBorder(roundColor(m_model));
    m_tryAgain->setVisible(m_model.hasMistakeThisRound() && !m_model.answered());
    m_no->setEnabled(!m_model.answered());
    m_yes->setEnabled(!m_model.answered());
}

// ---- type ----

TypeRoundView::TypeRoundView(PushQuizModel &model, const words::Word &word, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(RoundStyle::typeSpacing);
    column->addWidget(roundHeading(QStringLiteral("pushQuiz.typeWord"), this));

    auto *box = new BorderFrame(16, 1, this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 16, 16, 16);
    auto *meaning = new QLabel(meaningOf(word), box);
    meaning->setObjectName(QStringLiteral("meaning"));
    meaning->setTextFormat(Qt::PlainText);
    meaning->setWordWrap(true);
    meaning->setFont(systemFont(18, QFont::DemiBold));
    boxLayout->addWidget(meaning);
    column->addWidget(box);

    auto *frame = new BorderFrame(16, 2, this);
    m_frame = frame;
    frame->setMinimumHeight(52);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(16, 0, 16, 0);
    m_field = new QLineEdit(frame);
    m_field->setFrame(false);
    // The system's focus ring is turned off on macOS, and the field has no border of its own,
    // because the frame around it shows the state of the round.
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setPlaceholderText(localized(QStringLiteral("pushQuiz.typePlaceholder")));
    m_field->setFont(systemFont(17));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    frameLayout->addWidget(m_field);
    column->addWidget(frame);

    m_tryAgain = tryAgainLine(this);
    column->addWidget(m_tryAgain);
    m_check = new vesk::ui::PrimaryButton(localized(QStringLiteral("pushQuiz.check")), this);
    column->addWidget(m_check);
    column->addStretch();

    connect(m_field, &QLineEdit::returnPressed, this, &TypeRoundView::submit);
    connect(m_check, &QAbstractButton::clicked, this, &TypeRoundView::submit);
    // Only the learner's edits clear the mistake; emptying the field after a wrong answer keeps it
    // on show until the next keystroke.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_model.clearMistake(); });
    // Unlike textEdited, this signal also comes when submit() clears the field, so the check
    // button goes off with the emptied text.
    connect(m_field, &QLineEdit::textChanged, this, &TypeRoundView::refresh);
    connect(&m_model, &PushQuizModel::changed, this, &TypeRoundView::refresh);
    refresh();
}

// Gives the field the focus whenever the round comes on show, so typing can start without a click.
void TypeRoundView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

// Enter and the check button both end here. A wrong text is removed so the next try starts empty,
// and the focus goes back to the field because pressing the button may have taken it.
void TypeRoundView::submit()
{
    if (m_model.answered())
        return;
    if (!m_model.checkTyped(m_field->text()))
        m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
}

void TypeRoundView::refresh()
{
    const bool answered = m_model.answered();
    static_cast<BorderFrame *>(m_frame)->setColor(roundColor(m_model));
    m_field->setEnabled(!answered);
    m_tryAgain->setVisible(m_model.hasMistakeThisRound() && !answered);
    // After the solve the button doubles as the confirmation: its label changes and it is
    // disabled.
    m_check->setText(localized(answered ? QStringLiteral("pushQuiz.correct") : QStringLiteral("pushQuiz.check")));
    // The text is trimmed for this test, so a field holding only spaces leaves the button off.
    m_check->setEnabled(!answered && !text::trimmedWhitespace(m_field->text()).isEmpty());
}

} // namespace vesk::push::ui
