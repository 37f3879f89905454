/*
 * Maps each profile route to its fixed text name and back.
 */
#include "profile/ProfileRoute.h"

namespace vesk::profile {

QString rawValue(ProfileRoute route)
{
    switch (route) {
    case ProfileRoute::Edit: return QStringLiteral("edit");
    case ProfileRoute::Password: return QStringLiteral("password");
    case ProfileRoute::Language: return QStringLiteral("language");
    case ProfileRoute::Notifications: return QStringLiteral("notifications");
    case ProfileRoute::Notes: return QStringLiteral("notes");
    case ProfileRoute::Help: return QStringLiteral("help");
    }
    return {};
}

std::optional<ProfileRoute> profileRouteFromRaw(const QString &raw)
{
    // Searching through rawValue keeps both directions in step; a new route must join this list or
    // its name reads back as none. The comparison is case-sensitive.
    for (ProfileRoute r : {ProfileRoute::Edit, ProfileRoute::Password, ProfileRoute::Language,
                           ProfileRoute::Notifications, ProfileRoute::Notes, ProfileRoute::Help})
        if (rawValue(r) == raw)
            return r;
    return std::nullopt;
}

} // namespace vesk::profile
