#pragma once

#include "ui/HoverButton.h"
#include "ui/Theme.h"

#include <QWidget>

#include <optional>

// One answer of a multiple-choice question: the text (16 px bold, wrapping, shown as plain
// text) on a rounded card, and after the answer a tint with a check or a cross. The option never
// disables itself; the game decides when answers are taken.
namespace vesk::ui {

class AnswerOption : public HoverButton
{
    Q_OBJECT
public:
    enum class State { Idle, Correct, Wrong };

    explicit AnswerOption(const QString &text, State state = State::Idle, QWidget *parent = nullptr);
    void setState(State state);
    State state() const { return m_state; }
    QString optionText() const { return m_text; }
    void setOptionText(const QString &text);

    // The state's tint: none while idle, Theme.success when correct, Theme.danger when wrong.
    static std::optional<ColorToken> tint(State state);
    // The symbol shown at the trailing edge, empty while idle.
    static QString symbol(State state);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRect textRect(int width) const;
    QString m_text;
    State m_state;
};

} // namespace vesk::ui
