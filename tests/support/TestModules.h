#pragma once

#include "platform/ModuleLoader.h"

// The modules of this build tree (built beside the program), for tests, benchmarks and tools,
// which run from folders of their own.
namespace vesk::test {

inline platform::ModuleLoader builtModules()
{
    return platform::ModuleLoader({QStringLiteral(VESK_MODULE_BUILD_DIR)});
}

} // namespace vesk::test
