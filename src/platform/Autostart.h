#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Launch at login through an XDG autostart entry (~/.config/autostart/app.vesk.Vesk.desktop).
namespace vesk::platform {

class Autostart
{
public:
    // `directory` defaults to the user's autostart folder; `executable` to this program.
    explicit Autostart(QString directory = {}, QString executable = {});

    QString filePath() const;
    // True when our entry exists and is not hidden or disabled.
    bool isEnabled() const;
    // Writes (atomically) or removes the entry. False when that failed or the program's path
    // can't be written in an Exec line.
    bool setEnabled(bool on);

    // The program path as one argument of an Exec line: quoted by the Desktop Entry rules when
    // needed, then escaped as a desktop-file string. Nothing for a path with control characters.
    static std::optional<QString> execArgument(const QString &path);
    // The whole entry for `executable`.
    static std::optional<QByteArray> entryFor(const QString &executable);

private:
    QString m_directory;
    QString m_executable;
};

} // namespace vesk::platform
