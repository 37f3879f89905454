#pragma once

#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QLabel>

// The tiles, dots and term labels a comparison's result is drawn with.
namespace vesk::compare::ui {

// The emoji on a 48 px square tinted with the side's colour at 12 %.
class EmojiTile : public vesk::ui::ThemedWidget
{
public:
    EmojiTile(QString emoji, vesk::ui::ColorToken tint, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_emoji;
    vesk::ui::ColorToken m_tint;
};

// The accent dot before a meaning line.
class Dot : public vesk::ui::ThemedWidget
{
public:
    explicit Dot(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A term that takes at most two lines: its font shrinks down to 60 % before the second line is
// cut with an ellipsis. The whole term stays in the tool tip and is what a copy takes.
class TermLabel : public QLabel
{
public:
    TermLabel(QString text, QFont font, QWidget *parent = nullptr);
    qreal scale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static int linesAt(const QString &text, const QFont &font, int width, bool *fits);
    void fit();

    QString m_full;
    QFont m_base;
    qreal m_scale = 1.0;
    bool m_fitting = false;
};

} // namespace vesk::compare::ui
