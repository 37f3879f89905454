/*
 * Turns launch at login on and off through one desktop entry file. Turning on escapes the
 * program's path into an Exec argument, builds the entry text around it and replaces the file as a
 * whole. Nothing is cached: the file on disk is the setting, and each query reads it again.
 */
#include "platform/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace vesk::platform {

namespace {
const QString kFileName = QStringLiteral("app.vesk.Vesk.desktop");
}

Autostart::Autostart(QString directory, QString executable)
    : m_directory(std::move(directory))
    , m_executable(std::move(executable))
{
    if (m_directory.isEmpty())
        m_directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/autostart");
    // applicationFilePath needs the QCoreApplication, so without a given path this object is made
    // after it.
    if (m_executable.isEmpty())
        m_executable = QCoreApplication::applicationFilePath();
}

QString Autostart::filePath() const
{
    return m_directory + QLatin1Char('/') + kFileName;
}

std::optional<QString> Autostart::execArgument(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // A newline would end the Exec line and let the rest of the path be read as another key.
    for (const QChar c : path)
        if (c.category() == QChar::Other_Control)
            return std::nullopt;

    // Reserved characters force quoting; inside quotes ", `, $ and \ take a backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString arg;
    // For /opt/a$b the $ forces quotes and takes a backslash: "/opt/a\$b". The last replace must
    // follow this step, since it doubles that backslash too: "/opt/a\\$b".
    if (needsQuotes) {
        arg += QLatin1Char('"');
        for (const QChar c : path) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = path;
    }
    // A literal percent sign is written twice (field codes start with one).
    arg.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The value is a desktop-file string as well: each backslash is written twice.
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return arg;
}

std::optional<QByteArray> Autostart::entryFor(const QString &executable)
{
    const std::optional<QString> exec = execArgument(executable);
    if (!exec)
        return std::nullopt;
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=VESK\n");
    text += QStringLiteral("Comment=Keep and practise your English words\n");
    text += QStringLiteral("Exec=") + *exec + QLatin1Char('\n');
    text += QStringLiteral("Icon=app.vesk.Vesk\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool Autostart::isEnabled() const
{
    // A file that is missing or can't be opened counts as off; one with neither line below counts
    // as on.
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

bool Autostart::setEnabled(bool on)
{
    if (!on)
        return !QFile::exists(filePath()) || QFile::remove(filePath());
    // Built before the folder is made, so a refused path leaves nothing on disk.
    const std::optional<QByteArray> entry = entryFor(m_executable);
    if (!entry || !QDir().mkpath(m_directory))
        return false;
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write needs no check here: QSaveFile remembers it, and commit then returns false
    // and keeps the old file.
    file.write(*entry);
    return file.commit();
}

} // namespace vesk::platform
