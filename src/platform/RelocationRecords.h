#pragma once

#include <QtGlobal>

namespace vesk::platform {

// Hands back the pages of the relocation tables that the dynamic loader read once, when it
// loaded the program and its libraries: it wrote the addresses they list into the data they
// point at, and never reads them again (a library loaded later brings tables of its own, read
// as it loads). The pages are the files' own and unchanged, so one read again would simply come
// back from the file. Only whole pages that hold nothing but such a table, in a segment the
// process never writes, are given back; the tables of calls bound on their first use stay.
// Returns the bytes given back (0 where the system has no such tables or pages).
qint64 releaseRelocationRecords();

} // namespace vesk::platform
