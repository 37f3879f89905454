#pragma once

#include "core/i18n/Localization.h"
#include "ui/ThemeColor.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace vesk {
class AppSettings;
namespace auth {
class AuthStore;
}
}
namespace vesk::ui {
class AvatarView;
class IconCapsuleButton;
}

// The strip across the top of the Home tab: the logo and name, the tutorials button, the
// interface-language button with its menu, and the account button (avatar and name).
namespace vesk::home::ui {

struct HomeBarStyle
{
    static constexpr int padX = 24;
    static constexpr int padY = 10;
    static constexpr int spacing = 12;
    static constexpr int logoSize = 32;
    static constexpr qreal nameSize = 19;
    static constexpr int avatarSize = 32;
    static constexpr int menuWidth = 190;
    static constexpr int menuRadius = 12;
    static constexpr int menuRowHeight = 34;
    static constexpr int menuPad = 6;
    static constexpr int menuSpacing = 2;
};

// The popup of the language button: one row per language, a check mark on the current one.
// A choice sets the language and closes the menu; so does a click outside (choosing nothing).
class LanguageMenu : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageMenu(AppSettings &settings, QWidget *parent = nullptr);
    QAbstractButton *row(AppLang lang) const;
    // Whether the row shows the check mark.
    bool isChecked(AppLang lang) const;

protected:
    void paintEvent(QPaintEvent *) override;
    // Up and Down move between the rows, round from the last to the first.
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppSettings &m_settings;
    QList<QAbstractButton *> m_rows;
};

class HomeBar : public QWidget
{
    Q_OBJECT
public:
    HomeBar(auth::AuthStore &auth, AppSettings &settings, QWidget *parent = nullptr);

    vesk::ui::IconCapsuleButton *tutorialsButton() const { return m_tutorials; }
    vesk::ui::IconCapsuleButton *languageButton() const { return m_language; }
    vesk::ui::IconCapsuleButton *accountButton() const { return m_account; }
    vesk::ui::AvatarView *avatar() const { return m_avatar; }
    // The language menu while it is open.
    LanguageMenu *languageMenu() const { return m_menu; }
    void showLanguageMenu();

Q_SIGNALS:
    void tutorialsRequested();
    void profileRequested();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refreshUser();

    auth::AuthStore &m_auth;
    AppSettings &m_settings;
    vesk::ui::IconCapsuleButton *m_tutorials;
    vesk::ui::IconCapsuleButton *m_language;
    vesk::ui::IconCapsuleButton *m_account;
    vesk::ui::AvatarView *m_avatar;
    QPointer<LanguageMenu> m_menu;
};

} // namespace vesk::home::ui
