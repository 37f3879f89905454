#pragma once

// STAND-INS for the stores and services of areas that are not built yet. Each implements the
// shell's port with the least behaviour the shell relies on, and records what it was asked so
// tests can check the order of calls. Replace each with an adapter over the real object when
// its area lands.
#include "shell/Ports.h"

#include <QJsonObject>
#include <QStringList>

namespace vesk::shell::standin {

// The session holder: restores a stored access token with GET /auth/me.
class AuthStore : public SessionPort
{
    Q_OBJECT
public:
    using SessionPort::SessionPort;

    bool isLoading() const override { return m_loading; }
    bool isSignedIn() const override { return m_user.has_value(); }
    bool needsOnboarding() const override;

    QCoro::Task<> restore() override;
    QCoro::Task<> installSessionExpiredHandler() override;

    // What sign-in and sign-out will do: set or clear the user.
    void setUser(std::optional<QJsonObject> user);
    std::optional<QJsonObject> user() const { return m_user; }

private:
    bool m_loading = true;
    std::optional<QJsonObject> m_user;
};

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

class PushManager : public PushPort
{
    Q_OBJECT
public:
    using PushPort::PushPort;
    std::optional<QString> pendingWord() const override { return m_pending; }
    void setPendingWord(std::optional<QString> word) override;
    QCoro::Task<> setSignedIn(bool signedIn) override;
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

    bool attached() const { return m_attached; }
    QStringList waiting() const { return m_waiting; }
    QStringList added() const { return m_added; }
    int selectionRequests() const { return m_selectionRequests; }

private:
    bool m_attached = false;
    QStringList m_waiting;
    QStringList m_added;
    int m_selectionRequests = 0;
};

// Holds GET /events open while a user is signed in, reopening it 3 s after it ends.
class LiveRefresh : public LiveRefreshPort
{
public:
    explicit LiveRefresh(SessionPort *session) : m_session(session) {}
    QCoro::Task<> run(std::stop_token stop) override;

private:
    SessionPort *m_session;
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

// Every stand-in at once, for tests and the screen renderer.
struct StandinSet
{
    QStringList resetLog;
    AuthStore auth;
    RecordingStore words{QStringLiteral("words"), &resetLog};
    RecordingStore books{QStringLiteral("books"), &resetLog};
    PushManager push;
    AddWordService addWord;
    LiveRefresh liveRefresh{&auth};
    Updater updater;
    Screens screens;

    ShellServices services()
    {
        return {&auth, &words, &books, &push, &addWord, &liveRefresh, &updater, &screens};
    }
};

} // namespace vesk::shell::standin
