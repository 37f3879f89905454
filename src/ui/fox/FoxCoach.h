#pragma once

#include <QWidget>

namespace vesk::ui {

class FoxMascot;
class FoxReaction;

// A fox bound to the shared reaction: it shows the reaction's mood (blending into each new
// one) and takes no space while the reaction is hidden.
class FoxCoach : public QWidget
{
    Q_OBJECT
public:
    FoxCoach(int size, FoxReaction &reaction, QWidget *parent = nullptr);

    FoxMascot *mascot() const { return m_mascot; }

private:
    FoxMascot *m_mascot;
};

} // namespace vesk::ui
