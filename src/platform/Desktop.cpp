#include "platform/Desktop.h"

#include "core/text/Text.h"
#include "platform/X11Connection.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

#include <cstdlib>

namespace vesk::platform {

bool isX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool hasSessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

bool hasCompositor()
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return true;
    const xcb_atom_t manager = x11::atom(c, "_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    const bool running = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return running;
}

namespace {

// The platforms Qt tries, in order, as it chooses them before it loads one: each name lower-cased
// and without its options ("offscreen:size=…"). `named`: whether they were named (on the command
// line or in QT_QPA_PLATFORM) rather than chosen for the session.
QStringList platformsToTry(const std::optional<QString> &platformArgument, bool *named)
{
    QString names = platformArgument.value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    *named = platformArgument || !names.isEmpty();
    if (!*named)
        names = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ? QStringLiteral("wayland;xcb")
                                                                                    : QStringLiteral("xcb");
    QStringList platforms;
    for (const QString &entry : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!parts.isEmpty())
            platforms.append(parts.first().toLower());
    }
    return platforms;
}

// The names of the platform plugins Qt finds (lower-cased, sorted): in the plugin folder given
// (-platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH), and in "platforms" under each folder
// Qt takes plugins from (the program's own among them).
QStringList platformPlugins(const QString &pluginPathArgument)
{
    QStringList folders;
    const QString given = pluginPathArgument.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH")
                                                       : pluginPathArgument;
    if (!given.isEmpty())
        folders.append(given);
    QStringList libraryPaths = QCoreApplication::libraryPaths();
    libraryPaths.append(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    for (const QString &path : std::as_const(libraryPaths))
        folders.append(path + QStringLiteral("/platforms"));
    folders.removeDuplicates();
    QStringList names;
    for (const QString &folder : std::as_const(folders)) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable);
        for (const QFileInfo &file : files) {
            if (!QLibrary::isLibrary(file.fileName()))
                continue;
            // Read from the file's metadata, without loading it.
            const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
            if (!meta.value(QLatin1String("IID")).toString().startsWith(
                    QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")))
                continue;
            const QJsonArray keys = meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray();
            for (const QJsonValue &key : keys)
                names.append(key.toString().toLower());
        }
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

bool hasXServer(const QString &displayArgument, QString *problem)
{
    const QByteArray name = displayArgument.isEmpty() ? qgetenv("DISPLAY") : displayArgument.toLocal8Bit();
    if (name.isEmpty()) {
        *problem = QStringLiteral("DISPLAY is not set");
        return false;
    }
    // One connection, closed at once: Qt opens its own.
    xcb_connection_t *c = xcb_connect(name.constData(), nullptr);
    const bool connected = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    if (!connected)
        *problem = QStringLiteral("the X display \"%1\" does not answer").arg(text::shownArgument(QString::fromLocal8Bit(name)));
    return connected;
}

bool hasWaylandCompositor(QString *problem)
{
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!socket.startsWith(QLatin1Char('/')))
        socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + socket;
    if (QFileInfo::exists(socket))
        return true;
    *problem = QStringLiteral("no Wayland compositor at %1").arg(text::shownArgument(socket));
    return false;
}

} // namespace

bool hasDisplay(const std::optional<QString> &platformArgument, const QString &displayArgument,
                const QString &pluginPathArgument, QString *problem)
{
    bool named = false;
    const QStringList platforms = platformsToTry(platformArgument, &named);
    // A named platform must have its plugin (the session's own always has). When none is found
    // at all, Qt may know of places this does not: it is left to say.
    const QStringList plugins = named ? platformPlugins(pluginPathArgument) : QStringList();
    QStringList missing;
    bool unknown = false;
    for (const QString &platform : platforms) {
        if (!plugins.isEmpty() && !plugins.contains(platform)) {
            missing.append(QStringLiteral("there is no platform \"%1\"").arg(text::shownArgument(platform)));
            unknown = true;
            continue;
        }
        QString why;
        if (platform == QLatin1String("xcb") ? hasXServer(displayArgument, &why)
            : platform.startsWith(QLatin1String("wayland")) ? hasWaylandCompositor(&why)
                                                            : true)
            return true;
        missing.append(why);
    }
    if (platforms.isEmpty()) {
        missing.append(QStringLiteral("no platform is named"));
        unknown = true;
    }
    if (unknown && !plugins.isEmpty())
        missing.append(QStringLiteral("the platforms are %1").arg(plugins.join(QStringLiteral(", "))));
    *problem = missing.join(QStringLiteral("; "));
    return false;
}

} // namespace vesk::platform
