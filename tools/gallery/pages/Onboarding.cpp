// Gallery pages of the onboarding's pieces: topic chips wrapping in the flow layout, choice
// rows and the progress dots.
#include "../Gallery.h"

#include "auth/ui/OnboardingView.h"
#include "ui/EmojiChip.h"
#include "ui/FlowLayout.h"

#include <QVBoxLayout>

using namespace vesk::auth;
using namespace vesk::auth::ui;

namespace vesk::gallery {
namespace {

// Puts three pieces of the onboarding on one page, without the flow around them. Three helpers
// each return a plain box holding one kind of piece in its different states, and the page sets
// each box under its own title on a canvas. The states are set by hand when the pieces are built.
QWidget *topicFlow()
{
    static const char *const topics[][2] = {
        {"✈️", "Travel"}, {"🔬", "Science"}, {"💻", "Technology"}, {"📚", "Books"}, {"🎬", "Movies"},
        {"🎵", "Music"}, {"⚽", "Sports"}, {"🍳", "Food & Cooking"}, {"💼", "Business"}, {"🩺", "Health"},
        {"🏛️", "History"}, {"🎨", "Art & Design"}};
    auto *box = new QWidget;
    // The fixed width is what makes the twelve chips wrap into several rows.
    box->setFixedWidth(560);
    auto *flow = new vesk::ui::FlowLayout(10, box);
    int i = 0;
    for (const auto &topic : topics) {
        auto *chip = new vesk::ui::EmojiChip(QString::fromUtf8(topic[0]), QString::fromUtf8(topic[1]), QString::number(i), box);
        // Picks indexes 0, 4 and 8, so Travel, Movies and Business are chosen. The section's title
        // states this rule, so change both together.
        chip->setSelected(i % 4 == 0);
        flow->addWidget(chip);
        ++i;
    }
    return box;
}

QWidget *choiceRows()
{
    auto *box = new QWidget;
    box->setFixedWidth(560);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *english = new ChoiceRow(QStringLiteral("English"), QStringLiteral("English"), QStringLiteral("en"), box);
    auto *russian = new ChoiceRow(QStringLiteral("Русский"), QStringLiteral("Russian"), QStringLiteral("ru"), box);
    // Only one row is selected, so the two looks stand next to each other.
    russian->setSelected(true);
    column->addWidget(english);
    column->addWidget(russian);
    return box;
}

QWidget *dots()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(12);
    // Steps count from 0, so four dots need 0 to 3 to show each position once.
    for (int step = 0; step < 4; ++step) {
        auto *d = new ProgressDots(4, box);
        d->setCurrent(step);
        column->addWidget(d);
    }
    return box;
}

void registerOnboardingPages(Registry &registry)
{
    registry.add({QStringLiteral("onboarding-pieces"), QSize(600, 660), [] {
                      auto *canvas = new Canvas;
                      canvas->section(QStringLiteral("Topic chips in a flow layout (every fourth chosen)"), topicFlow());
                      canvas->section(QStringLiteral("Choice rows"), choiceRows());
                      canvas->section(QStringLiteral("Progress dots, steps 0 to 3"), dots());
                      return canvas;
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerOnboardingPages)

} // namespace vesk::gallery
