#include "platform/MediaModule.h"

namespace vesk::platform {

const MediaModule *loadMediaModule(const ModuleLoader &modules, QString *error)
{
    const auto entry = reinterpret_cast<MediaModuleEntry>(modules.resolve(kMediaModule, kMediaEntry, error));
    if (!entry)
        return nullptr;
    const MediaModule *module = entry();
    if (!module || module->version != MediaModule::kVersion) {
        if (error)
            *error = QStringLiteral("%1 belongs to another build of VESK").arg(modules.find(kMediaModule));
        return nullptr;
    }
    return module;
}

} // namespace vesk::platform
