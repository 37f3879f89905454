/*
 * Builds the profile sheet: a root page with header, statistics and settings rows, and a
 * navigation stack that opens a page for each route. A click on a route row goes through the push
 * callback to the stack, whose pages come from destination. The root page redraws from two
 * sources, the user in the auth store and the statistics loaded each time it appears, and both end
 * in showStats. A generation counter decides whether a finished load still counts. The page's
 * build must run before its show methods, since they fill the widgets it creates.
 */
#include "profile/ProfileView.h"

#include "profile/AccountPages.h"
#include "profile/EditProfileView.h"
#include "profile/NotesView.h"
#include "profile/NotificationSettingsView.h"
#include "profile/ProfilePage.h"
#include "profile/StatInfoSheet.h"
#include "profile/StreakHeatmap.h"

#include "auth/AuthStore.h"
#include "core/i18n/Localization.h"
#include "core/settings/AppSettings.h"
#include "ui/AvatarView.h"
#include "ui/Buttons.h"
#include "ui/Components.h"
#include "ui/PlaceholderScreen.h"
#include "ui/Theme.h"
#include "ui/ToggleSwitch.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk::profile {

namespace {

// Sizes in pixels, kept together because painting and layout must agree: the avatar badge, for
// example, is avatar + 2 * avatarRing = 108 wide.
struct Style
{
    static constexpr int columnGap = 22;
    static constexpr int sideInset = 16;
    static constexpr int cardRadius = 22;
    static constexpr int avatar = 100;
    static constexpr int avatarRing = 4;
    static constexpr int statRadius = 16;
    static constexpr int statMinHeight = 116;
    static constexpr int sectionsGap = 18;
};

// ---- header card ----

class HeaderCard : public QWidget
{
public:
    explicit HeaderCard(QWidget *parent) : QWidget(parent)
    {
        ui::repaintOnThemeChange(this);
        setContentsMargins(0, 0, 0, 12); // room for the shadow below
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Leaves the strip the constructor reserved free of the card, so the shadow has somewhere
        // to land; a widget cannot paint outside its own rectangle.
        const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -12);
        // A soft shadow of the accent below the card.
        for (int i = 6; i >= 1; --i) {
            // Six outlines grow from 2.5 to 15 pixels and are laid over each other, largest first.
            // Each has an alpha of 0.22 / 6, about 0.037, so the tint builds up to about 0.2 where
            // all overlap and fades towards the outside.
            QPainterPath glow;
            const qreal grow = i * 2.5;
            glow.addRoundedRect(card.adjusted(-grow + 6, 12 - grow + 4, grow - 6, grow), Style::cardRadius + grow,
                                Style::cardRadius + grow);
            p.fillPath(glow, ui::withAlpha(ui::Theme::accent(), 0.22 / 6));
        }
        QPainterPath shape;
        shape.addRoundedRect(card, Style::cardRadius, Style::cardRadius);
        p.fillPath(shape, ui::Theme::accent());
        // The clip cuts the light disc to the card: it reaches 50 pixels past the right edge and
        // 60 above the top.
        p.setClipPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(255 * 0.15)));
        p.drawEllipse(QRectF(card.right() - 200 + 50, card.top() - 60, 200, 200));
    }
};

// The avatar on a white disc with the pencil button over its bottom-trailing corner.
class AvatarBadge : public QWidget
{
public:
    // Both widgets become children of the badge, which deletes them. The pencil is adopted second
    // and so lies above the avatar; at 108 - 30 = 78 its 30-pixel square ends exactly at the
    // corner.
    AvatarBadge(ui::AvatarView *avatar, QAbstractButton *pencil, QWidget *parent) : QWidget(parent)
    {
        const int side = Style::avatar + 2 * Style::avatarRing;
        setFixedSize(side, side);
        avatar->setParent(this);
        avatar->move(Style::avatarRing, Style::avatarRing);
        pencil->setParent(this);
        pencil->move(side - 30, side - 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(rect()));
    }
};

class PencilButton : public ui::HoverButton
{
public:
    explicit PencilButton(QWidget *parent) : ui::HoverButton(parent)
    {
        setFixedSize(30, 30);
        setAccessibleName(localized(QStringLiteral("profile.editProfile")));
        setToolTip(accessibleName());
        ui::repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // On the avatar's white disc in both appearances: a dark badge in the light one (the
        // primary text), the accent in the dark one, where the primary text is near white.
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(ui::Theme::instance().isDark() ? ui::Theme::accent() : ui::Theme::textPrimary());
        // Inset by half the 3-pixel pen, so the white ring ends at the widget's edge instead of
        // being cut.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        ui::icons::paint(p, QRectF(9, 9, 12, 12), QStringLiteral("pencil"), Qt::white);
    }
};

// A header chip: bold white text on a faint white capsule with a fainter rim.
class HeaderChip : public QLabel
{
public:
    HeaderChip(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(ui::systemFont(11, QFont::Bold));
        setContentsMargins(12, 5, 12, 5);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor(255, 255, 255, int(255 * 0.9)));
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in centres the 1-pixel rim on whole pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.2)), 1));
        p.setBrush(QColor(255, 255, 255, int(255 * 0.15)));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        // The capsule's painter must end before QLabel opens its own on the same widget.
        p.end();
        QLabel::paintEvent(event);
    }
};

// "Edit profile" with the pencil, accent on white.
class WhiteButton : public ui::HoverButton
{
public:
    WhiteButton(const QString &text, QWidget *parent) : ui::HoverButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(ui::systemFont(14, QFont::Bold));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // Must mirror the offsets in paintEvent: 16 before the icon, 14 of icon, 6 of gap, the
        // text, 16 after. A text 80 wide gives 132, and the painter's text box is then 132 - 36 -
        // 16 = 80.
        return {16 + 14 + 6 + fm.horizontalAdvance(text()) + 16, 10 + std::max(fm.height(), 14) + 10};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isDown() ? 0.85 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        const QColor accent = ui::Theme::accent();
        ui::icons::paint(p, QRectF(16, (height() - 14) / 2.0, 14, 14), QStringLiteral("pencil"), accent);
        p.setPen(accent);
        p.setFont(font());
        p.drawText(QRectF(16 + 14 + 6, 0, width() - 36 - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// ---- statistic card ----

// The card's number on one line, shrinking to 60 % of its size before it is cut.
class StatValue : public QWidget
{
public:
    explicit StatValue(QWidget *parent) : QWidget(parent)
    {
        // The ignored width lets the layout size the cards without regard to the number's length,
        // so a long value does not widen its card. The height is fixed at the full font, so a
        // shrunk number does not move the lines below.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(ui::systemFont(22, QFont::Bold)).height());
        ui::repaintOnThemeChange(this);
    }
    void setValue(const QString &value)
    {
        m_value = value;
        update();
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QFont font = ui::systemFont(22, QFont::Bold);
        const qreal natural = QFontMetricsF(font).horizontalAdvance(m_value);
        if (natural > width() && natural > 0) {
            // A number 100 wide in 80 pixels gets 0.8 and int(17.6) = 17; in 40 pixels the ratio
            // 0.4 is raised to 0.6, giving 13, and the elision below cuts the rest.
            const qreal scale = std::max(0.6, width() / natural);
            font.setPixelSize(std::max(1, int(22 * scale)));
        }
        p.setFont(font);
        p.setPen(ui::Theme::textPrimary());
        const QString shown = QFontMetrics(font).elidedText(m_value, Qt::ElideRight, width());
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    QString m_value;
};

// One clickable statistic: the icon, tint and label stay as constructed, while show replaces
// number, caption and accessible name together.
class StatCardButton : public ui::HoverButton
{
public:
    StatCardButton(const StatCard &card, ui::ColorToken tint, QWidget *parent) : ui::HoverButton(parent)
    {
        setMinimumHeight(Style::statMinHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(0);
        column->addWidget(new IconTile(card.icon, tint, 30, 14, 9, IconTile::Backdrop::SoftTint, ui::ColorToken::Fill, this));
        column->addSpacing(12);
        column->addStretch(1);
        m_value = new StatValue(this);
        column->addWidget(m_value);
        column->addSpacing(2);
        m_label = ui::label(localized(card.labelKey), 12, QFont::DemiBold, ui::ColorToken::TextPrimary, this);
        m_label->setWordWrap(false);
        column->addWidget(m_label);
        m_caption = ui::label(QString(), 10.5, QFont::Normal, ui::ColorToken::TextSecondary, this);
        // Room for two caption lines and 2 pixels more; a longer caption is cut instead of
        // stretching the row.
        m_caption->setMaximumHeight(QFontMetrics(m_caption->font()).lineSpacing() * 2 + 2);
        column->addWidget(m_caption);
        // Without this the labels and tiles could take mouse events meant for the button. It runs
        // after the last child is added, since a later one would not be covered.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        show(card);
    }
    // Shares its name with QWidget::show and hides it for calls through this type; with a card it
    // only refreshes the contents.
    void show(const StatCard &card)
    {
        m_value->setValue(QString::number(card.value));
        m_caption->setText(card.caption);
        setAccessibleName(m_label->text() + QStringLiteral(": ") + m_value->value() + QStringLiteral(", ") + card.caption);
    }
    QString value() const { return m_value->value(); }
    QString caption() const { return m_caption->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? ui::Theme::fill() : ui::Theme::surface());
        p.drawRoundedRect(QRectF(rect()), Style::statRadius, Style::statRadius);
        if (isHovered() && !isDown()) {
            p.setBrush(ui::withAlpha(ui::Theme::fill(), 0.5));
            p.drawRoundedRect(QRectF(rect()), Style::statRadius, Style::statRadius);
        }
    }

private:
    StatValue *m_value;
    QLabel *m_label;
    QLabel *m_caption;
};

// ---- settings rows ----

class SettingsRow : public ui::HoverButton
{
public:
    // Rows are built in stages: the constructor adds icon and title, the caller may add a value
    // through layout(), and finish closes the row.
    SettingsRow(const QString &icon, const QString &title, QWidget *parent) : ui::HoverButton(parent)
    {
        wrapToWidth(this);
        setAccessibleName(title);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(14, 11, 14, 11);
        m_layout->setSpacing(12);
        m_layout->addWidget(new IconTile(icon, ui::ColorToken::Accent, 32, 15, 10, IconTile::Backdrop::Token, ui::ColorToken::Fill, this));
        m_layout->addWidget(ui::label(title, 15, QFont::Medium, ui::ColorToken::TextPrimary, this), 1);
    }
    QHBoxLayout *layout() const { return m_layout; }
    // Call it once, after the last child is in: it appends the chevron at the end and then makes
    // the children ignore the mouse, so that clicks on them reach the row. Child buttons keep
    // their events.
    void finish(bool chevron)
    {
        if (chevron)
            m_layout->addWidget(new IconTile(QStringLiteral("chevron.right"), ui::ColorToken::TextSecondary, 12, 12, 0,
                                             IconTile::Backdrop::None, ui::ColorToken::Fill, this));
        for (QWidget *child : findChildren<QWidget *>())
            if (!qobject_cast<QAbstractButton *>(child))
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // An idle row paints nothing and lets the section card's surface show through.
        if (!isDown() && !isHovered())
            return;
        QPainter p(this);
        p.fillPath(ui::cardClipPath(this), isDown() ? ui::Theme::border() : ui::Theme::fill());
    }

private:
    QHBoxLayout *m_layout;
};

// The rounded surface behind a group of rows, which draw only their own pressed and hovered
// states.
class SectionCard : public QWidget
{
public:
    explicit SectionCard(QWidget *parent) : QWidget(parent) { ui::repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(path, ui::Theme::surface());
    }
};

// The destructive sign-out: its label in the danger colour, no decoration of its own.
class SignOutButton : public ui::HoverButton
{
public:
    SignOutButton(const QString &text, QWidget *parent) : ui::HoverButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(ui::systemFont(15, QFont::DemiBold));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 32, fm.height() + 16};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ui::withAlpha(ui::Theme::danger(), isDown() ? 0.16 : 0.08));
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        p.setPen(ui::Theme::danger());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The streak alone gets the warning colour; a card keeps its tint for life, as it does not depend
// on the value.
ui::ColorToken tintOf(StatKind kind)
{
    return kind == StatKind::Streak ? ui::ColorToken::Warning : ui::ColorToken::Accent;
}

} // namespace

// ---- routes ----

QString rawValue(ProfileRoute route)
{
    switch (route) {
    case ProfileRoute::Edit: return QStringLiteral("edit");
    case ProfileRoute::Password: return QStringLiteral("password");
    case ProfileRoute::Language: return QStringLiteral("language");
    case ProfileRoute::Notifications: return QStringLiteral("notifications");
    case ProfileRoute::Notes: return QStringLiteral("notes");
    case ProfileRoute::Help: return QStringLiteral("help");
    }
    return {};
}

std::optional<ProfileRoute> profileRouteFromRaw(const QString &raw)
{
    for (ProfileRoute r : {ProfileRoute::Edit, ProfileRoute::Password, ProfileRoute::Language,
                           ProfileRoute::Notifications, ProfileRoute::Notes, ProfileRoute::Help})
        if (rawValue(r) == raw)
            return r;
    return std::nullopt;
}

// Looks the title up at each call, when the page is being opened. A new route needs a case here,
// or its header gets an empty title.
QString routeTitle(ProfileRoute route)
{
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
    // The root page gets its own copy of the services and a callback into push. The callback uses
    // m_stack, set on the next line, so the page must not call it while being constructed.
    m_root = new ProfileRootPage(m_services, [this](ProfileRoute route) { push(route); });
    m_stack = new ui::NavStack(m_root, this);
    // Links pushed ProfileRoute values to destination, which builds the page for a route.
    ui::sheetDestination<ProfileRoute>(m_stack, [this](const ProfileRoute &route) { return destination(route); });
    layout->addWidget(m_stack);
}

void ProfileView::push(ProfileRoute route)
{
    m_stack->pushValue(QVariant::fromValue(route));
}

QString ProfileView::currentRoute() const
{
    // Depth 1 is the root page, which has no route. Deeper pages carry the name destination stored
    // in the property.
    if (m_stack->depth() <= 1)
        return {};
    return m_stack->currentPage()->property("profileRoute").toString();
}

QWidget *ProfileView::destination(ProfileRoute route)
{
    // Each call builds a new page. The null would reach withSheetHeader if a new route were added
    // without a case; each present one has its own.
    QWidget *page = nullptr;
    switch (route) {
    case ProfileRoute::Edit: page = new EditProfileView(m_services); break;
    case ProfileRoute::Password: page = new UpdatePasswordView(m_services); break;
    case ProfileRoute::Language: page = new LanguageView(m_services.settings); break;
    case ProfileRoute::Help: page = new HelpView(defaultFaq(), m_services.openUrl, m_services.updates); break;
    case ProfileRoute::Notes: page = new NotesView(m_services.toast, m_services.drafts); break;
    case ProfileRoute::Notifications: page = new NotificationSettingsView(m_services.words, m_services.notifications, m_services.toast); break;
    }
    QWidget *wrapped = ui::withSheetHeader(page, routeTitle(route));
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
    // The order matters: build creates the labels and cards that the next two calls fill, and the
    // signal handlers connected after them use the same widgets.
    build();
    showUser();
    showStats();
    // Without an auth store the page shows the signed-out texts and listens to nothing; the
    // settings are optional in the same way.
    if (m_services.auth)
        connect(m_services.auth, &auth::AuthStore::userChanged, this, &ProfileRootPage::showUser);
    if (m_services.settings) {
        connect(m_services.settings, &AppSettings::langChanged, this, [this] {
            // m_languageValue is set by routeRow only for a language row with a value, which build
            // always supplies.
            m_languageValue->setText(m_services.settings->lang() == AppLang::ru ? QStringLiteral("RU") : QStringLiteral("EN"));
        });
        connect(m_services.settings, &AppSettings::foxSoundsChanged, this, [this](bool on) {
            // Ends the round trip: a click toggles the switch, the toggle writes the setting, and
            // its signal comes back with a state already shown.
            if (m_foxSwitch->isChecked() != on)
                m_foxSwitch->setChecked(on);
        });
    }
}

ProfileRootPage::~ProfileRootPage()
{
    // A load still running finds its QPointer empty when it returns and touches nothing here.
    m_load.request_stop();
}

void ProfileRootPage::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Room at the top right for the sheet's close button.
    column->setContentsMargins(Style::sideInset, 44, Style::sideInset, 24);
    column->setSpacing(Style::columnGap);
    // scrollPage gives the content to the scroll area, and the layout makes the area a child of
    // the page; the rest of the column is filled afterwards.
    outer->addWidget(scrollPage(content));

    // Header card.
    auto *header = new HeaderCard(content);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 20, 20, 20 + 12);
    headerColumn->setSpacing(12);
    // Created without a parent; AvatarBadge adopts both this and the pencil.
    m_avatar = new ui::AvatarView(std::nullopt, Style::avatar);
    m_pencil = new PencilButton(nullptr);
    m_pencil->setObjectName(QStringLiteral("pencilButton"));
    connect(m_pencil, &QAbstractButton::clicked, this, [this] { m_push(ProfileRoute::Edit); });
    headerColumn->addWidget(new AvatarBadge(m_avatar, m_pencil, header), 0, Qt::AlignHCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_name = new QLabel(header);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(ui::systemFont(24, QFont::Bold));
    m_name->setAlignment(Qt::AlignCenter);
    m_email = new QLabel(header);
    m_email->setTextFormat(Qt::PlainText);
    m_email->setFont(ui::systemFont(13.5));
    m_email->setAlignment(Qt::AlignCenter);
    QPalette white = m_name->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_name->setPalette(white);
    white.setColor(QPalette::WindowText, QColor(255, 255, 255, int(255 * 0.75)));
    m_email->setPalette(white);
    names->addWidget(m_name);
    names->addWidget(m_email);
    headerColumn->addLayout(names);
    // Left empty here: showStats fills the row and replaces its chips on each refresh.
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

    // Statistic cards.
    auto *cards = new QHBoxLayout;
    cards->setSpacing(8);
    // Empty statistics serve as the template for icons, labels and order. m_cards is filled in
    // that order, which showStats and card rely on.
    for (const StatCard &card : statCards(std::nullopt)) {
        auto *button = new StatCardButton(card, tintOf(card.kind), content);
        button->setObjectName(QStringLiteral("statCard_") + rawValue(card.kind));
        // Copied out because card refers into an array that ends with the loop.
        const StatKind kind = card.kind;
        connect(button, &QAbstractButton::clicked, this, [this, kind] { showInfo(kind); });
        cards->addWidget(button, 1);
        m_cards.append(button);
    }
    column->addLayout(cards);

    m_heatmap = new StreakHeatmap({}, content);
    column->addWidget(m_heatmap);

    // Sections.
    auto *sections = new QVBoxLayout;
    sections->setSpacing(Style::sectionsGap);
    // The starting value, which the langChanged handler keeps current later. Missing settings read
    // as EN, like any language but Russian.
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
    foxRow->addWidget(new IconTile(QStringLiteral("speaker.wave.2"), ui::ColorToken::Accent, 32, 15, 10,
                                   IconTile::Backdrop::Token, ui::ColorToken::Fill, foxLine));
    const QString foxTitle = localized(QStringLiteral("profile.foxSounds"));
    foxRow->addWidget(ui::label(foxTitle, 15, QFont::Medium, ui::ColorToken::TextPrimary, foxLine), 1);
    // The stored state is set before toggled is connected, so building the row writes nothing
    // back. Without settings the switch starts on and a toggle stores nothing.
    m_foxSwitch = new ui::ToggleSwitch(m_services.settings ? m_services.settings->foxSounds() : true, foxLine);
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
    auto *signOut = new SignOutButton(localized(QStringLiteral("auth.signOut")), content);
    signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut = signOut;
    // Captures the store's pointer rather than the page; the store is not owned here and must
    // outlive the page.
    connect(signOut, &QAbstractButton::clicked, this, [auth = m_services.auth] {
        if (auth)
            auth->signOut();
    });
    column->addWidget(signOut, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// Wraps ready-made rows in a captioned card. The rows arrive without a parent and become children
// of the card through its layout.
QWidget *ProfileRootPage::section(const QString &caption, const QList<QWidget *> &rows)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *title = ui::label(caption, 10.5, QFont::Bold, ui::ColorToken::TextSecondary, holder);
    QFont f = title->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    title->setFont(f);
    title->setContentsMargins(8, 0, 8, 0);
    column->addWidget(title);
    auto *card = new SectionCard(holder);
    auto *list = new QVBoxLayout(card);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (QWidget *row : rows)
        list->addWidget(row);
    column->addWidget(card);
    return holder;
}

QAbstractButton *ProfileRootPage::routeRow(const QString &icon, const QString &titleKey, ProfileRoute route,
                                           const QString &value)
{
    auto *row = new SettingsRow(icon, localized(titleKey), nullptr);
    row->setObjectName(QStringLiteral("row_") + titleKey);
    // Null means no value; an empty text would still add its label.
    if (!value.isNull()) {
        QLabel *v = ui::label(value, 13, QFont::Normal, ui::ColorToken::TextSecondary, row);
        v->setWordWrap(false);
        row->layout()->addWidget(v);
        if (route == ProfileRoute::Language)
            m_languageValue = v;
    }
    row->finish(true);
    connect(row, &QAbstractButton::clicked, this, [this, route] { m_push(route); });
    // Keyed by translation key, not by the shown title, so lookups do not depend on the language;
    // a repeated key would replace the earlier row.
    m_rows.insert(titleKey, row);
    return row;
}

QAbstractButton *ProfileRootPage::linkRow(const QString &icon, const QString &titleKey, const QString &address)
{
    auto *row = new SettingsRow(icon, localized(titleKey), nullptr);
    row->setObjectName(QStringLiteral("row_") + titleKey);
    row->finish(true);
    // openUrl is read at the click, and openAddress ignores an address it cannot read as absolute.
    connect(row, &QAbstractButton::clicked, this, [this, address] { openAddress(m_services.openUrl, address); });
    m_rows.insert(titleKey, row);
    return row;
}

void ProfileRootPage::showUser()
{
    const std::optional<auth::AuthUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;
    m_avatar->setAvatarId(user ? user->profilePicture : std::nullopt);
    m_name->setText(displayName(user));
    m_email->setText(displayEmail(user));
    showStats(); // the chips hold the language of the user
}

void ProfileRootPage::showStats()
{
    const std::optional<auth::AuthUser> user = m_services.auth ? m_services.auth->user() : std::nullopt;
    auto *row = static_cast<QHBoxLayout *>(m_chips->layout());
    // takeAt hands the item over, so both the chip and its layout item are deleted here. Deleting
    // at once keeps old chips from being counted by chipTexts.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row->addWidget(new HeaderChip(languageChip(user), m_chips));
    if (const std::optional<QString> joined = joinText(m_stats))
        row->addWidget(new HeaderChip(*joined, m_chips));

    const auto cards = statCards(m_stats);
    // Both lists share the order from build, so index i is the same statistic in each. The cast
    // holds because build appends nothing but StatCardButton.
    for (size_t i = 0; i < cards.size(); ++i)
        static_cast<StatCardButton *>(m_cards.at(qsizetype(i)))->show(cards[i]);
    m_heatmap->setDays(m_stats ? m_stats->heatmap : QList<qint64>{});
    // An open explanation sheet follows the new figures too, for example when a load ends after it
    // was opened.
    if (m_infoSheet)
        m_infoSheet->setStats(m_stats);
}

void ProfileRootPage::setStats(std::optional<ReviewStats> stats)
{
    m_stats = std::move(stats);
    showStats();
}

// Starts a new load each time the page appears; figures still held stay visible until it ends.
void ProfileRootPage::appeared()
{
    // Draws the cleared state that disappeared left undrawn, and resets the mark in the same step.
    if (std::exchange(m_stale, false))
        showStats();
    m_load.request_stop();
    // A stop source stays stopped, so each load needs a new one.
    m_load = std::stop_source();
    // Only the newest number may deliver: appearing gives 1, leaving during the load 2, appearing
    // again 3, so the load that carries 1 finds 3 and ends without touching the page.
    const quint64 generation = ++m_generation;
    m_loading = true;
    QPointer<ProfileRootPage> self(this);
    // Everything the coroutine needs comes as a parameter, which is kept in its frame. Captures
    // would live in the temporary lambda, which is gone by the time a suspended load resumes.
    [](QPointer<ProfileRootPage> self, std::stop_token stop, quint64 generation,
       std::function<QCoro::Task<ReviewStats>()> load) -> QCoro::Task<> {
        std::optional<ReviewStats> loaded;
        try {
            loaded = co_await load();
        } catch (...) {
            // A failure of any kind becomes missing statistics, shown as zeros; nothing is thrown
            // onwards from here.
            loaded.reset();
        }
        // The page may have been deleted during the wait, so self is tested before any member is
        // read.
        if (!self || self->m_generation != generation)
            co_return;
        self->m_loading = false;
        // A load stopped by leaving the page clears the statistics like a failure.
        self->setStats(stop.stop_requested() ? std::nullopt : loaded);
    }(self, m_load.get_token(), generation, m_services.loadStats);
}

void ProfileRootPage::disappeared()
{
    // With no load running the statistics are kept for the next visit.
    if (!m_loading)
        return;
    // A stopped load counts as a failed one. The page is hidden (or going away with its
    // stack), so what it shows is brought up to date when it appears again.
    m_load.request_stop();
    // Makes the running load's number outdated; load takes no stop token, so it may still finish
    // and must not write its result.
    ++m_generation;
    m_loading = false;
    m_stats.reset();
    m_stale = true;
}

void ProfileRootPage::showInfo(StatKind kind)
{
    // One sheet at a time: a click on another card is ignored while one is held.
    if (m_infoSheet)
        return;
    auto *sheet = new StatInfoSheet(kind, m_stats);
    ui::setSheetFitsContent(sheet);
    sheet->setMinimumWidth(420);
    // Kept so that showStats can pass later figures to the open sheet.
    m_infoSheet = sheet;
    ui::Sheet::present(this, sheet, ui::SheetKind::Standard);
}

QString ProfileRootPage::nameText() const
{
    return m_name->text();
}

QString ProfileRootPage::emailText() const
{
    return m_email->text();
}

QStringList ProfileRootPage::chipTexts() const
{
    QStringList texts;
    // Children come in creation order, so the language chip is first and the join date, if there
    // is one, second.
    for (auto *chip : m_chips->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        texts << chip->text();
    return texts;
}

QAbstractButton *ProfileRootPage::card(StatKind kind) const
{
    // int(kind) is the index: Streak is 1 and its card the second one built.
    return m_cards.at(int(kind));
}

QString ProfileRootPage::cardValue(StatKind kind) const
{
    return static_cast<StatCardButton *>(card(kind))->value();
}

QString ProfileRootPage::cardCaption(StatKind kind) const
{
    return static_cast<StatCardButton *>(card(kind))->caption();
}

QAbstractButton *ProfileRootPage::row(const QString &titleKey) const
{
    // An unknown key gives a null pointer.
    return m_rows.value(titleKey);
}

} // namespace vesk::profile
