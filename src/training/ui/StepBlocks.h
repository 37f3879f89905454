#pragma once

#include "training/StepRules.h"
#include "ui/Buttons.h"
#include "ui/FittedLabel.h"
#include "ui/HoverButton.h"
#include "ui/Pill.h"
#include "ui/RoundIconButton.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vesk {
namespace platform {
class Speaker;
}
namespace wordcard {
class WordCardCache;
}
namespace ui {
class FittedLabel;
class FoxReaction;
class Pill;
class RoundIconButton;
} // namespace ui
} // namespace vesk

// What the step views of a training session share: the prompt card at the top of a step, the
// tinted feedback banner, the step's Next button and the speak action, and the services every
// step view is handed.
namespace vesk::training::ui {

// The colour a tint is drawn in; Tint::None gives `otherwise`.
vesk::ui::ColorToken tintColor(Tint tint, vesk::ui::ColorToken otherwise);

// What a step view is given by the session screen.
struct StepServices
{
    vesk::ui::FoxReaction *fox = nullptr;
    platform::Speaker *speaker = nullptr;      // null: silent
    wordcard::WordCardCache *cards = nullptr;  // null: no card look-ups
    std::function<void(bool success)> feedback; // the answer cue; empty: none
    QRandomGenerator *random = nullptr;        // null: the system's

    void cue(bool success) const
    {
        if (feedback)
            feedback(success);
    }
};

// Speaks the English word of a step at the training pace.
void speakWord(const StepServices &services, const words::Word &word);

// The word to work on, large, with a small label above it, an optional line and the part of
// speech and pronunciation under it, and a speak button at the trailing edge.
class PromptCard : public vesk::ui::ThemedWidget
{
    Q_OBJECT
public:
    struct Style
    {
        static constexpr int shortWord = 14; // characters up to which the word is drawn large
        static constexpr qreal largeSize = 52;
        static constexpr qreal smallSize = 30;
        static constexpr int radius = 24;
        static constexpr int padding = 20;
    };

    explicit PromptCard(const QString &word, QWidget *parent = nullptr);
    // None: the text of "training.translateThisWord"; empty: the sparkles alone.
    void setLabel(const std::optional<QString> &label);
    void setSubtitle(const std::optional<QString> &subtitle);
    void setDetails(const std::optional<QString> &pos, const std::optional<QString> &ipa);
    void setSpeakable(bool speakable);

    QString word() const;
    QString labelText() const;
    qreal wordPixelSize() const;
    QLabel *subtitleLabel() const { return m_subtitle; }
    vesk::ui::Pill *posPill() const { return m_pos; }
    QLabel *ipaLabel() const { return m_ipa; }
    // Hidden while the card has nothing to speak.
    QAbstractButton *speakButton() const;

Q_SIGNALS:
    void speak();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_wordText;
    QLabel *m_label;
    vesk::ui::FittedLabel *m_word;
    QLabel *m_subtitle;
    vesk::ui::Pill *m_pos;
    QLabel *m_ipa;
    vesk::ui::RoundIconButton *m_speak;
};

// A banner tinted with one colour: an upper-case title and whatever the caller puts under it.
class FeedbackBanner : public vesk::ui::ThemedWidget
{
    Q_OBJECT
public:
    explicit FeedbackBanner(QWidget *parent = nullptr);
    void setTone(Tint tone);
    void setTitle(const QString &title);
    Tint tone() const { return m_tone; }
    QString title() const;
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Tint m_tone = Tint::Success;
    QLabel *m_title;
    QVBoxLayout *m_content;
};

// A rounded cell of a step (a choice's option, a match cell): its text in the tint (success in
// its darker ink), over the tint at 10 % inside a tinted border; Theme.background and
// Theme.border without a tint.
class TintedCell : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    struct Style
    {
        int padX;
        int padY;
        int minHeight;
        qreal fontSize;
        Qt::Alignment alignment;
        bool marks; // a check or a cross at the trailing edge for a right or wrong tint
    };

    TintedCell(const QString &text, Style style, QWidget *parent = nullptr);
    // `faded`: the box drawn at 60 %, the text whole (a matched cell).
    void setState(Tint tint, bool faded = false);
    Tint tint() const { return m_tint; }
    qreal cellOpacity() const { return m_faded ? 0.6 : 1.0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int markWidth() const;

    Style m_style;
    Tint m_tint = Tint::None;
    bool m_faded = false;
};

// The step's "Next", as wide as the step.
class NextButton : public vesk::ui::PrimaryButton
{
    Q_OBJECT
public:
    explicit NextButton(QWidget *parent = nullptr);
};

// `widget` with outer margins.
QWidget *withMargins(QWidget *widget, int left, int top, int right, int bottom);
// A step's scrolling column (vertical only, indicators shown when it scrolls), owned by `owner`.
QScrollArea *stepScrollArea(QWidget *content, QWidget *owner);

} // namespace vesk::training::ui
