/*
 * Provides the parts the sign-in screens are built from: a scrolling column with a heading, an
 * error line, a field for one-time codes and a Google button. The code field paints its own tiles
 * and lays a nearly invisible QLineEdit over them, which takes the input; otpDigits() filters the
 * text and m_code holds what is painted. The Google button mirrors the state of its
 * GoogleSignInAction, reading it again on each change.
 */
#include "auth/ui/AuthWidgets.h"

#include "auth/AuthForms.h"
#include "auth/AuthTexts.h"
#include "ui/AnimationClock.h"
#include "ui/Card.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/fox/FoxMascot.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::auth::ui {

using vesk::ui::Theme;

namespace {

// Sizes of the sign-in screens, in one place.
struct Style
{
    static constexpr int logo = 56;
    static constexpr int logoTop = 8;
    static constexpr int columnSpacing = 20;
    static constexpr int headingSpacing = 6;
    static constexpr int sidePadding = 20;
    static constexpr int bottomPadding = 32;
    static constexpr int titleSize = 30;
    static constexpr int subtitleSize = 16;
    static constexpr int errorSize = 14;
    static constexpr int fox = 56;
    static constexpr int tileSpacing = 8;
    // Only the height of a tile is fixed. Its width is worked out in OTPField::paintEvent() from
    // the room the field gets.
    static constexpr int tileHeight = 56;
    static constexpr int tileRadius = 12;
    static constexpr int digitSize = 24;
};

// The application's badge (the logo of the sign-in screens).
class Logo : public QWidget
{
public:
    explicit Logo(QWidget *parent) : QWidget(parent) { setFixedSize(Style::logo, Style::logo); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        vesk::ui::icons::paintLogo(p, QRectF(rect()));
    }
};

} // namespace

// ---- scaffold ----

AuthScaffold::AuthScaffold(const QString &title, const QString &subtitle, QWidget *parent)
    : QScrollArea(parent)
{
    // Lets the column follow the size of the viewport; without it the column would keep its own
    // preferred width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the column follows the width
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes to the controls inside, never to the scrolling frame itself.
    setFocusPolicy(Qt::NoFocus);

    // Made without a parent because setWidget() below takes ownership.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("authColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(Style::sidePadding, Style::logoTop, Style::sidePadding, Style::bottomPadding);
    layout->setSpacing(Style::columnSpacing);
    layout->addWidget(new Logo(column), 0, Qt::AlignLeft);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(Style::headingSpacing);
    m_title = vesk::ui::label(title, Style::titleSize, QFont::Bold, vesk::ui::ColorToken::TextPrimary, column);
    m_subtitle = vesk::ui::label(subtitle, Style::subtitleSize, QFont::Normal, vesk::ui::ColorToken::TextSecondary, column);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    layout->addLayout(heading);

    m_content = new QVBoxLayout;
    m_content->setSpacing(Style::columnSpacing);
    layout->addLayout(m_content);
    // Takes up the spare height under the content, so that the blocks stay together at the top of
    // a tall window.
    layout->addStretch(1);
    // Comes after the column has its layout, as QScrollArea requires, and before restyle(), which
    // reads widget().
    setWidget(column);

    vesk::ui::styleScrollBar(verticalScrollBar());
    connect(&Theme::instance(), &Theme::appearanceChanged, this, &AuthScaffold::restyle);
    restyle();
}

QString AuthScaffold::title() const
{
    return m_title->text();
}

QString AuthScaffold::subtitle() const
{
    return m_subtitle->text();
}

void AuthScaffold::restyle()
{
    // Palettes, not a style sheet: a sheet here would restyle every field inside.
    for (QWidget *w : {static_cast<QWidget *>(viewport()), widget()}) {
        // Works on a copy of the widget's palette and changes one role, so the other colours stay
        // as they were.
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Theme::background());
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

// ---- error line ----

ErrorText::ErrorText(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_fox = new vesk::ui::FoxMascot(vesk::FoxMood::Sad, Style::fox, false, this);
    m_label = vesk::ui::label({}, Style::errorSize, QFont::Normal, vesk::ui::ColorToken::Danger, this);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_label->setWordWrap(true);
    // A message with a very long unbroken run (a server's, say) is cut at the form's edge
    // instead of widening the form past the window.
    m_label->setMinimumWidth(1);
    layout->addWidget(m_fox, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    // Starts hidden, so that the line takes no room in the layout until there is a message.
    setVisible(false);
}

// Only a missing message hides the line. An empty string counts as a message and shows the fox
// beside an empty label.
void ErrorText::setMessage(const std::optional<QString> &message)
{
    m_hasMessage = message.has_value();
    m_label->setText(message.value_or(QString()));
    setVisible(m_hasMessage);
}

std::optional<QString> ErrorText::message() const
{
    // Asks the flag, not the label or the visibility: the text cannot tell an empty message from
    // none, and the line is also invisible while its whole screen is hidden.
    if (!m_hasMessage)
        return std::nullopt;
    return m_label->text();
}

// ---- code field ----

OTPField::OTPField(int length, QWidget *parent)
    : QWidget(parent)
    , m_length(std::max(0, length))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    m_input = new QLineEdit(this);
    // Nearly invisible (not hidden), so it holds the focus and receives what is typed and pasted.
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    auto *ghost = new QGraphicsOpacityEffect(m_input);
    ghost->setOpacity(0.01);
    m_input->setGraphicsEffect(ghost);
    m_input->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Focus goes to the line edit, not to this widget, so its focus events are watched in order to
    // repaint the outlined tile.
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString &typed) {
        // Whatever otpDigits() drops is taken out of the line edit too, so both hold the same
        // text. setText() does not emit textEdited, so this handler is not entered again.
        const QString digits = otpDigits(typed, m_length);
        if (m_input->text() != digits)
            m_input->setText(digits);
        // Stored before the signal goes out, because a listener may call setCode() in answer, as
        // VerifyOTPView does through its form.
        m_code = digits;
        update();
        Q_EMIT codeEdited(digits);
    });
    // Keeps the cursor behind the last digit, since the tiles show no position inside the code.
    // Moving it emits this signal once more, but by then the cursor is at the end and nothing
    // further happens.
    connect(m_input, &QLineEdit::cursorPositionChanged, this, [this] { m_input->setCursorPosition(m_input->text().size()); });
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Sets the code from outside through the same filter as typing, but without emitting codeEdited,
// so the owner can write back what it was just told.
void OTPField::setCode(const QString &code)
{
    const QString digits = otpDigits(code, m_length);
    m_code = digits;
    if (m_input->text() != digits)
        m_input->setText(digits);
    update();
}

QSize OTPField::sizeHint() const
{
    // A length of 6 gives 6 * (56 + 8) = 384 by 56 pixels. The width is a wish, as the field may
    // be stretched; the height is held by the Fixed policy.
    return {m_length * (Style::tileHeight + Style::tileSpacing), Style::tileHeight};
}

int OTPField::outlinedTile() const
{
    if (!m_input->hasFocus() || m_length == 0)
        return -1;
    // The outline marks the tile the next digit goes into. With a length of 6 and two digits
    // entered that is index 2; with all six entered it stays on the last tile, index 5.
    return std::min<int>(m_length - 1, int(m_code.size()));
}

void OTPField::resizeEvent(QResizeEvent *)
{
    // The line edit covers the whole field, so a click on a tile or a request for the context menu
    // reaches it.
    m_input->setGeometry(rect());
}

void OTPField::showEvent(QShowEvent *)
{
    // Typing can begin as soon as the field appears, without a click first.
    m_input->setFocus(Qt::OtherFocusReason);
}

void OTPField::mousePressEvent(QMouseEvent *)
{
    // A press anywhere on the field (the input normally covers it) focuses the input.
    m_input->setFocus(Qt::MouseFocusReason);
}

bool OTPField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The event is passed on, not consumed, so the line edit still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void OTPField::paintEvent(QPaintEvent *)
{
    // A field without tiles has nothing to paint, and the width below is divided by the length.
    if (m_length == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gaps are taken off first and the rest is shared equally: 376 pixels and 6 tiles give
    // (376 - 5 * 8) / 6 = 56 each.
    const double tileWidth = (width() - (m_length - 1) * Style::tileSpacing) / double(m_length);
    const int outlined = outlinedTile();
    p.setFont(vesk::ui::systemFont(Style::digitSize, QFont::DemiBold));
    for (int i = 0; i < m_length; ++i) {
        const QRectF tile(i * (tileWidth + Style::tileSpacing), 0, tileWidth, height());
        vesk::ui::CardStyle card{.radius = Style::tileRadius, .inset = 1};
        if (i == outlined) {
            card.border = vesk::ui::ColorToken::Accent;
            card.borderWidth = 2;
        }
        vesk::ui::paintCard(p, tile, card);
        if (i < m_code.size()) {
            p.setPen(Theme::textPrimary());
            p.drawText(tile, Qt::AlignCenter, m_code.mid(i, 1));
        }
    }
}

// ---- marked secondary button ----

MarkedSecondaryButton::MarkedSecondaryButton(const QString &title, QWidget *parent)
    : vesk::ui::SecondaryButton(QString(), parent) // the capsule is painted by the kit, the label here
    , m_title(title)
{
    // The base class was given an empty title, so the name for assistive technology has to be set
    // here.
    setAccessibleName(title);
    // The clock is shared, so ticks may arrive that this button did not ask for; only a busy
    // button has a spinner to move.
    connect(&vesk::ui::AnimationClock::instance(), &vesk::ui::AnimationClock::tick, this, [this] {
        if (m_busy)
            update();
    });
}

// Subscribes to the clock only while the button can be seen. One that becomes busy while hidden is
// subscribed by showEvent().
void MarkedSecondaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy && isVisible())
        vesk::ui::AnimationClock::instance().subscribe(this);
    else
        vesk::ui::AnimationClock::instance().unsubscribe(this);
    update();
}

void MarkedSecondaryButton::showEvent(QShowEvent *e)
{
    vesk::ui::SecondaryButton::showEvent(e);
    if (m_busy)
        vesk::ui::AnimationClock::instance().subscribe(this);
}

void MarkedSecondaryButton::hideEvent(QHideEvent *e)
{
    vesk::ui::SecondaryButton::hideEvent(e);
    // m_busy is left as it is, so showEvent() can take up the spinner again when the button
    // returns.
    vesk::ui::AnimationClock::instance().unsubscribe(this);
}

QSize MarkedSecondaryButton::sizeHint() const
{
    const QSize base = vesk::ui::SecondaryButton::sizeHint();
    // The base hint was made for an empty title, so the width is worked out from the real one. Of
    // the 80 extra pixels the mark and its gap use 30, which leaves 25 on each side.
    return {std::max(base.width(), fontMetrics().horizontalAdvance(m_title) + 80), base.height()};
}

void MarkedSecondaryButton::paintEvent(QPaintEvent *e)
{
    vesk::ui::SecondaryButton::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isDown() ? vesk::ui::ButtonStyle::secondaryPressedOpacity : 1.0);
    constexpr int markSize = 20;
    constexpr int spacing = 10;
    const int textWidth = fontMetrics().horizontalAdvance(m_title);
    // Centres mark, gap and title as one group. At a width of 300 with a title of 150, x is (300 -
    // 180) / 2 = 60, and the title starts at 90.
    int x = (width() - (markSize + spacing + textWidth)) / 2;
    const QRectF markRect(x, (height() - markSize) / 2.0, markSize, markSize);
    // The spinner takes the exact place of the mark, so the title does not shift when the button
    // becomes busy.
    if (m_busy) {
        vesk::ui::Spinner::paintSpinner(p, markRect, Theme::textSecondary());
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::textPrimary());
        p.drawEllipse(markRect);
        p.setPen(Theme::fill());
        p.setFont(vesk::ui::systemFont(13, QFont::Bold));
        p.drawText(markRect, Qt::AlignCenter, QStringLiteral("G"));
    }
    x += markSize + spacing;
    p.setPen(Theme::textPrimary());
    p.setFont(font());
    // The two extra pixels keep the last letter from being cut, since drawText() clips to its
    // rectangle.
    p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

// ---- Google ----

GoogleButton::GoogleButton(AuthStore *store, AuthForm *host, QWidget *parent)
    : QWidget(parent)
    , m_action(new GoogleSignInAction(store, host, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_button = new MarkedSecondaryButton(text(QStringLiteral("auth.continueWithGoogle")), this);
    layout->addWidget(m_button);

    // The row with the hint and the cancel link. It is shown only while the action is busy, when
    // the button itself is disabled and cancelling is the way back.
    m_waiting = new QWidget(this);
    auto *row = new QHBoxLayout(m_waiting);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = vesk::ui::label(text(QStringLiteral("auth.googleWaiting")), 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, m_waiting);
    label->setWordWrap(false);
    m_cancel = new vesk::ui::LinkButton(text(QStringLiteral("auth.googleCancel")), vesk::ui::systemFont(13, QFont::DemiBold), m_waiting);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(m_cancel);
    row->addStretch(1);
    layout->addWidget(m_waiting);

    connect(m_button, &QAbstractButton::clicked, this, [this] { m_action->signIn(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_action->cancel(); });
    connect(m_action, &GoogleSignInAction::changed, this, &GoogleButton::refresh);
    refresh();
}

// Takes everything from the action's busy(), so the spinner, the disabled button and the waiting
// row change together.
void GoogleButton::refresh()
{
    const bool busy = m_action->busy();
    m_button->setBusy(busy);
    m_button->setEnabled(!busy);
    m_waiting->setVisible(busy);
}

} // namespace vesk::auth::ui
