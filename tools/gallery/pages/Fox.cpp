// Gallery pages of the fox: every mood at three sizes, the empty state and the coach.
#include "../Gallery.h"

#include "ui/fox/FoxCoach.h"
#include "ui/fox/FoxEmptyState.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"

#include <QHBoxLayout>

using namespace vesk::ui;

namespace vesk::gallery {

namespace {

// Adds two pages to the gallery, each built on a Canvas that stacks titled sections. The mood page
// loops over allFoxMoods, so a mood added to that list gets its section without a change here. The
// other page sets two empty states side by side and puts a coach, fed by its own reaction object,
// below them.
void registerFoxPages(Registry &registry)
{
    // The height is a fixed number and does not follow the length of allFoxMoods, so check it when
    // the list grows.
    registry.add({QStringLiteral("fox-moods"), QSize(620, 1960), [] {
                      auto *canvas = new Canvas();
                      for (FoxMood mood : allFoxMoods) {
                          canvas->section(foxMoodName(mood),
                                          row({new FoxMascot(mood, 56), new FoxMascot(mood, 120),
                                               new FoxMascot(mood, 200)},
                                              40));
                      }
                      return canvas;
                  }});
    registry.add({QStringLiteral("fox-empty-state"), QSize(760, 420), [] {
                      auto *canvas = new Canvas();
                      auto *states = new QWidget();
                      auto *layout = new QHBoxLayout(states);
                      layout->setContentsMargins(0, 0, 0, 0);
                      // This one has a title only and the next also a hint, so both forms can be
                      // compared.
                      layout->addWidget(new FoxEmptyState(FoxMood::Idle, QStringLiteral("No words yet")));
                      layout->addWidget(new FoxEmptyState(FoxMood::Searching, QStringLiteral("Nothing found"),
                                                          QStringLiteral("Try another spelling or a shorter word.")));
                      canvas->section(QStringLiteral("FoxEmptyState"), states);
                      // Made before the coach, which takes it by reference, and on the heap, so it
                      // is still there after this builder returns. Its callback does nothing.
                      auto *reaction = new FoxReaction([](FoxMood) {}, canvas);
                      canvas->section(QStringLiteral("FoxCoach (shared reaction)"), new FoxCoach(90, *reaction));
                      return canvas;
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerFoxPages)

} // namespace vesk::gallery
