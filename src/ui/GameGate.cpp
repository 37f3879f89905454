/*
 * Shows one of three waiting states in a centred column: a spinner, a notice with an icon, or the
 * same with a refresh button. All the widgets are built once, and apply() shows or hides them from
 * m_state, the single source for what is on screen. Both setState() and the theme callback lead to
 * apply(). The button only emits refreshRequested(), so the gate keeps its state until the owner
 * calls setState().
 */
#include "ui/GameGate.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {
constexpr int kPad = 32;
constexpr int kSpacing = 12;
constexpr int kIcon = 36;
constexpr int kButtonWidth = 220;
} // namespace

GameGate::GameGate(State state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_spinner(new Spinner(this, 28))
    , m_icon(new QLabel(this))
    , m_notice(label(QString(), 15, QFont::Normal, ColorToken::TextSecondary, this))
    , m_refresh(new PrimaryButton(localized(QStringLiteral("common.refresh")), this))
{
    setObjectName(QStringLiteral("GameGate"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPad, kPad, kPad, kPad);
    column->setSpacing(kSpacing);
    // This stretch and the equal one at the end keep the content in the vertical middle.
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_notice->setObjectName(QStringLiteral("gateNotice"));
    m_notice->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_notice);
    m_refresh->setObjectName(QStringLiteral("gateRefresh"));
    m_refresh->setMaximumWidth(kButtonWidth);
    column->addWidget(m_refresh, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_refresh, &QAbstractButton::clicked, this, &GameGate::refreshRequested);
    // The icon is drawn in a theme colour, so a theme change has to run apply() again.
    followTheme(this, [this] { apply(); });
}

void GameGate::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    apply();
}

QString GameGate::noticeText() const
{
    switch (m_state) {
    case State::Loading: return {};
    case State::NotEnoughWords:
        // The count in the text comes from minimumWords, so the notice follows that constant.
        return localized(QStringLiteral("games.notEnoughWords"), {{QStringLiteral("count"), minimumWords}});
    case State::LoadFailed: return localized(QStringLiteral("games.loadFailed"));
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

void GameGate::apply()
{
    const bool loading = m_state == State::Loading;
    m_spinner->setVisible(loading);
    m_icon->setVisible(!loading);
    m_notice->setVisible(!loading);
    m_refresh->setVisible(m_state == State::LoadFailed);
    m_notice->setText(noticeText());
    // Loading picks the book as well, but the icon is hidden in that state.
    const QString icon = m_state == State::LoadFailed ? QStringLiteral("exclamationmark.triangle.fill")
                                                       : QStringLiteral("book");
    // The device pixel ratio is read at each call, so the pixmap is made for the ratio in force at
    // that moment.
    m_icon->setPixmap(icons::pixmap(icon, Theme::textSecondary(), kIcon, devicePixelRatioF()));
    m_icon->setFixedSize(kIcon, kIcon);
}

} // namespace vesk::ui
