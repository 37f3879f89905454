#include "shell/ui/TrayMenu.h"

#include "core/i18n/Localization.h"
#include "platform/Autostart.h"
#include "shell/Ports.h"
#include "shell/Texts.h"

namespace vesk::shell::ui {

TrayMenu::TrayMenu(Actions actions, platform::Autostart *autostart, UpdaterPort *updater, QWidget *parent)
    : QMenu(parent)
    , m_actions(std::move(actions))
    , m_autostart(autostart)
{
    setObjectName(QStringLiteral("trayMenu"));
    // The hot key is shown in the title only: the item itself has no shortcut.
    m_addSelected = addAction(QString());
    setHotkeyShown(true);
    m_open = addAction(QStringLiteral("Open VESK"));
    addSeparator();
    m_launchAtLogin = addAction(QStringLiteral("Launch at Login"));
    m_launchAtLogin->setCheckable(true);
    m_launchAtLogin->setChecked(m_autostart && m_autostart->isEnabled());
    addSeparator();
    // The one item in the interface language; it follows a switch of the language.
    m_checkUpdates = addAction(localizedText("macHome.checkUpdates"));
    connect(&Localization::shared(), &Localization::languageChanged, m_checkUpdates,
            [this] { m_checkUpdates->setText(localizedText("macHome.checkUpdates")); });
    m_quit = addAction(QStringLiteral("Quit VESK"));

    connect(m_addSelected, &QAction::triggered, this, [this] {
        if (m_actions.addSelectedWord)
            m_actions.addSelectedWord();
    });
    connect(m_open, &QAction::triggered, this, [this] {
        if (m_actions.openWindow)
            m_actions.openWindow();
    });
    connect(m_quit, &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    connect(m_launchAtLogin, &QAction::triggered, this, &TrayMenu::toggleLaunchAtLogin);
    // The check mark follows the autostart folder each time the menu opens.
    connect(this, &QMenu::aboutToShow, this, [this] {
        m_launchAtLogin->setChecked(m_autostart && m_autostart->isEnabled());
    });

    if (updater) {
        m_checkUpdates->setEnabled(updater->canCheck());
        connect(updater, &UpdaterPort::canCheckChanged, m_checkUpdates, &QAction::setEnabled);
        connect(m_checkUpdates, &QAction::triggered, updater, [updater] { updater->checkForUpdates(); });
    } else {
        m_checkUpdates->setEnabled(false);
    }
}

void TrayMenu::setHotkeyShown(bool shown)
{
    m_addSelected->setText(shown ? QStringLiteral("Add Selected Word  Ctrl+Alt+Z") : QStringLiteral("Add Selected Word"));
}

void TrayMenu::toggleLaunchAtLogin(bool on)
{
    // A failure is not shown: the check mark follows what the file system says afterwards.
    if (m_autostart)
        m_autostart->setEnabled(on);
    m_launchAtLogin->setChecked(m_autostart && m_autostart->isEnabled());
}

} // namespace vesk::shell::ui
