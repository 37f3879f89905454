/*
 * Runs a round in which a word is spoken and the learner types it. render() picks one of three
 * pages: the gate, the result, or a fresh page from buildWord() for the current word. Input goes
 * from submit() to the rules, and their changed signal brings refresh() back to update the widgets
 * in place. A right or revealed answer goes through settle(), which after a pause advances the
 * rules and calls render() again. m_field and m_shownIndex decide whether refresh() may touch the
 * page, so they have to be set and cleared along with it.
 */
#include "games/ui/DictationGame.h"

#include "core/text/Text.h"
#include "games/Delay.h"
#include "games/ui/GameParts.h"
#include "platform/Speech.h"
#include "ui/Buttons.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/GameResultView.h"
#include "ui/Labels.h"
#include "ui/RoundIconButton.h"
#include "ui/ScoreBadge.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <optional>

namespace vesk::games::ui {

DictationGame::DictationGame(GameContext context, QWidget *parent)
    : GameView(context, DictationRules::wordCount, QStringLiteral("recall"), parent)
    , m_rules(new DictationRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("DictationGame"));
    connect(m_rules, &GameRules::changed, this, &DictationGame::refresh);
    // The engine finds out that nothing could be heard only after the word was given to it.
    if (platform::Speaker *speaker = this->context().speaker) {
        speaker->whenUnheard(this, [this] {
            // The report can arrive while the gate or the result is up; render() has then left
            // m_noSound null and there is no line to show.
            if (m_noSound)
                m_noSound->setVisible(true);
        });
    }
}

// Needs m_noSound from buildWord() to show its notice, so buildWord() calls it last. With no
// current word nothing is played, yet the notice is still updated, and it hides again when the
// speaker can speak.
void DictationGame::speak(float rate)
{
    const std::optional<GameWord> w = m_rules->current();
    platform::Speaker *speaker = context().speaker;
    if (w && speaker)
        speaker->speak(w->word, QStringLiteral("en"), rate);
    // A speaker that can't be heard would leave the buttons doing nothing: say why instead.
    if (m_noSound)
        m_noSound->setVisible(!speaker || !speaker->canSpeak());
}

void DictationGame::render()
{
    // These are cleared before a page is chosen, so that a late signal finds m_field null and
    // refresh() and submit() return instead of reaching for widgets of the page being replaced.
    m_field = nullptr;
    m_noSound = nullptr;
    m_shownIndex = -1;
    if (gateIfNeeded(vesk::ui::GameGate::minimumWords))
        return;
    if (m_rules->finished()) {
        const int s = m_rules->score();
        const int n = int(m_rules->model().words().size());
        setContent(new vesk::ui::GameResultView({endMood(s, n), QStringLiteral("Sharp ears!"),
                                           QStringLiteral("%1 / %2 on the first try").arg(s).arg(n), std::nullopt,
                                           QStringLiteral("Play again"),
                                           [this] {
                                               m_rules->restart(storeWords());
                                               render();
                                           }},
                                          *context().fox));
        return;
    }
    buildWord();
}

void DictationGame::buildWord()
{
    const int n = int(m_rules->model().words().size());
    GamePage page = makeGamePage(true);
    // The cast keeps the fraction: on the third of ten words the index is 2, so the header shows
    // position 3 and progress 0.2, where integer division would give 0.
    auto *header = new vesk::ui::GameHeader({.score = m_rules->score(),
                                       .progress = double(m_rules->index()) / n,
                                       .stripGap = GameStyle::spacing});
    header->setPosition(m_rules->index() + 1, n);
    m_score = header->score();
    page.column->addWidget(header);
    page.column->addWidget(captionLabel(QStringLiteral("TYPE WHAT YOU HEAR"), nullptr));

    auto *speakers = new QHBoxLayout;
    speakers->setSpacing(14);
    speakers->addStretch(1);
    auto *normal = new vesk::ui::RoundIconButton(QStringLiteral("speaker.wave.3.fill"), 88, 34);
    normal->setObjectName(QStringLiteral("speak"));
    normal->setAccessibleName(QStringLiteral("Play the word"));
    normal->setColors(vesk::ui::ColorToken::AccentSoft, vesk::ui::ColorToken::Accent);
    auto *slow = new vesk::ui::RoundIconButton(QStringLiteral("tortoise.fill"), 88, 34);
    slow->setObjectName(QStringLiteral("speakSlowly"));
    slow->setAccessibleName(QStringLiteral("Play the word slowly"));
    slow->setColors(vesk::ui::ColorToken::AccentSoft, vesk::ui::ColorToken::Accent);
    connect(normal, &QAbstractButton::clicked, this, [this] { speak(platform::Speaker::defaultRate); });
    connect(slow, &QAbstractButton::clicked, this, [this] { speak(platform::Speaker::defaultRate / 2); });
    speakers->addWidget(normal);
    speakers->addWidget(slow);
    speakers->addStretch(1);
    page.column->addLayout(speakers);
    m_noSound = vesk::ui::themedLabel(QStringLiteral("Sound isn\u2019t available on this computer, so the word can\u2019t be "
                                                     "played. Check the sound output."),
                                      14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, nullptr);
    m_noSound->setObjectName(QStringLiteral("noSoundLine"));
    m_noSound->setAlignment(Qt::AlignHCenter);
    m_noSound->setWordWrap(true);
    m_noSound->hide();
    page.column->addWidget(m_noSound);
    m_speak = normal;
    m_slow = slow;

    m_field = answerField(nullptr);
    // Return also gets here while Check is disabled, so submit() can be handed blank text and
    // leaves it to the rules to judge.
    connect(m_field, &QLineEdit::returnPressed, this, &DictationGame::submit);
    // Only the learner's own edits clear the wrong mark; the game's own changes leave it.
    connect(m_field, &QLineEdit::textEdited, m_rules, &DictationRules::edited);
    connect(m_field, &QLineEdit::textChanged, this, &DictationGame::refresh);
    page.column->addWidget(m_field);
    m_wrong = vesk::ui::themedLabel(QStringLiteral("Not quite \u2014 listen again"), 14, QFont::DemiBold,
                              vesk::ui::ColorToken::Danger, nullptr);
    m_wrong->setObjectName(QStringLiteral("wrongLine"));
    m_wrong->setAlignment(Qt::AlignHCenter);
    page.column->addWidget(m_wrong);
    auto *check = new vesk::ui::PrimaryButton(QStringLiteral("Check"));
    check->setObjectName(QStringLiteral("check"));
    connect(check, &QAbstractButton::clicked, this, &DictationGame::submit);
    page.column->addWidget(check);
    m_check = check;
    auto *reveal = new vesk::ui::LinkButton(QStringLiteral("Show answer"), vesk::ui::systemFont(14, QFont::DemiBold));
    reveal->setObjectName(QStringLiteral("showAnswer"));
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        // The word is copied before reveal() changes the state of the rules. A refused reveal()
        // leaves the field alone and starts no timer.
        const std::optional<GameWord> w = m_rules->current();
        if (w && m_rules->reveal()) {
            m_field->setText(w->word);
            settle();
        }
    });
    page.column->addWidget(reveal, 0, Qt::AlignHCenter);
    m_reveal = reveal;
    page.column->addStretch(1);
    // From here refresh() accepts the page; until now the index of -1 from render() has kept it
    // out.
    m_shownIndex = m_rules->index();
    setContent(page.page);
    // Tab goes from the field to the game's own controls, the speakers last: with Check disabled
    // and Show answer hidden on a fresh word, the next stop is a speaker, not Back (which Space
    // would press, leaving the game).
    QWidget::setTabOrder(m_field, check);
    QWidget::setTabOrder(check, reveal);
    QWidget::setTabOrder(reveal, normal);
    QWidget::setTabOrder(normal, slow);
    refresh();
    // Each word is spoken as it appears, with the field ready for typing.
    m_field->setFocus();
    speak(platform::Speaker::defaultRate);
}

void DictationGame::refresh()
{
    // Between advance() and the render() that follows it in settle(), the rules are at the next
    // word while the page still shows the last one. The index test keeps a change signalled in
    // that gap from unlocking the old field.
    if (!m_field || m_shownIndex != m_rules->index())
        return;
    const bool solved = m_rules->solved();
    // Solved is tested first, so it outranks a wrong mark that may still be set.
    setFieldTint(m_field, solved                ? vesk::ui::ColorToken::Success
                          : m_rules->wrongMark() ? vesk::ui::ColorToken::Danger
                                                 : vesk::ui::ColorToken::Border);
    m_field->setEnabled(!solved);
    m_wrong->setVisible(m_rules->wrongMark() && !solved);
    m_check->setText(solved ? QStringLiteral("Correct!") : QStringLiteral("Check"));
    m_check->setEnabled(!solved && !text::trimmedWhitespace(m_field->text()).isEmpty());
    m_reveal->setVisible(m_rules->canReveal());
    m_score->setScore(m_rules->score());
}

void DictationGame::submit()
{
    if (!m_field)
        return;
    switch (m_rules->check(m_field->text())) {
    case DictationRules::Check::Ignored: return;
    case DictationRules::Check::Wrong:
        // Clearing from code emits textChanged but not textEdited, so the wrong mark survives and
        // the wrong line stays up until the learner types.
        m_field->clear();
        refresh();
        return;
    case DictationRules::Check::Right: settle(); return;
    }
}

void DictationGame::settle()
{
    // The pause leaves the solved word on screen. advance() must run before render(), which builds
    // whatever page the new index calls for: the next word, or the result after the last.
    after(this, DictationRules::advanceDelay, [this] {
        m_rules->advance();
        render();
    });
}

} // namespace vesk::games::ui
