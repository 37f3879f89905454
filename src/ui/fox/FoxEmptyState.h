#pragma once

#include "core/fox/FoxMood.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace vesk::ui {

class FoxMascot;

// An empty list's placeholder: a fox (waving hello when idle) over a title and an optional
// message, centred.
class FoxEmptyState : public QWidget
{
    Q_OBJECT
public:
    FoxEmptyState(FoxMood mood, const QString &title, std::optional<QString> message = std::nullopt,
                  QWidget *parent = nullptr);

    FoxMascot *mascot() const { return m_mascot; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; } // null without a message

private:
    void applyColours();

    FoxMascot *m_mascot;
    QLabel *m_title;
    QLabel *m_message = nullptr;
};

} // namespace vesk::ui
