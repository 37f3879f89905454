#pragma once

class QWidget;

namespace vesk::ui {

// Makes the backing store of a window that has its native window but is not shown yet, at the
// window's size, and has a pool thread map in the pages of its image while the GUI thread goes
// on. The first paint of a big window otherwise takes a page fault for each page of a freshly
// made image (some 800 at 1100 × 760, a fifth of a start's first frame). The pages are only made
// present, never written, so painting at the same time is safe; a store replaced meanwhile (the
// window resized before it shows) only loses the head start. Does nothing on a platform whose
// backing store is not an image in memory, and returns whether the pages were handed on.
bool prepareBackingStore(QWidget *window);

} // namespace vesk::ui
