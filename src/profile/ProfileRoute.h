#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// The pages the account sheet pushes, as other parts of the program name them.
namespace vesk::profile {

enum class ProfileRoute { Edit, Password, Language, Notifications, Notes, Help };
QString rawValue(ProfileRoute route); // "edit", "password", "language", "notifications", "notes", "help"
std::optional<ProfileRoute> profileRouteFromRaw(const QString &raw);

} // namespace vesk::profile

Q_DECLARE_METATYPE(vesk::profile::ProfileRoute)
