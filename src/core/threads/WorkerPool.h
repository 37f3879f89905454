#pragma once

class QThreadPool;

namespace vesk {

// The threads the program hands its own work to (decoding answers and photos, indexing the word
// list, reading the fonts, laying out pages), apart from Qt's global pool: Qt's raster painting
// splits a large fill among the global pool's threads and waits for them on the GUI thread, so a
// long job there would hold the window's paint until the job ended.
QThreadPool &workerPool();

} // namespace vesk
