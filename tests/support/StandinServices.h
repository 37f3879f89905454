#pragma once

// Test doubles of the shell's ports, for the shell's tests and the gallery. Each implements its
// port with the least behaviour the shell relies on, and records what it was asked so tests can
// check the order of calls.
#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "auth/PushLink.h"
#include "shell/ui/Adapters.h"
#include "shell/Ports.h"

#include <QStringList>

#include <optional>

namespace vesk::shell::standin {

// The words and books stores: only their reset, logged in `log`.
class RecordingStore : public ResettablePort
{
public:
    RecordingStore(QString name, QStringList *log) : m_name(std::move(name)), m_log(log) {}
    void reset() override
    {
        if (m_log)
            m_log->append(m_name + QStringLiteral(".reset"));
    }

private:
    QString m_name;
    QStringList *m_log;
};

// The push manager: the pending quiz word, and what the session tells it.
class PushManager : public PushPort, public vesk::auth::PushLink
{
    Q_OBJECT
public:
    using PushPort::PushPort;
    std::optional<QString> pendingWord() const override { return m_pending; }
    void setPendingWord(std::optional<QString> word) override;
    QCoro::Task<> setSignedIn(bool signedIn) override;
    QCoro::Task<> unregister() override { co_return; }
    QList<bool> signedInReports() const { return m_reports; }

private:
    std::optional<QString> m_pending;
    QList<bool> m_reports;
};

// Records the texts that reach it; texts that arrive before attachWords() wait for it.
class AddWordService : public AddWordPort
{
public:
    void attachWords() override;
    void addWord(const QString &text) override;
    QCoro::Task<> addSelectedWord() override;
    // The global hot key; counted until the adding-words area installs the real one.
    void registerGlobalHotKey() { ++m_hotKeyRegistrations; }
    int hotKeyRegistrations() const { return m_hotKeyRegistrations; }

    bool attached() const { return m_attached; }
    QStringList waiting() const { return m_waiting; }
    QStringList added() const { return m_added; }
    int selectionRequests() const { return m_selectionRequests; }

private:
    bool m_attached = false;
    QStringList m_waiting;
    QStringList m_added;
    int m_selectionRequests = 0;
    int m_hotKeyRegistrations = 0;
};

class Updater : public UpdaterPort
{
    Q_OBJECT
public:
    using UpdaterPort::UpdaterPort;
    bool canCheck() const override { return m_canCheck; }
    void checkForUpdates() override { ++m_checks; }
    void setCanCheck(bool on)
    {
        if (on == m_canCheck)
            return;
        m_canCheck = on;
        Q_EMIT canCheckChanged(on);
    }
    int checks() const { return m_checks; }

private:
    bool m_canCheck = true;
    int m_checks = 0;
};

// Titled placeholders for every screen of another area.
class Screens : public ScreenFactory
{
public:
    QWidget *create(Screen screen, const ScreenArgs &args, QWidget *parent) override;
};

// The Home tab's presenters with a placeholder screen for every entry the test did not give.
home::ui::HomePresenters withPlaceholders(home::ui::HomePresenters presenters);
// The word list's sheets with a placeholder for every entry the test did not give, named
// "editWordSheet", "addWordSheet" (with the searched text as its "initialQuery") and
// "trainingPreferencesSheet".
words::ui::Presenters withPlaceholders(words::ui::Presenters presenters);

// Every test double at once, for tests and the gallery; the session's store talks to `client`,
// the start tab is read from `defaults`.
struct StandinSet
{
    StandinSet(vesk::APIClient &client, const vesk::Defaults &defaults) : auth(client, drafts), defaults(defaults) {}

    QStringList resetLog;
    vesk::Drafts drafts;
    vesk::auth::AuthStore auth;
    shell::ui::AuthSession session{auth};
    RecordingStore words{QStringLiteral("words"), &resetLog};
    RecordingStore books{QStringLiteral("books"), &resetLog};
    PushManager push;
    AddWordService addWord;
    Updater updater;
    Screens screens;
    const vesk::Defaults &defaults;

    ShellServices services()
    {
        ShellServices s{&session, &words, &books, &push, &addWord, nullptr, &updater, &screens};
        s.defaults = &defaults;
        return s;
    }
};

} // namespace vesk::shell::standin
