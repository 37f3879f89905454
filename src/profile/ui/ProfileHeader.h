#pragma once

#include "ui/HoverButton.h"

#include <QLabel>
#include <QWidget>

class QAbstractButton;

namespace vesk::ui {
class AvatarView;
}

// What the profile's header is made of: the accent card, the avatar on its disc with the pencil,
// the chips under the name and the white "Edit profile" button.
namespace vesk::profile::ui {

// The accent card with a soft accent shadow below it and a faint circle cut by its corner.
class HeaderCard : public QWidget
{
public:
    static constexpr int radius = 22;
    static constexpr int shadowRoom = 12;
    explicit HeaderCard(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The avatar on a white disc with the pencil button over its bottom-trailing corner.
class AvatarBadge : public QWidget
{
public:
    static constexpr int avatarSize = 100;
    static constexpr int ring = 4;
    AvatarBadge(vesk::ui::AvatarView *avatar, QAbstractButton *pencil, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The round pencil over the avatar's disc.
class PencilButton : public vesk::ui::HoverButton
{
public:
    explicit PencilButton(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A header chip: bold white text on a faint white capsule with a fainter rim.
class HeaderChip : public QLabel
{
public:
    HeaderChip(const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Edit profile" with the pencil, accent on white.
class WhiteButton : public vesk::ui::HoverButton
{
public:
    WhiteButton(const QString &text, QWidget *parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vesk::profile::ui
