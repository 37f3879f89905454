/*
 * Draws one recall exercise and passes the learner's input to a RecallStep, which holds the rules.
 * Typing, Enter and the action buttons call into the rules. Their changed signal leads back to
 * refresh(), which sets the banners, the tips, the field and the buttons again from the rules'
 * current state, so the view keeps little state of its own beyond the shake offset. Two coroutines
 * started by the constructor add the word card and the keyboard focus later. The small button and
 * field classes at the end paint themselves in the theme's colours.
 */
#include "training/ui/RecallStepView.h"

#include "core/i18n/Localization.h"
#include "ui/AnimationClock.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"
#include "ui/fox/FoxCoach.h"
#include "ui/fox/FoxReaction.h"
#include "wordcard/WordCardCache.h"
#include "wordcard/WordCardContent.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <optional>

namespace vesk::training::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

struct Style
{
    static constexpr int shakeDistance = 10;
    static constexpr int shakeLegMs = 60; // one leg of the shake; four legs, back and forth
    static constexpr int fieldHeight = 60;
    static constexpr int fieldRadius = 16;
    static constexpr int answerInset = 16; // the answer block's side margins, as the card's
    static constexpr int answerBottom = 12;
};

// Makes an empty centred line for a banner. It has no parent yet: the layout it is added to in the
// constructor gives it one, and refresh() fills in most of the texts.
QLabel *bannerLine(qreal size, QFont::Weight weight, ColorToken color)
{
    QLabel *l = vesk::ui::label(QString(), size, weight, color);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The tone and title of a tip banner are set once here. Later only its content lines and its
// visibility change, unlike m_banner, whose tone and title follow the state of the answer.
FeedbackBanner *tipBanner(Tint tone, const QString &titleKey)
{
    auto *banner = new FeedbackBanner;
    banner->setTone(tone);
    banner->setTitle(localized(titleKey));
    return banner;
}

} // namespace

RecallStepView::RecallStepView(const TrainingStep &step, StepServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_rules(new RecallStep(step.word, step.direction, *m_services.fox, this))
    , m_prompt(new PromptCard(m_rules->promptWord()))
    , m_banner(new FeedbackBanner)
    , m_bannerText(bannerLine(15, QFont::Bold, ColorToken::Success))
    , m_bannerNote(bannerLine(12, QFont::Normal, ColorToken::TextSecondary))
    , m_answerBlock(new QWidget)
    , m_field(new AnswerField)
    , m_letters(tipBanner(Tint::Warning, QStringLiteral("training.tipStructure")))
    , m_lettersPattern(bannerLine(18, QFont::Bold, ColorToken::Warning))
    , m_lettersCount(bannerLine(11, QFont::Normal, ColorToken::TextSecondary))
    , m_synonym(tipBanner(Tint::Accent, QStringLiteral("training.tipSimilarMeaning")))
    , m_synonymText(bannerLine(15, QFont::Bold, ColorToken::Accent))
    , m_context(tipBanner(Tint::Accent, QStringLiteral("training.tipContext")))
    , m_contextText(bannerLine(15, QFont::DemiBold, ColorToken::Accent))
    , m_tip(new RecallAction(QStringLiteral("lightbulb"), localized(QStringLiteral("training.actionTip"))))
    , m_reveal(new RecallAction(QStringLiteral("eye"), localized(QStringLiteral("training.actionReveal"))))
    , m_skip(new RecallAction(QStringLiteral("forward"), localized(QStringLiteral("training.actionSkip"))))
    , m_main(new vesk::ui::PrimaryButton(localized(QStringLiteral("training.actionCheck"))))
{
    setObjectName(QStringLiteral("recallStep"));
    // The direction chooses both the placeholder and the hint under the field. Answers that are
    // not in the native language get the hint for exact input.
    const bool toNative = m_rules->direction() == words::RecallDirection::ToNative;
    m_prompt->setLabel(m_rules->promptLabel());
    m_prompt->setSubtitle(m_rules->promptSubtitle());
    // The word is read when the button is pressed, not captured here.
    connect(m_prompt, &PromptCard::speak, this, [this] { speakWord(m_services, m_rules->word()); });

    m_banner->content()->addWidget(m_bannerText);
    m_banner->content()->addWidget(m_bannerNote);
    m_bannerText->setWordWrap(true);
    QFont patternFont = m_lettersPattern->font();
    patternFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_lettersPattern->setFont(patternFont);
    m_letters->content()->addWidget(m_lettersPattern);
    m_letters->content()->addWidget(m_lettersCount);
    m_synonym->content()->addWidget(m_synonymText);
    m_context->content()->addWidget(m_contextText);
    m_contextText->setWordWrap(true);
    m_contextText->setTextFormat(Qt::RichText); // only what markedRunsHtml() built: everything else is escaped

    m_field->setPlaceholderText(localized(toNative ? QStringLiteral("training.inputPlaceholder")
                                                   : QStringLiteral("training.inputPlaceholderEnglish")));
    // This block is not wrapped by withMargins() like its neighbours, because setShakeOffset()
    // rewrites the margins of this very layout. A wrapper's margins would add to them.
    auto *answerColumn = new QVBoxLayout(m_answerBlock);
    answerColumn->setContentsMargins(Style::answerInset, 0, Style::answerInset, Style::answerBottom);
    answerColumn->setSpacing(6);
    answerColumn->addWidget(m_field);
    QLabel *hint = vesk::ui::label(localized(toNative ? QStringLiteral("training.inputHint") : QStringLiteral("training.inputHintExact")),
                                   12, QFont::Normal, ColorToken::TextSecondary);
    hint->setContentsMargins(4, 0, 4, 0);
    answerColumn->addWidget(hint);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(0);
    // The banners go into a wrapper each, and refresh() shows or hides that wrapper through
    // parentWidget(), so the margin goes away with the banner. A banner added straight to the
    // column would have the whole content as its parent, and hiding it would hide everything.
    column->addWidget(withMargins(m_prompt, 16, 4, 16, 14));
    column->addWidget(withMargins(m_banner, 16, 0, 16, 12));
    column->addWidget(m_answerBlock);
    column->addWidget(withMargins(m_letters, 16, 0, 16, 12));
    column->addWidget(withMargins(m_synonym, 16, 0, 16, 12));
    column->addWidget(withMargins(m_context, 16, 0, 16, 12));
    if (m_services.fox) {
        column->addSpacing(16);
        column->addWidget(new vesk::ui::FoxCoach(170, *m_services.fox), 0, Qt::AlignHCenter);
    }
    column->addStretch(1);

    auto *bar = new QWidget;
    auto *actions = new QHBoxLayout(bar);
    actions->setContentsMargins(16, 8, 16, 8);
    actions->setSpacing(8);
    actions->addWidget(m_tip);
    actions->addWidget(m_reveal);
    actions->addWidget(m_skip);
    actions->addStretch(1);
    m_main->setMinimumWidth(140);
    m_main->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    actions->addWidget(m_main);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content takes all the spare height and scrolls. The action bar stays outside the scroll
    // area, so it remains in view below it.
    layout->addWidget(stepScrollArea(content, this), 1);
    layout->addWidget(bar);

    // Whether Check is enabled depends on the text, so each edit needs a refresh.
    connect(m_field, &QLineEdit::textChanged, this, &RecallStepView::refresh);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_rules->check(m_field->text()); });
    // A tip does not end the step, so the focus goes back to the field unless the field is closed.
    connect(m_tip, &QAbstractButton::clicked, this, [this] {
        m_rules->useTip();
        // The learner goes on typing the answer.
        if (m_field->isEnabled())
            m_field->setFocus(Qt::OtherFocusReason);
    });
    // Reveal and Skip both end the step through finish() and differ only in the outcome they pass.
    connect(m_reveal, &QAbstractButton::clicked, this, [this] { m_rules->finish(QStringLiteral("revealed")); });
    connect(m_skip, &QAbstractButton::clicked, this, [this] { m_rules->finish(QStringLiteral("skipped")); });
    // One button serves two roles. The rules are asked at the moment of the click, so the action
    // does not depend on the button's text.
    connect(m_main, &QAbstractButton::clicked, this, [this] {
        if (m_rules->isAnswered())
            Q_EMIT next();
        else
            m_rules->check(m_field->text());
    });
    connect(m_rules, &RecallStep::changed, this, &RecallStepView::refresh);
    connect(m_rules, &RecallStep::mistake, this, [this] {
        m_services.cue(false);
        shake();
    });
    // Only the outcome "correct" plays the success cue. The others are passed on to the owner
    // without one.
    connect(m_rules, &RecallStep::answered, this, [this](const RecallAnswer &answer) {
        if (answer.outcome == QLatin1String("correct"))
            m_services.cue(true);
        Q_EMIT answered(answer);
    });
    // The first refresh comes after all widgets and connections exist. It hides the banners that
    // have nothing to show and sets the enabled state of the buttons. The two coroutines after it
    // are started without being awaited and finish on their own.
    refresh();
    lookUpCard();
    focusLater();
}

// These conversions to QAbstractButton stand here because RecallAction is only forward declared
// where the header declares this class, so its base class is not known there.
QAbstractButton *RecallStepView::tipButton() const { return m_tip; }
QAbstractButton *RecallStepView::revealButton() const { return m_reveal; }
QAbstractButton *RecallStepView::skipButton() const { return m_skip; }
QAbstractButton *RecallStepView::mainButton() const { return m_main; }

// Only the rules are told. The field closes or opens again in refresh(), once the rules emit
// changed.
void RecallStepView::setPaused(bool paused)
{
    m_rules->setPaused(paused);
}

// Returns null when neither the field nor the main button is enabled, for example while paused
// with nothing to check, so the caller must expect null.
QWidget *RecallStepView::answerControl() const
{
    if (m_field->isEnabled())
        return m_field;
    return m_main->isEnabled() ? m_main : nullptr;
}

void RecallStepView::setGain(std::optional<qint64> gain)
{
    m_rules->setGain(gain);
}

void RecallStepView::setCard(const std::optional<wordcard::WordCardData> &card)
{
    m_rules->setCard(card);
}

// Without a card cache there is nothing to wait for. The view may be destroyed while the lookup
// runs, so after co_await the members are reached only through the QPointer, which is null by
// then. A lookup that finds no card changes nothing.
QCoro::Task<> RecallStepView::lookUpCard()
{
    if (!m_services.cards)
        co_return;
    QPointer<RecallStepView> self(this);
    auto card = co_await m_services.cards->lookupCard(m_rules->word().word);
    if (self && card)
        self->setCard(card);
}

// Waits focusAfter (150 ms) before taking the focus. In that time the view may be gone, the step
// answered or the field closed by a pause, so all three are checked again after the wait.
QCoro::Task<> RecallStepView::focusLater()
{
    QPointer<RecallStepView> self(this);
    co_await Clock::instance().sleep(focusAfter);
    if (self && !self->m_rules->isAnswered() && self->m_field->isEnabled())
        self->m_field->setFocus(Qt::OtherFocusReason);
}

// Moves the answer block by way of setShakeOffset(). The animation is made on the first mistake
// and reused. With the sizes in Style it lasts 4 * 60 = 240 ms and the offset runs 0, 10, 0, 10,
// 0. At 30 ms it is halfway through the first leg, so the offset is 5.
void RecallStepView::shake()
{
    if (vesk::ui::AnimationClock::instance().reduceMotion())
        return;
    if (!m_shake) {
        m_shake = new QVariantAnimation(this);
        m_shake->setDuration(4 * Style::shakeLegMs);
        m_shake->setKeyValueAt(0.0, 0);
        m_shake->setKeyValueAt(0.25, Style::shakeDistance);
        m_shake->setKeyValueAt(0.5, 0);
        m_shake->setKeyValueAt(0.75, Style::shakeDistance);
        m_shake->setKeyValueAt(1.0, 0);
        connect(m_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setShakeOffset(v.toInt()); });
    }
    // start() does nothing on an animation that is already running, so it is stopped first. A
    // second mistake during a shake then starts it from the beginning.
    m_shake->stop();
    m_shake->start();
}

// What is added on the left is taken off on the right, so the field moves without changing its
// width. With an offset of 10 the margins are 26 and 6, which add up to the same 32 as 16 and 16
// at rest.
void RecallStepView::setShakeOffset(int offset)
{
    m_shakeOffset = offset;
    // The shake moves the field within the layout's margins: the block's own would add to them.
    m_answerBlock->layout()->setContentsMargins(Style::answerInset + offset, 0, Style::answerInset - offset, Style::answerBottom);
}

// Derives everything shown from the rules, so it may be called at any time and any number of
// times. It runs on every textChanged of the field, so it must not change the field's text itself,
// or it would call itself again.
void RecallStepView::refresh()
{
    const RecallStep &r = *m_rules;
    const TipContent tips = r.tips();
    m_prompt->setDetails(tips.pos, tips.ipa);
    m_prompt->setSpeakable(r.canSpeak());

    const auto banner = r.banner();
    m_banner->parentWidget()->setVisible(banner.has_value());
    if (banner) {
        m_banner->setTone(banner->tone);
        m_banner->setTitle(banner->title);
        const ColorToken tone = tintColor(banner->tone, ColorToken::Accent);
        QPalette p = m_bannerText->palette();
        p.setColor(QPalette::WindowText, Theme::color(tone));
        m_bannerText->setPalette(p);
        // The same two labels serve the final answer and the "try again" message, so both branches
        // set the font and the visibility of the note. Otherwise the look of the earlier state
        // would remain.
        if (r.isAnswered()) {
            m_bannerText->setFont(vesk::ui::systemFont(15, QFont::Bold));
            m_bannerText->setText(r.answerText());
            const auto note = r.answerNote();
            m_bannerNote->setText(note.value_or(QString()));
            m_bannerNote->setVisible(note.has_value());
        } else {
            m_bannerText->setFont(vesk::ui::systemFont(14, QFont::DemiBold));
            m_bannerText->setText(localized(QStringLiteral("training.feedbackTryAgain")));
            m_bannerNote->setVisible(false);
        }
    }

    // Tips open in stages: the first use shows the synonym and the context, the second adds the
    // letters. A tip with no content keeps its banner hidden whatever the count, and these flags
    // also guard the optionals read below. After one tip on a word with a synonym but no context,
    // only the synonym banner appears.
    const bool lettersShown = r.tipsUsed() >= 2 && tips.firstLetter.has_value();
    m_letters->parentWidget()->setVisible(lettersShown);
    if (lettersShown) {
        m_lettersPattern->setText(RecallStep::letterPattern(*tips.firstLetter, tips.length));
        m_lettersCount->setText(localized(QStringLiteral("training.tipLettersCount"), {{QStringLiteral("count"), tips.length.value_or(0)}}));
    }
    const bool synonymShown = r.tipsUsed() >= 1 && tips.synonym.has_value();
    m_synonym->parentWidget()->setVisible(synonymShown);
    if (synonymShown)
        m_synonymText->setText(QStringLiteral("≈ ") + *tips.synonym);
    const bool contextShown = r.tipsUsed() >= 1 && tips.context.has_value();
    m_context->parentWidget()->setVisible(contextShown);
    if (contextShown)
        m_contextText->setText(wordcard::markedRunsHtml(*tips.context)); // the marked blank in bold

    // The cast relies on the constructor having put an AnswerField into m_field, which is declared
    // as a plain QLineEdit. The light fill appears only for an answered step or a wrong try;
    // otherwise just the outline carries the tint.
    static_cast<AnswerField *>(m_field)->setTint(r.fieldTint(), r.isAnswered() || r.wrongHint());
    if (r.isAnswered()) {
        m_main->setText(localized(QStringLiteral("training.actionNext")));
        m_main->setEnabled(true);
        // Next opens before the field and the actions close, and the focus on one of them moves
        // to it: a disabled widget drops the focus, and the keyboard would be left with nothing.
        if (m_field->hasFocus() || m_tip->hasFocus() || m_reveal->hasFocus() || m_skip->hasFocus())
            m_main->setFocus(Qt::OtherFocusReason);
    } else {
        m_main->setText(localized(QStringLiteral("training.actionCheck")));
        m_main->setEnabled(r.canCheck(m_field->text()));
    }
    // Closed once answered and also during a pause. This stays below the block above, which has to
    // see where the focus is before the field loses it.
    m_field->setEnabled(!r.isAnswered() && !r.isPaused());
    // Clears an offset left over after the shaking has ended. A running animation is left alone,
    // since its last key value brings the offset back to 0 anyway.
    if (!r.isShaking() && m_shakeOffset != 0 && !(m_shake && m_shake->state() == QAbstractAnimation::Running))
        setShakeOffset(0);
    m_tip->setEnabled(r.canTip());
    m_reveal->setEnabled(r.canGiveUp());
    m_skip->setEnabled(r.canGiveUp());
}

// ---- actions ----

RecallAction::RecallAction(const QString &icon, const QString &title, QWidget *parent)
    : HoverButton(parent)
    , m_icon(icon)
{
    // The title is stored as given and turned to upper case only for measuring and painting, so
    // text() still returns the original.
    setText(title);
}

// Shared by sizeHint() and paintEvent(), so that the width measured is the width drawn, letter
// spacing included.
QFont RecallAction::labelFont()
{
    QFont font = vesk::ui::systemFont(9.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QSize RecallAction::sizeHint() const
{
    constexpr int minWidth = 64;
    constexpr int padding = 4; // on each side of the label
    // Measures the upper-case text, as it is painted. A label 50 px wide needs 58 with padding and
    // gets the minimum of 64, while one of 90 px gets 98.
    const int label = QFontMetrics(labelFont()).horizontalAdvance(text().toUpper());
    return {std::max(minWidth, label + 2 * padding), 44};
}

// Nothing of the base class is painted here, so the disabled look has to come from the lower
// opacity. The icon takes the strip from 2 to 22 px and the title starts at 24. At a width of 64
// the icon runs from 22 to 42.
void RecallAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    const QColor color = Theme::textPrimary();
    vesk::ui::icons::paint(p, QRectF(width() / 2.0 - 10, 2, 20, 20), m_icon, color);
    p.setFont(labelFont());
    p.setPen(color);
    p.drawText(QRect(0, 24, width(), height() - 24), Qt::AlignHCenter | Qt::AlignTop, text().toUpper());
}

// ---- field ----

AnswerField::AnswerField(QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("answerField"));
    setFont(vesk::ui::systemFont(20, QFont::DemiBold));
    setFrame(false);
    setMinimumHeight(Style::fieldHeight);
    setTextMargins(16, 0, 16, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The stylesheet removes the line edit's own background and border. They would otherwise cover
    // the rounded shape that paintEvent() draws before the text.
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // Asks input methods not to suggest words or capitalise them, as a suggestion could give the
    // answer away.
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    vesk::ui::repaintOnThemeChange(this);
}

// refresh() calls this on every keystroke, so an unchanged tint returns early and causes no extra
// repaint.
void AnswerField::setTint(Tint tint, bool filled)
{
    if (tint == m_tint && filled == m_filled)
        return;
    m_tint = tint;
    m_filled = filled;
    update();
}

// Draws the rounded shape first, then lets QLineEdit draw the text and cursor over it. The inner
// block matters: it ends the painter before the base class opens its own on the same widget, as
// only one may be active at a time.
void AnswerField::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = Theme::color(tintColor(m_tint, ColorToken::Border));
        QPainterPath shape;
        // The inset is half the 1.5 px pen, so the outline is not cut off at the edges. At a width
        // of 300 the path runs from 0.75 to 299.25 and the stroke covers 0 to 300.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), Style::fieldRadius, Style::fieldRadius);
        p.fillPath(shape, Theme::background());
        if (m_filled)
            p.fillPath(shape, vesk::ui::withAlpha(tone, 0.1));
        p.setPen(QPen(tone, 1.5));
        p.drawPath(shape);
    }
    QLineEdit::paintEvent(event);
}

} // namespace vesk::training::ui
