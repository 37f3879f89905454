#include "platform/RelocationRecords.h"

#ifdef Q_OS_LINUX
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vesk::platform {

#ifdef Q_OS_LINUX
namespace {

struct Table
{
    ElfW(Addr) at = 0;
    ElfW(Xword) size = 0;
};

// The loader may have rebased the dynamic section's addresses in place; a table's address
// below the object's base is still relative to it.
ElfW(Addr) absolute(const dl_phdr_info &object, ElfW(Addr) address)
{
    return address < object.dlpi_addr ? object.dlpi_addr + address : address;
}

// Whether [from, to) lies inside one loaded segment the process cannot write.
bool inReadOnlySegment(const dl_phdr_info &object, ElfW(Addr) from, ElfW(Addr) to)
{
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = object.dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W))
            continue;
        const ElfW(Addr) start = object.dlpi_addr + segment.p_vaddr;
        if (from >= start && to <= start + segment.p_memsz)
            return true;
    }
    return false;
}

int releaseTablesOf(dl_phdr_info *object, size_t, void *released)
{
    const ElfW(Dyn) *dynamic = nullptr;
    for (int i = 0; i < object->dlpi_phnum; ++i)
        if (object->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
    if (!dynamic)
        return 0;
    Table rela, rel;
    ElfW(Addr) boundOnUse = 0; // the table of calls bound on their first use
    for (const ElfW(Dyn) *entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_RELA: rela.at = absolute(*object, entry->d_un.d_ptr); break;
        case DT_RELASZ: rela.size = entry->d_un.d_val; break;
        case DT_REL: rel.at = absolute(*object, entry->d_un.d_ptr); break;
        case DT_RELSZ: rel.size = entry->d_un.d_val; break;
        case DT_JMPREL: boundOnUse = absolute(*object, entry->d_un.d_ptr); break;
        default: break;
        }
    }
    static const ElfW(Addr) page = ElfW(Addr)(sysconf(_SC_PAGESIZE));
    for (const Table &table : {rela, rel}) {
        if (!table.at || !table.size)
            continue;
        ElfW(Addr) end = table.at + table.size;
        // Some linkers count that table in with the first one: it stays.
        if (boundOnUse > table.at && boundOnUse < end)
            end = boundOnUse;
        const ElfW(Addr) from = (table.at + page - 1) & ~(page - 1);
        const ElfW(Addr) to = end & ~(page - 1);
        if (to <= from || !inReadOnlySegment(*object, table.at, end))
            continue;
        if (madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED) == 0)
            *static_cast<qint64 *>(released) += qint64(to - from);
    }
    return 0;
}

} // namespace
#endif

qint64 releaseRelocationRecords()
{
    qint64 released = 0;
#ifdef Q_OS_LINUX
    dl_iterate_phdr(releaseTablesOf, &released);
#endif
    return released;
}

} // namespace vesk::platform
