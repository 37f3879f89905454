#include "ui/BackingStoreWarmup.h"

#include "core/threads/HeapWarmup.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <memory>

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
    // The pages are only asked of the kernel, never read or written here: a store replaced
    // meanwhile only ends the mapping, and a window closed meanwhile stops it.
    auto mapping = std::make_shared<AheadMapping>(image->constBits(), size_t(image->sizeInBytes()),
                                                  AheadMapping::Depth::KernelOnly);
    QObject::connect(window, &QObject::destroyed, [mapping] { mapping->close(); });
    return true;
}

} // namespace vesk::ui
