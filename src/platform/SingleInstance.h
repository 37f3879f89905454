#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLocalServer;
class QLocalSocket;

// One running VESK per desktop session. The first process owns the D-Bus name app.vesk.Vesk and
// serves the interface app.vesk.Vesk1 (Activate, AddWord, AddSelection) on /app/vesk/Vesk; a
// later launch calls it and exits. Without a session bus a local socket in the runtime folder
// plays the same part.
namespace vesk::platform {

// What a launch asks of the running instance.
struct InstanceCommand
{
    enum class Kind { Activate, AddWord, AddSelection };
    Kind kind = Kind::Activate;
    QString text; // AddWord only

    // One line of the local-socket protocol (JSON) and back; nothing for a malformed line.
    QByteArray toLine() const;
    static std::optional<InstanceCommand> fromLine(const QByteArray &line);
    bool operator==(const InstanceCommand &) const = default;
};

// The D-Bus face of the running instance: a small service object, never the main window.
class InstanceService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vesk.Vesk1")
public:
    explicit InstanceService(QObject *parent) : QObject(parent) {}

public Q_SLOTS:
    void Activate();
    void AddWord(const QString &text);
    void AddSelection();

Q_SIGNALS:
    void commandReceived(const vesk::platform::InstanceCommand &command);
};

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kServiceName = "app.vesk.Vesk";
    static constexpr auto kObjectPath = "/app/vesk/Vesk";
    static constexpr auto kInterface = "app.vesk.Vesk1";

    enum class Role { Primary, Secondary, Failed };
    enum class Transport { DBus, LocalSocket };

    // `name` is the bus name (and the local socket's base name); tests give their own.
    explicit SingleInstance(QString name = QString::fromLatin1(kServiceName), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the name; Primary when this process now serves it, Secondary when another does.
    Role claim();
    Transport transport() const { return m_transport; }

    // From a secondary launch: hands the command to the running instance and waits (briefly,
    // without an event loop) for it to be delivered. False when it could not be delivered.
    bool forward(const InstanceCommand &command);

Q_SIGNALS:
    void commandReceived(const vesk::platform::InstanceCommand &command);

private:
    Role claimLocal();
    QString socketName() const;
    void readLocal(QLocalSocket *socket);

    QString m_name;
    Transport m_transport = Transport::DBus;
    QLocalServer *m_server = nullptr;
    bool m_ownsBusName = false;
};

} // namespace vesk::platform

Q_DECLARE_METATYPE(vesk::platform::InstanceCommand)
