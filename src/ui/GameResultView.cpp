/*
 * Fills one centred column in the constructor from the view's own copy of the result, then only
 * reacts to being shown, hidden or destroyed. Those three moments drive the coach's hidden flag,
 * so the two foxes take turns. The result is moved into its member first, because the fox and the
 * labels initialised after it read from there.
 */
#include "ui/GameResultView.h"

#include "ui/Buttons.h"
#include "ui/Labels.h"
#include "ui/Pill.h"
#include "ui/Theme.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"

#include <QAbstractButton>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {
constexpr int kPad = 24;
constexpr int kSpacing = 12;
constexpr int kFox = 140;
constexpr int kButtonWidth = 220;
constexpr int kButtonGap = 8;
} // namespace

GameResultView::GameResultView(GameResult result, FoxReaction &coach, QWidget *parent)
    : QWidget(parent)
    , m_result(std::move(result))
    , m_coach(&coach)
    , m_fox(new FoxMascot(m_result.mood, kFox, false, this))
    , m_title(label(m_result.title, 30, QFont::Black, ColorToken::TextPrimary, this))
    , m_subtitle(label(m_result.subtitle, 16, QFont::Normal, ColorToken::TextSecondary, this))
{
    setObjectName(QStringLiteral("GameResultView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPad, kPad, kPad, kPad);
    column->setSpacing(kSpacing);
    // This stretch and the equal one at the end share the spare height, which centres the content
    // vertically.
    column->addStretch(1);
    column->addWidget(m_fox, 0, Qt::AlignHCenter);
    m_title->setObjectName(QStringLiteral("resultTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("resultSubtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_subtitle);
    // Without a badge m_badge stays null, so callers of badge() must check; the same holds for
    // actionButton().
    if (m_result.badge) {
        m_badge = new Pill(*m_result.badge, ColorToken::Accent, this);
        m_badge->setObjectName(QStringLiteral("resultBadge"));
        column->addWidget(m_badge, 0, Qt::AlignHCenter);
    }
    if (m_result.actionTitle && m_result.action) {
        column->addSpacing(kButtonGap);
        auto *button = new PrimaryButton(*m_result.actionTitle, this);
        button->setObjectName(QStringLiteral("resultAction"));
        button->setMaximumWidth(kButtonWidth);
        button->setMinimumWidth(kButtonWidth);
        connect(button, &QAbstractButton::clicked, this, [this] {
            // The action usually replaces this view: run it after the click has been handled.
            const auto action = m_result.action;
            // The lambda holds its own copy of the action, so the function outlives a view that it
            // deletes. With the view as context, the queued call is dropped if the view dies
            // first.
            QMetaObject::invokeMethod(this, [action] { action(); }, Qt::QueuedConnection);
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
        m_button = button;
    }
    column->addStretch(1);
}

GameResultView::~GameResultView()
{
    // A view destroyed while visible no longer reaches its own hideEvent, so the coach is brought
    // back here. The QPointer is null if the coach went first.
    if (m_coach)
        m_coach->setHidden(false);
}

void GameResultView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_coach)
        m_coach->setHidden(true);
}

void GameResultView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_coach)
        m_coach->setHidden(false);
}

} // namespace vesk::ui
