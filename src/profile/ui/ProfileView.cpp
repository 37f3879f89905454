/*
 * Builds the account sheet's navigation and its root page, and keeps that page in step with the
 * session, the settings and the loaded statistics. A pressed row hands a route to the stack, and
 * destination() makes the page for it, stamped with that route. On the root page, load() runs a
 * coroutine whose outcome passes through setStats() to showStats(), which redraws chips, cards,
 * heatmap and failure notice from m_stats and m_failureText. The cards and labels are made once in
 * build(), so it has to run before the show methods. A generation counter decides whether a
 * finished load may still write to the page.
 */
#include "profile/ui/ProfileView.h"

#include "profile/ui/AccountPages.h"
#include "profile/ui/EditProfileView.h"
#include "profile/ui/NotesView.h"
#include "profile/ui/NotificationSettingsView.h"
#include "profile/ui/ProfileHeader.h"
#include "profile/ui/ProfilePage.h"
#include "profile/ui/SettingsRow.h"
#include "profile/ui/StatCardButton.h"
#include "profile/ui/StatInfoSheet.h"
#include "profile/ui/StreakHeatmap.h"

#include "auth/AuthStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/settings/AppSettings.h"
#include "ui/AvatarView.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/DestructiveButton.h"
#include "ui/Labels.h"
#include "ui/LoadFailureNotice.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ToggleSwitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace vesk::profile::ui {

namespace {

struct Style
{
    static constexpr int columnGap = 22;
    static constexpr int sideInset = 16;
    static constexpr int sectionsGap = 18;
};

// Streak alone takes the warning colour; a kind added later falls to the accent without a change
// here.
vesk::ui::ColorToken tintOf(StatKind kind)
{
    return kind == StatKind::Streak ? vesk::ui::ColorToken::Warning : vesk::ui::ColorToken::Accent;
}

} // namespace

// ---- routes ----

QString routeTitle(ProfileRoute route)
{
    // There is no default case, so a compiler that checks enum switches can point at a route added
    // without a title. The empty string at the end serves a value outside the enum.
    switch (route) {
    case ProfileRoute::Edit: return localized(QStringLiteral("profile.editProfile"));
    case ProfileRoute::Password: return localized(QStringLiteral("password.changePassword"));
    case ProfileRoute::Language: return localized(QStringLiteral("languages.appLanguage"));
    case ProfileRoute::Notifications: return localized(QStringLiteral("notifications.title"));
    case ProfileRoute::Notes: return localized(QStringLiteral("profile.notes"));
    case ProfileRoute::Help: return localized(QStringLiteral("profile.helpSupport"));
    }
    return {};
}

// ---- ProfileView ----

ProfileView::ProfileView(ProfileServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("profileView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The root page gets its own copy of the services, taken from the member because the parameter
    // has already been moved from. Its rows come back through this callback, so the page needs to
    // know nothing of the stack.
    m_root = new ProfileRootPage(m_services, [this](ProfileRoute route) { push(route); });
    m_stack = new vesk::ui::NavStack(m_root, this);
    // The type named here is the one push() wraps in its QVariant. The link is made in the
    // constructor, so a route can be pushed as soon as the view exists.
    vesk::ui::sheetDestination<ProfileRoute>(m_stack, [this](const ProfileRoute &route) { return destination(route); });
    layout->addWidget(m_stack);
}

void ProfileView::push(ProfileRoute route)
{
    m_stack->pushValue(QVariant::fromValue(route));
}

// Reads the route from the page on top instead of keeping a member, so going back needs no
// bookkeeping. The root page alone gives depth 1 and an empty string; with one page pushed the
// depth is 2 and the stamp set by destination() is read.
QString ProfileView::currentRoute() const
{
    if (m_stack->depth() <= 1)
        return {};
    return m_stack->currentPage()->property("profileRoute").toString();
}

// Makes a new page for the route on each call. The notes and notifications pages take the client
// by reference, so it must not be null when they are opened; the toast centre, settings and drafts
// are passed on as pointers.
QWidget *ProfileView::destination(ProfileRoute route)
{
    QWidget *page = nullptr;
    switch (route) {
    case ProfileRoute::Edit: page = new EditProfileView(m_services); break;
    case ProfileRoute::Password: page = new UpdatePasswordView(m_services); break;
    case ProfileRoute::Language: page = new LanguageView(m_services.settings); break;
    case ProfileRoute::Help: page = new HelpView(defaultFaq(), m_services.openUrl, m_services.updates); break;
    case ProfileRoute::Notes: page = new NotesView(*m_services.client, m_services.toast, m_services.drafts); break;
    case ProfileRoute::Notifications: page = new NotificationSettingsView(*m_services.client, m_services.words, m_services.notifications, m_services.toast); break;
    }
    QWidget *wrapped = vesk::ui::withSheetHeader(page, routeTitle(route));
    // The stamp goes on the wrapper and not on the page inside it, because the wrapper is what the
    // stack receives and what currentRoute() asks.
    wrapped->setProperty("profileRoute", rawValue(route));
    return wrapped;
}

// ---- root page ----

ProfileRootPage::ProfileRootPage(ProfileServices services, std::function<void(ProfileRoute)> push, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_push(std::move(push))
{
    setObjectName(QStringLiteral("profileRoot"));
    // build() creates the widgets the next two calls write to, so it comes first. Signals are
    // connected last, when a handler can rely on the labels, cards and switch being there.
    build();
    showUser();
    showStats();
    // The session and the settings may be null: the page then keeps its fallback texts and follows
    // no changes. Using the page as the connection's context ends these connections with it.
    if (m_services.auth)
        connect(m_services.auth, &auth::AuthStore::userChanged, this, &ProfileRootPage::showUser);
    if (m_services.settings) {
        // m_languageValue is set by routeRow() during build(), and just for a language row that is
        // given a value. Building that row without one would leave this handler a null pointer.
        connect(m_services.settings, &AppSettings::langChanged, this, [this] {
            m_languageValue->setText(m_services.settings->lang() == AppLang::ru ? QStringLiteral("RU") : QStringLiteral("EN"));
        });
        // The switch and the setting update each other. A user's toggle stores the setting, and if
        // its signal comes back with the state already shown, the comparison ends the round trip.
        connect(m_services.settings, &AppSettings::foxSoundsChanged, this, [this](bool on) {
            if (m_foxSwitch->isChecked() != on)
                m_foxSwitch->setChecked(on);
        });
    }
}

// A load still waiting is not owned by the page and can finish after it is gone. It holds a
// QPointer, which is null by then, so it ends without touching the page.
ProfileRootPage::~ProfileRootPage()
{
    m_load.request_stop();
}

void ProfileRootPage::build()
{
    auto *outer = new QVBoxLayout(this);
    // The page scrolls below the sheet's close button, never under it.
    outer->setContentsMargins(0, vesk::ui::SheetMetrics::closeBand, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Style::sideInset, 0, Style::sideInset, 24);
    column->setSpacing(Style::columnGap);
    outer->addWidget(scrollPage(content));

    // Header card.
    auto *header = new HeaderCard(content);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 20, 20, 20 + 12);
    headerColumn->setSpacing(12);
    m_avatar = new vesk::ui::AvatarView(std::nullopt, AvatarBadge::avatarSize);
    m_pencil = new PencilButton(nullptr);
    m_pencil->setObjectName(QStringLiteral("pencilButton"));
    connect(m_pencil, &QAbstractButton::clicked, this, [this] { m_push(ProfileRoute::Edit); });
    headerColumn->addWidget(new AvatarBadge(m_avatar, m_pencil, header), 0, Qt::AlignHCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name = new QLabel(header);
    // Name and e-mail are account data; plain text keeps a name such as <b>Ann</b> from being read
    // as markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(vesk::ui::systemFont(24, QFont::Bold));
    m_name->setAlignment(Qt::AlignCenter);
    m_email = new QLabel(header);
    m_email->setTextFormat(Qt::PlainText);
    m_email->setFont(vesk::ui::systemFont(13.5));
    m_email->setAlignment(Qt::AlignCenter);
    QPalette white = m_name->palette();
    white.setColor(QPalette::WindowText, vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
    m_name->setPalette(white);
    // The product is cut to a whole alpha step: 255 * 0.75 is 191.25, so the opacity becomes 191 /
    // 255, about 0.749. The name's label already holds its own copy of the palette and keeps the
    // full colour.
    white.setColor(QPalette::WindowText, vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor), int(255 * 0.75) / 255.0));
    m_email->setPalette(white);
    names->addWidget(m_name);
    names->addWidget(m_email);
    headerColumn->addLayout(names);
    m_chips = new QWidget(header);
    auto *chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    headerColumn->addWidget(m_chips, 0, Qt::AlignHCenter);
    m_editButton = new WhiteButton(localized(QStringLiteral("profile.editProfile")), header);
    m_editButton->setObjectName(QStringLiteral("editProfileButton"));
    connect(m_editButton, &QAbstractButton::clicked, this, [this] { m_push(ProfileRoute::Edit); });
    headerColumn->addWidget(m_editButton, 0, Qt::AlignHCenter);
    column->addWidget(header);

    // Statistic cards and the heatmap; in their place, a load that failed and Try Again.
    m_statsBox = new QWidget(content);
    auto *statsColumn = new QVBoxLayout(m_statsBox);
    statsColumn->setContentsMargins(0, 0, 0, 0);
    statsColumn->setSpacing(Style::columnGap);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(8);
    // The cards are made from empty statistics and refilled later by showStats(), so their names
    // and click connections last as long as the page. Their order here is the order that card()
    // and showStats() index by.
    for (const StatCard &card : statCards(std::nullopt)) {
        auto *button = new StatCardButton(card, tintOf(card.kind), m_statsBox);
        button->setObjectName(QStringLiteral("statCard_") + rawValue(card.kind));
        // The kind is copied because `card` refers to an element of a list that is gone after the
        // loop, while the click comes later.
        const StatKind kind = card.kind;
        connect(button, &QAbstractButton::clicked, this, [this, kind] { showInfo(kind); });
        cards->addWidget(button, 1);
        m_cards.append(button);
    }
    statsColumn->addLayout(cards);
    m_heatmap = new StreakHeatmap({}, m_statsBox);
    statsColumn->addWidget(m_heatmap);
    column->addWidget(m_statsBox);

    m_failure = new vesk::ui::LoadFailureNotice(localized(QStringLiteral("profile.statsLoadFailed")), content);
    m_failure->setObjectName(QStringLiteral("statsLoadFailed"));
    m_failure->retryButton()->setObjectName(QStringLiteral("statsRetry"));
    // The notice and the statistics box share one place in the column. From here on showStats()
    // shows one and hides the other.
    m_failure->hide();
    connect(m_failure, &vesk::ui::LoadFailureNotice::retryRequested, this, &ProfileRootPage::load);
    column->addWidget(m_failure);

    // Sections.
    auto *sections = new QVBoxLayout;
    sections->setSpacing(Style::sectionsGap);
    // The row is made before its section so that its value text can be chosen here; without
    // settings it reads EN, the same text as for any language other than Russian.
    QAbstractButton *language = routeRow(QStringLiteral("globe"), QStringLiteral("profile.language"),
                                         ProfileRoute::Language,
                                         m_services.settings && m_services.settings->lang() == AppLang::ru
                                             ? QStringLiteral("RU")
                                             : QStringLiteral("EN"));
    sections->addWidget(section(QStringLiteral("ACCOUNT"),
                                {routeRow(QStringLiteral("person"), QStringLiteral("profile.editProfile"), ProfileRoute::Edit),
                                 routeRow(QStringLiteral("lock"), QStringLiteral("profile.changePassword"),
                                          ProfileRoute::Password),
                                 language}));
    sections->addWidget(section(QStringLiteral("NOTES"), {routeRow(QStringLiteral("note.text"), QStringLiteral("profile.notes"),
                                                                  ProfileRoute::Notes)}));

    // The fox-sounds line: the switch is the control, the line itself is not a button.
    auto *foxLine = new QWidget;
    auto *foxRow = new QHBoxLayout(foxLine);
    foxRow->setContentsMargins(14, 8, 14, 8);
    foxRow->setSpacing(12);
    foxRow->addWidget(new IconTile(QStringLiteral("speaker.wave.2"), vesk::ui::ColorToken::Accent, 32, 15, 10,
                                   IconTile::Backdrop::Token, vesk::ui::ColorToken::Fill, foxLine));
    const QString foxTitle = localized(QStringLiteral("profile.foxSounds"));
    foxRow->addWidget(vesk::ui::label(foxTitle, 15, QFont::Medium, vesk::ui::ColorToken::TextPrimary, foxLine), 1);
    // Without settings the switch starts on, and toggling it moves the switch but stores nothing.
    m_foxSwitch = new vesk::ui::ToggleSwitch(m_services.settings ? m_services.settings->foxSounds() : true, foxLine);
    m_foxSwitch->setObjectName(QStringLiteral("foxSoundsSwitch"));
    m_foxSwitch->setAccessibleName(foxTitle);
    connect(m_foxSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_services.settings)
            m_services.settings->setFoxSounds(on);
    });
    foxRow->addWidget(m_foxSwitch);
    sections->addWidget(section(QStringLiteral("PREFERENCES"),
                                {routeRow(QStringLiteral("bell"), QStringLiteral("profile.notifications"),
                                          ProfileRoute::Notifications),
                                 foxLine}));
    sections->addWidget(section(QStringLiteral("SUPPORT"),
                                {routeRow(QStringLiteral("questionmark.circle"), QStringLiteral("profile.helpSupport"),
                                          ProfileRoute::Help),
                                 linkRow(QStringLiteral("shield"), QStringLiteral("profile.privacyPolicy"),
                                         kPrivacyPolicyAddress),
                                 linkRow(QStringLiteral("doc.text"), QStringLiteral("profile.termsOfUse"),
                                         kTermsOfUseAddress)}));
    column->addLayout(sections);

    // Sign-out: destructive, asks nothing.
    column->addSpacing(4);
    // Its label in the danger colour, no decoration of its own.
    auto *signOut = new vesk::ui::DestructiveButton(localized(QStringLiteral("auth.signOut")), vesk::ui::DestructiveStyle::capsuleOnHover(), content);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut = signOut;
    // The page changes none of its own texts here; they follow when the session reports a changed
    // user through showUser().
    connect(signOut, &QAbstractButton::clicked, this, [auth = m_services.auth] {
        if (auth)
            auth->signOut();
    });
    column->addWidget(signOut, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Stacks the rows in one card under a caption. The rows arrive without a parent, and adding them
// to the card's layout makes the card their owner, so they are deleted with it.
QWidget *ProfileRootPage::section(const QString &caption, const QList<QWidget *> &rows)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *title = vesk::ui::label(caption, 10.5, QFont::Bold, vesk::ui::ColorToken::TextSecondary, holder);
    // Letter spacing can't be set on the label directly, so its font is copied, changed and put
    // back; the spacing is an absolute 1.2 pixels between letters.
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(f);
    title->setContentsMargins(8, 0, 8, 0);
    column->addWidget(title);
    auto *card = new vesk::ui::Card(holder);
    auto *list = new QVBoxLayout(card);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (QWidget *row : rows)
        list->addWidget(row);
    column->addWidget(card);
    return holder;
}

// Makes a row that pushes a route, registered under its title key so that row() can find it. The
// key also forms the object name, as in row_profile.language, so a key used twice would replace
// the earlier row in m_rows.
QAbstractButton *ProfileRootPage::routeRow(const QString &icon, const QString &titleKey, ProfileRoute route,
                                           const QString &value)
{
    auto *row = new SettingsRow(icon, localized(titleKey), nullptr);
    row->setObjectName(QStringLiteral("row_") + titleKey);
    // A null value, the default, adds no label, while an empty but non-null string would. The
    // label goes in before finish(), which puts the chevron after it and lets clicks pass through
    // it.
    if (!value.isNull()) {
        QLabel *v = vesk::ui::label(value, 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, row);
        v->setWordWrap(false);
        row->layout()->addWidget(v);
        if (route == ProfileRoute::Language)
            m_languageValue = v;
    }
    row->finish(true);
    connect(row, &QAbstractButton::clicked, this, [this, route] { m_push(route); });
    m_rows.insert(titleKey, row);
    return row;
}

// Like routeRow(), but a click leaves the program: the address goes through openAddress(), which
// opens nothing unless it reads as an absolute address.
QAbstractButton *ProfileRootPage::linkRow(const QString &icon, const QString &titleKey, const QString &address)
{
    auto *row = new SettingsRow(icon, localized(titleKey), nullptr);
    row->setObjectName(QStringLiteral("row_") + titleKey);
    row->finish(true);
    connect(row, &QAbstractButton::clicked, this, [this, address] { openAddress(m_services.openUrl, address); });
    m_rows.insert(titleKey, row);
    return row;
}

// Runs at construction and again at each userChanged. With no session or no user the optional is
// empty, and displayName() and displayEmail() decide what stands in.
void ProfileRootPage::showUser()
{
    const std::optional<auth::AuthUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;
    m_avatar->setAvatarId(user ? user->profilePicture : std::nullopt);
    m_name->setText(displayName(user));
    m_email->setText(displayEmail(user));
    showStats(); // the chips hold the language of the user
}

// Redraws what depends on the user or the statistics from the stored members, so it can be called
// at any time after build() and repeated without harm.
void ProfileRootPage::showStats()
{
    const std::optional<auth::AuthUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;
    auto *row = static_cast<QHBoxLayout *>(m_chips->layout());
    // takeAt() gives up the layout item but leaves its widget a child of m_chips, so both are
    // deleted. Deleting the chip at once, not later, keeps chipTexts() from still finding the old
    // ones.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addWidget(new HeaderChip(languageChip(user), m_chips));
    if (const std::optional<QString> joined = joinText(m_stats))
        row->addWidget(new HeaderChip(*joined, m_chips));

    const auto cards = statCards(m_stats);
    // Relies on statCards() returning the same number of cards in the same order as in build().
    // With more entries than buttons, at() would run past the end of m_cards.
    for (size_t i = 0; i < cards.size(); ++i)
        static_cast<StatCardButton *>(m_cards.at(qsizetype(i)))->show(cards[i]);
    m_heatmap->setDays(m_stats ? m_stats->heatmap : QList<qint64>{});
    // An explanation sheet left open during a load gets the new figures too.
    if (m_infoSheet)
        m_infoSheet->setStats(m_stats);

    // A failed load is no set of zeros: it says so, with Try Again, until a load succeeds.
    const bool failed = m_failureText.has_value();
    m_failure->setDetail(m_failureText.value_or(QString()));
    // Focus is looked up before anything is hidden, because Qt moves it away from a widget that
    // disappears. After a failed load that takes focus from a card, Try Again receives it; when
    // the notice goes away, the first card does.
    const QWidget *focus = QApplication::focusWidget();
    const bool focusLeaves = focus && (failed ? m_statsBox : m_failure)->isAncestorOf(focus);
    m_failure->setVisible(failed);
    m_statsBox->setVisible(!failed);
    // This waits until the new part is visible, since a hidden widget does not take the focus at
    // once.
    if (focusLeaves)
        (failed ? static_cast<QWidget *>(m_failure->retryButton()) : m_cards.first())->setFocus(Qt::OtherFocusReason);
}

// Both members are replaced together: a success wipes the earlier failure text, and a failure
// wipes the earlier statistics.
void ProfileRootPage::setStats(std::optional<ReviewStats> stats, std::optional<QString> failure)
{
    m_stats = std::move(stats);
    m_failureText = std::move(failure);
    showStats();
}

void ProfileRootPage::appeared()
{
    // Statistics dropped by disappeared() are still on screen, so they are redrawn before the new
    // load starts and not when it ends.
    if (std::exchange(m_stale, false))
        showStats();
    load();
}

// Starts a load and returns at the first wait; what is on screen stays until the outcome arrives.
// Calling it during a load, as Try Again may, replaces that load: if number 4 is waiting,
// m_generation becomes 5 and the answer of 4 is dropped.
void ProfileRootPage::load()
{
    m_load.request_stop();
    m_load = std::stop_source();
    const quint64 generation = ++m_generation;
    m_loading = true;
    QPointer<ProfileRootPage> self(this);
    // The lambda captures nothing and takes what it needs as parameters. Those are copied into the
    // coroutine and outlive the temporary lambda, whereas captures would be gone after the first
    // wait.
    [](QPointer<ProfileRootPage> self, std::stop_token stop, quint64 generation,
       std::function<QCoro::Task<ReviewStats>()> load) -> QCoro::Task<> {
        std::optional<ReviewStats> loaded;
        std::optional<QString> failure;
        try {
            loaded = co_await load();
        } catch (const std::exception &e) {
            failure = describe(e);
        } catch (...) {
            // An empty string still counts as a failure, because showStats() tests whether the
            // optional holds a value and not what the text says.
            failure = QString();
        }
        // Checked after the wait, when the page may be gone or a newer load may own it. An
        // outdated load also leaves m_loading alone, as the flag then belongs to its successor.
        if (!self || self->m_generation != generation)
            co_return;
        self->m_loading = false;
        // A load stopped by leaving the page clears the statistics, and says nothing: the page
        // loads again when it appears.
        if (stop.stop_requested())
            self->setStats(std::nullopt, self->m_failureText);
        else
            self->setStats(loaded, failure);
    }(self, m_load.get_token(), generation, m_services.statsLoader());
}

void ProfileRootPage::disappeared()
{
    // With no load running, the finished statistics or failure stay as they are until the next
    // load replaces them.
    if (!m_loading)
        return;
    // A stopped load counts as a failed one. The page is hidden (or going away with its
    // stack), so what it shows is brought up to date when it appears again.
    m_load.request_stop();
    // Raising the generation makes the waiting coroutine discard its answer, so m_loading has to
    // be cleared here; the coroutine no longer will.
    ++m_generation;
    m_loading = false;
    m_stats.reset();
    m_stale = true;
}

// One sheet at a time: a second press does nothing while the first sheet exists. m_infoSheet is a
// QPointer and turns null when the sheet is destroyed, which lets the next one open.
void ProfileRootPage::showInfo(StatKind kind)
{
    if (m_infoSheet)
        return;
    auto *sheet = new StatInfoSheet(kind, m_stats);
    vesk::ui::setSheetFitsContent(sheet);
    sheet->setMinimumWidth(420);
    m_infoSheet = sheet;
    vesk::ui::Sheet::present(this, sheet, vesk::ui::SheetKind::Standard);
}

QString ProfileRootPage::nameText() const
{
    return m_name->text();
}

QString ProfileRootPage::emailText() const
{
    return m_email->text();
}

// Direct children come in the order they were created, so the language chip is first and the join
// chip, when there is one, second.
QStringList ProfileRootPage::chipTexts() const
{
    QStringList texts;
    for (auto *chip : m_chips->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        texts << chip->text();
    return texts;
}

// The kind's numeric value is the position in m_cards, so the order of StatKind and that of
// statCards() must agree. A value out of range fails in at().
QAbstractButton *ProfileRootPage::card(StatKind kind) const
{
    return m_cards.at(int(kind));
}

// The unchecked cast holds because build() puts nothing but StatCardButton objects into m_cards;
// the same goes for cardCaption().
QString ProfileRootPage::cardValue(StatKind kind) const
{
    return static_cast<StatCardButton *>(card(kind))->value();
}

QString ProfileRootPage::cardCaption(StatKind kind) const
{
    return static_cast<StatCardButton *>(card(kind))->caption();
}

// Gives null for a key no row was registered under. The fox-sounds line is not in m_rows and is
// reached through foxSoundsSwitch().
QAbstractButton *ProfileRootPage::row(const QString &titleKey) const
{
    return m_rows.value(titleKey);
}

} // namespace vesk::profile::ui
