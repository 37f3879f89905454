#include "ui/fox/FoxCoach.h"

#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"

#include <QHBoxLayout>

namespace vesk::ui {

FoxCoach::FoxCoach(int size, FoxReaction &reaction, QWidget *parent)
    : QWidget(parent), m_mascot(new FoxMascot(reaction.mood(), size, false, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addStretch(1);
    layout->addWidget(m_mascot);
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Shown with the screen it is put in: made without a parent (as the screens make it), a show
    // here would open a window of its own until the layout takes it.
    if (reaction.isHidden())
        hide();

    connect(&reaction, &FoxReaction::moodChanged, m_mascot, &FoxMascot::setMood);
    connect(&reaction, &FoxReaction::hiddenChanged, this, [this](bool hidden) { setVisible(!hidden); });
}

} // namespace vesk::ui
