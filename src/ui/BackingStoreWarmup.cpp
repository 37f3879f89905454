#include "ui/BackingStoreWarmup.h"

#include "core/threads/WorkerPool.h"

#include <QBackingStore>
#include <QImage>
#include <QThreadPool>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdint>

namespace vesk::ui {

bool prepareBackingStore(QWidget *window)
{
    if (!window || !window->isWindow() || !window->testAttribute(Qt::WA_WState_Created) || window->isVisible())
        return false;
    QBackingStore *store = window->backingStore();
    if (!store)
        return false;
    if (store->size() != window->size())
        store->resize(window->size());
    const auto *image = dynamic_cast<const QImage *>(store->paintDevice());
    if (!image || image->isNull())
        return false;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = std::uintptr_t(image->constBits());
    const std::uintptr_t from = start & ~(page - 1);
    const std::uintptr_t to = (start + std::uintptr_t(image->sizeInBytes()) + page - 1) & ~(page - 1);
    // Populating never changes what the pages hold; on a kernel without it (before 5.14), or
    // once the store has gone and its range is unmapped, the call fails and the rest is left.
    // It goes a few pages a call: the whole image in one call would hold the process's memory
    // map for its whole time, and every allocation of the arriving answers would wait for it.
    // A window closed meanwhile stops it between two calls.
    auto open = std::make_shared<std::atomic<bool>>(true);
    QObject::connect(window, &QObject::destroyed, [open] { open->store(false); });
    workerPool().start([from, to, page, open] {
        const std::uintptr_t step = 16 * page;
        for (std::uintptr_t at = from; at < to && open->load(); at += step) {
            if (madvise(reinterpret_cast<void *>(at), std::min(step, to - at), MADV_POPULATE_WRITE) != 0)
                break;
        }
    });
    return true;
}

} // namespace vesk::ui
