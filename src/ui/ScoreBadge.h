#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QWidget>

// The score of a game as a capsule: a star and the number, 12 px bold, white on Theme.success.
namespace vesk::ui {

// An icon and a text on a capsule, 12 px left and right and 6 px above and below (the counters
// of the games' top rows).
class CountCapsule : public QWidget
{
    Q_OBJECT
public:
    QString text() const { return m_text; }
    QString iconName() const { return m_icon; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    CountCapsule(QString icon, QWidget *parent);
    void setText(const QString &text);
    virtual ThemeColor foreground() const = 0;
    virtual ThemeColor background() const = 0;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_text;
};

class ScoreBadge : public CountCapsule
{
    Q_OBJECT
public:
    explicit ScoreBadge(int score = 0, QWidget *parent = nullptr);
    void setScore(int score);
    int score() const { return m_score; }

protected:
    ThemeColor foreground() const override { return ColorToken::TextOnColor; }
    ThemeColor background() const override { return ColorToken::Success; }

private:
    int m_score = 0;
};

} // namespace vesk::ui
