#pragma once

#include "core/settings/Defaults.h"

#include <atomic>
#include <cerrno>

// Refuses what the file system refuses a user who is not root: reading the settings file (a
// file of mode 000), making files in its folder (a read-only folder). Tests run as root too,
// where the real file system allows both.
namespace vesk::test {

class RefusingDefaultsAccess : public DefaultsAccess
{
public:
    std::atomic<bool> refuseReading = false;
    std::atomic<bool> refuseWriting = false; // asked on the writer's thread

    int openToRead(const QByteArray &path, int flags) const override
    {
        if (refuseReading) {
            errno = EACCES;
            return -1;
        }
        return DefaultsAccess::openToRead(path, flags);
    }
    int mayWriteIn(const QByteArray &folder) const override
    {
        if (refuseWriting) {
            errno = EACCES;
            return -1;
        }
        return DefaultsAccess::mayWriteIn(folder);
    }
};

} // namespace vesk::test
