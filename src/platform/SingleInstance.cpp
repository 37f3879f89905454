#include "platform/SingleInstance.h"

#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace vesk::platform {

namespace {
constexpr int kForwardTimeoutMs = 3000;
constexpr qint64 kMaxLine = 64 * 1024;
}

QByteArray InstanceCommand::toLine() const
{
    QJsonObject object;
    switch (kind) {
    case Kind::Activate: object.insert(QStringLiteral("command"), QStringLiteral("activate")); break;
    case Kind::AddWord:
        object.insert(QStringLiteral("command"), QStringLiteral("addWord"));
        object.insert(QStringLiteral("text"), text);
        break;
    case Kind::AddSelection: object.insert(QStringLiteral("command"), QStringLiteral("addSelection")); break;
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<InstanceCommand> InstanceCommand::fromLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QString command = object.value(QStringLiteral("command")).toString();
    if (command == QLatin1String("activate"))
        return InstanceCommand{Kind::Activate, {}};
    if (command == QLatin1String("addSelection"))
        return InstanceCommand{Kind::AddSelection, {}};
    if (command == QLatin1String("addWord") && object.value(QStringLiteral("text")).isString())
        return InstanceCommand{Kind::AddWord, object.value(QStringLiteral("text")).toString()};
    return std::nullopt;
}

void InstanceService::Activate()
{
    Q_EMIT commandReceived({InstanceCommand::Kind::Activate, {}});
}

void InstanceService::AddWord(const QString &text)
{
    Q_EMIT commandReceived({InstanceCommand::Kind::AddWord, text});
}

void InstanceService::AddSelection()
{
    Q_EMIT commandReceived({InstanceCommand::Kind::AddSelection, {}});
}

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
    qRegisterMetaType<InstanceCommand>();
}

SingleInstance::~SingleInstance()
{
    if (m_ownsBusName) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        bus.unregisterService(m_name);
    }
}

SingleInstance::Role SingleInstance::claim()
{
    if (!hasSessionBus())
        return claimLocal();

    m_transport = Transport::DBus;
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto *service = new InstanceService(this);
    connect(service, &InstanceService::commandReceived, this, &SingleInstance::commandReceived);
    // Register the object before taking the name, so a caller that sees the name finds it.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), service, QDBusConnection::ExportAllSlots))
        return Role::Failed;
    const auto reply = bus.interface()->registerService(m_name, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsBusName = true;
        return Role::Primary;
    }
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    delete service;
    return bus.interface()->isServiceRegistered(m_name).value() ? Role::Secondary : Role::Failed;
}

QString SingleInstance::socketName() const
{
    // Per user: QLocalServer puts a bare name in the temporary folder shared by all users.
    return m_name + QLatin1Char('-') + QString::number(::getuid());
}

SingleInstance::Role SingleInstance::claimLocal()
{
    m_transport = Transport::LocalSocket;
    {
        QLocalSocket probe;
        probe.connectToServer(socketName());
        if (probe.waitForConnected(500))
            return Role::Secondary;
    }
    // Nobody answers: whatever socket file is left belongs to a process that is gone.
    QLocalServer::removeServer(socketName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketName()))
        return Role::Failed;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLocal(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readLocal(socket);
        }
    });
    return Role::Primary;
}

void SingleInstance::readLocal(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxLine);
        if (const auto command = InstanceCommand::fromLine(line))
            Q_EMIT commandReceived(*command);
    }
    if (socket->bytesAvailable() > kMaxLine)
        socket->abort(); // a line without end: not one of ours
}

bool SingleInstance::forward(const InstanceCommand &command)
{
    if (m_transport == Transport::DBus) {
        QDBusMessage message;
        const QString path = QString::fromLatin1(kObjectPath);
        const QString iface = QString::fromLatin1(kInterface);
        switch (command.kind) {
        case InstanceCommand::Kind::Activate:
            message = QDBusMessage::createMethodCall(m_name, path, iface, QStringLiteral("Activate"));
            break;
        case InstanceCommand::Kind::AddWord:
            message = QDBusMessage::createMethodCall(m_name, path, iface, QStringLiteral("AddWord"));
            message << command.text;
            break;
        case InstanceCommand::Kind::AddSelection:
            message = QDBusMessage::createMethodCall(m_name, path, iface, QStringLiteral("AddSelection"));
            break;
        }
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, kForwardTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    QLocalSocket socket;
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(kForwardTimeoutMs))
        return false;
    socket.write(command.toLine());
    if (!socket.waitForBytesWritten(kForwardTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kForwardTimeoutMs);
    return true;
}

} // namespace vesk::platform
