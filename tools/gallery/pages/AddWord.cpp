// Gallery page of the add-word status panel: working, done and warning, each as the capsule
// that floats at the top of the screen, here laid on the page background.
#include "../Gallery.h"

#include "addword/ui/ServiceHUD.h"

#include <QVBoxLayout>

using namespace vesk::addword;
using namespace vesk::addword::ui;

namespace vesk::gallery {

namespace {

QWidget *panel(StatusKind kind, const QString &text, QWidget *parent)
{
    auto *p = new StatusPanel(true);
    p->setStatus(kind, text);
    p->setParent(parent); // a child here, not a window of its own
    return p;
}

void registerAddWordPages(Registry &registry)
{
    registry.add({QStringLiteral("addword-status"), QSize(720, 360), [] {
                      auto *canvas = new Canvas;
                      canvas->section(QStringLiteral("Working"), panel(StatusKind::Working, QStringLiteral("Adding “serendipity”…"), canvas));
                      canvas->section(QStringLiteral("Done"), panel(StatusKind::Done, QStringLiteral("“run” (base form of “ran”) is already in your words"), canvas));
                      canvas->section(QStringLiteral("Warning"), panel(StatusKind::Warning, QStringLiteral("Not English. Did you mean: apple, brave, candle?"), canvas));
                      return canvas;
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerAddWordPages)

} // namespace vesk::gallery
