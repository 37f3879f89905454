/*
 * Draws the bar at the top of the Home tab and the popup that switches the app's language. HomeBar
 * passes clicks on tutorials and account on as signals, but handles the language button itself by
 * opening a LanguageMenu below it. The account button follows the auth store through
 * refreshUser(), which also runs once at construction. A chosen language goes from the menu
 * straight to the settings, after the menu has closed. The bar and the menu hold their stores by
 * reference, so those must outlive them.
 */
#include "home/ui/HomeBar.h"

#include "auth/AuthStore.h"
#include "core/settings/AppSettings.h"
#include "home/HomeModel.h"
#include "ui/AvatarView.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

namespace vesk::home::ui {

namespace {

// Each language is named in itself and not through localized(), so a reader finds their own
// whatever language the app is in. Anything other than en gets the Russian name.
QString languageName(AppLang lang)
{
    return lang == AppLang::en ? QStringLiteral("English") : QStringLiteral("Русский");
}

// One row of the language menu: the language's own name and, on the current one, a check mark.
class LanguageRow : public vesk::ui::HoverButton
{
public:
    LanguageRow(AppLang lang, bool checked, QWidget *parent)
        : HoverButton(parent)
        , m_checked(checked)
    {
        setText(languageName(lang));
        setAccessibleName(text());
        setCheckable(true);
        setChecked(checked);
        setFixedHeight(HomeBarStyle::menuRowHeight);
        setFocusPolicy(Qt::StrongFocus);
    }
    bool showsCheck() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(vesk::ui::Theme::fill());
            p.drawRoundedRect(rect(), 8, 8);
        }
        p.setFont(vesk::ui::systemFont(14, QFont::Medium));
        p.setPen(vesk::ui::Theme::textPrimary());
        p.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_checked)
            vesk::ui::icons::paint(p, QRectF(width() - 12 - 12, (height() - 12) / 2.0, 12, 12), QStringLiteral("checkmark"),
                             vesk::ui::Theme::accent());
    }

private:
    // Fixed at construction and painted instead of isChecked(): a click toggles a checkable
    // button, and the mark would otherwise jump in the moment before the menu closes.
    bool m_checked;
};

} // namespace

LanguageMenu::LanguageMenu(AppSettings &settings, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("languageMenu"));
    vesk::ui::roundWindowCorners(this, HomeBarStyle::menuRadius);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(HomeBarStyle::menuWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(HomeBarStyle::menuPad, HomeBarStyle::menuPad, HomeBarStyle::menuPad,
                               HomeBarStyle::menuPad);
    column->setSpacing(HomeBarStyle::menuSpacing);
    // The order matters: row() finds en at index 0 and ru at index 1.
    for (AppLang lang : {AppLang::en, AppLang::ru}) {
        auto *row = new LanguageRow(lang, settings.lang() == lang, this);
        row->setObjectName(QStringLiteral("language-") + rawValue(lang));
        connect(row, &QAbstractButton::clicked, this, [this, lang] {
            // The switch rebuilds the whole window, this menu's owner included: it happens once
            // the click is over.
            AppSettings *settings = &m_settings;
            // The menu deletes itself on close, so the queued call below must not touch it. It
            // captures the settings pointer, read beforehand, and the language, and runs in the
            // context of the settings object instead of the menu.
            close();
            QMetaObject::invokeMethod(
                settings, [settings, lang] { settings->setLang(lang); }, Qt::QueuedConnection);
        });
        column->addWidget(row);
        m_rows.append(row);
    }
    adjustSize();
}

QAbstractButton *LanguageMenu::row(AppLang lang) const
{
    return m_rows.value(lang == AppLang::en ? 0 : 1);
}

bool LanguageMenu::isChecked(AppLang lang) const
{
    // The constructor fills the list with LanguageRow objects, which makes the static cast valid.
    // row() gives null for an index that is not there, hence the test.
    auto *r = static_cast<LanguageRow *>(row(lang));
    return r && r->showsCheck();
}

void LanguageMenu::keyPressEvent(QKeyEvent *event)
{
    const bool down = event->key() == Qt::Key_Down;
    // Other keys, and arrows with a modifier, go to QWidget, which closes a popup on Escape.
    if ((!down && event->key() != Qt::Key_Up) || event->modifiers() != Qt::NoModifier || m_rows.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qsizetype count = m_rows.size();
    const qsizetype at = m_rows.indexOf(qobject_cast<QAbstractButton *>(focusWidget()));
    // Wraps around at both ends. Adding count - 1 steps back by one without a negative remainder:
    // with 2 rows, Up from row 0 gives (0 + 1) % 2 = 1, and Down from row 1 gives (1 + 1) % 2 = 0.
    // If no row has the focus, Down starts at the first and Up at the last.
    const qsizetype next = at < 0 ? (down ? 0 : count - 1) : (at + (down ? 1 : count - 1)) % count;
    m_rows.at(next)->setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    event->accept();
}

void LanguageMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    vesk::ui::paintCard(p, QRectF(rect()), {.radius = HomeBarStyle::menuRadius, .border = vesk::ui::ColorToken::Border});
}

HomeBar::HomeBar(auth::AuthStore &auth, AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("homeBar"));
    vesk::ui::repaintOnThemeChange(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(HomeBarStyle::padX, HomeBarStyle::padY, HomeBarStyle::padX, HomeBarStyle::padY);
    row->setSpacing(HomeBarStyle::spacing);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("homeLogo"));
    logo->setFixedSize(HomeBarStyle::logoSize, HomeBarStyle::logoSize);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/app.svg"))
                        .pixmap(QSize(HomeBarStyle::logoSize, HomeBarStyle::logoSize), devicePixelRatioF()));
    logo->setAccessibleName(QStringLiteral("VESK"));
    row->addWidget(logo);

    QFont nameFont = vesk::ui::systemFont(HomeBarStyle::nameSize, QFont::Black);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    auto *name = new QLabel(QStringLiteral("VESK"), this);
    name->setObjectName(QStringLiteral("homeAppName"));
    name->setFont(nameFont);
    // A palette stores a plain colour and not a theme token, so the name's colour has to be set
    // again when the theme changes.
    vesk::ui::followTheme(name, [name] {
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
        name->setPalette(pal);
    });
    row->addWidget(name);
    row->addStretch(1);

    m_tutorials = new vesk::ui::IconCapsuleButton(QStringLiteral("play.circle"), localized(QStringLiteral("tutorials.title")),
                                            {}, this);
    m_tutorials->setObjectName(QStringLiteral("homeTutorialsButton"));
    connect(m_tutorials, &QAbstractButton::clicked, this, &HomeBar::tutorialsRequested);
    row->addWidget(m_tutorials);

    m_language = new vesk::ui::IconCapsuleButton(QStringLiteral("globe"), rawValue(settings.lang()).toUpper(), {}, this);
    m_language->setObjectName(QStringLiteral("homeLanguage"));
    m_language->setAccessibleName(localized(QStringLiteral("languages.appLanguage")));
    connect(m_language, &QAbstractButton::clicked, this, &HomeBar::showLanguageMenu);
    row->addWidget(m_language);

    vesk::ui::IconCapsuleStyle accountStyle;
    accountStyle.font = vesk::ui::systemFont(14, QFont::Bold);
    // The extra 8 leaves 4 above and below the avatar, the same as the inset passed with it to
    // setLeadingWidget().
    accountStyle.height = HomeBarStyle::avatarSize + 8;
    accountStyle.padX = 14;
    accountStyle.spacing = 10;
    m_account = new vesk::ui::IconCapsuleButton(QString(), QString(), accountStyle, this);
    m_account->setObjectName(QStringLiteral("homeProfileButton"));
    m_avatar = new vesk::ui::AvatarView(std::nullopt, HomeBarStyle::avatarSize);
    m_account->setLeadingWidget(m_avatar, 4);
    connect(m_account, &QAbstractButton::clicked, this, &HomeBar::profileRequested);
    row->addWidget(m_account);

    connect(&auth, &auth::AuthStore::userChanged, this, &HomeBar::refreshUser);
    refreshUser();
}

// Without a signed-in user the avatar gets no id, and displayName() receives the empty optional.
// The accessible name stays the word for the account, whoever is signed in.
void HomeBar::refreshUser()
{
    const std::optional<auth::AuthUser> &user = m_auth.user();
    m_avatar->setAvatarId(user ? user->profilePicture : std::nullopt);
    m_account->setButtonText(displayName(user));
    m_account->setAccessibleName(localized(QStringLiteral("nav.account")));
}

void HomeBar::showLanguageMenu()
{
    // With a menu still open, the button closes it instead of stacking a second one.
    if (m_menu) {
        m_menu->close();
        return;
    }
    m_menu = new LanguageMenu(m_settings, this);
    // A popup is a window of its own, so its position is in global coordinates. It is centred
    // under the button with a gap of 6: for a button 80 wide at x 500 and a menu 200 wide, the
    // left edge is 540 - 100 = 440. The menu's width is fixed in its constructor, so it can be
    // used before show().
    const QPoint below = m_language->mapToGlobal(QPoint(m_language->width() / 2, m_language->height() + 6));
    m_menu->move(below.x() - m_menu->width() / 2, below.y());
    m_menu->show();
    // The keyboard starts on the language in use: Down and Enter choose the other one.
    m_menu->row(m_settings.lang())->setFocus(Qt::PopupFocusReason);
}

void HomeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The bar's material: the page's background, slightly see-through.
    p.fillRect(rect(), vesk::ui::withAlpha(vesk::ui::Theme::background(), 0.92));
    // A height of 0.5 makes the line one physical pixel on a screen with a scale of 2.
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), vesk::ui::Theme::border());
}

} // namespace vesk::home::ui
