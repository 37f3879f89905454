/*
 * Fetches the media module's function table, with ModuleLoader checking its version.
 */
#include "platform/MediaModule.h"

namespace vesk::platform {

const MediaModule *loadMediaModule(const ModuleLoader &modules, QString *error)
{
    return modules.table<MediaModule>(kMediaModule, kMediaEntry, error);
}

} // namespace vesk::platform
