/*
 * Shows a sentence with its translation and buttons to copy, listen, ask and look up a word.
 * Showing the bar or giving it a new sentence calls startFetch(), whose coroutine looks in the
 * cache, waits, asks the back end and reports through settle(); showTranslationState() then
 * switches between placeholder, failure and text. m_fetchStop is set only while a fetch is running
 * and m_fetched only once one has settled, and together they decide whether showing the bar starts
 * a new one. Hiding the bar, changing the sentence or destroying the bar stops the fetch.
 */
#include "sentences/ui/SentencePeekBar.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "platform/Speech.h"
#include "sentences/ReaderAsk.h"
#include "sentences/SentenceCaches.h"
#include "ui/AnimationClock.h"
#include "ui/Capsule.h"
#include "ui/CopyButton.h"
#include "ui/Divider.h"
#include "ui/FittedLabel.h"
#include "ui/GlassButton.h"
#include "ui/Labels.h"
#include "ui/RoundIconButton.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

#include <cmath>
#include <functional>
#include <numbers>

namespace vesk::sentences::ui {
namespace {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

// Weighed against the stretch of 1 below it, this offers the translation about 100 of every 101
// spare pixels until it reaches its maximum height.
constexpr int kTranslationStretch = 100;

// The two pulsing placeholder lines shown while the translation loads.
class ShimmerLines : public QWidget
{
public:
    static constexpr qreal lineHeight = 12;
    static constexpr qreal spacing = 8;
    static constexpr qreal halfPeriod = 0.8; // seconds from dim to bright

    explicit ShimmerLines(QWidget *parent) : QWidget(parent)
    {
        setMinimumHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&vesk::ui::AnimationClock::instance(), &vesk::ui::AnimationClock::tick, this, [this] { update(); });
        vesk::ui::repaintOnThemeChange(this);
    }
    QSize sizeHint() const override { return {200, 40}; }

    // The lines' opacity at clock time `t`: 0.45 to 1 and back, easing in and out.
    static qreal opacityAt(double t)
    {
        // The phase climbs from 0 to 1 in the first 0.8 s and falls back in the next. At t = 0.4
        // and at t = 1.2 the eased value is 0.5, which gives an opacity of 0.45 + 0.275 = 0.725.
        const double phase = std::fmod(t, 2 * halfPeriod) / halfPeriod; // 0…2
        const double towardsBright = phase <= 1 ? phase : 2 - phase;
        const double eased = 0.5 - 0.5 * std::cos(std::numbers::pi * towardsBright);
        return 0.45 + 0.55 * eased;
    }

protected:
    // Subscribed only while visible, so hidden placeholder lines do not hold a subscription to the
    // animation clock.
    void showEvent(QShowEvent *) override { vesk::ui::AnimationClock::instance().subscribe(this); }
    void hideEvent(QHideEvent *) override { vesk::ui::AnimationClock::instance().unsubscribe(this); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(opacityAt(vesk::ui::AnimationClock::instance().time()));
        qreal y = 0;
        for (const qreal share : {1.0, 0.62}) {
            vesk::ui::fillCapsule(p, QRectF(0, y, width() * share, lineHeight), Theme::fill());
            y += lineHeight + spacing;
        }
    }
};

QFont serifItalic(qreal pixelSize)
{
    QFont font = vesk::ui::systemFont(pixelSize);
    // The families are tried in this order; the style hint guides the font match when none of them
    // is installed.
    font.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    font.setItalic(true);
    return font;
}

// The fetch of one bar: cache, else a short wait, a second look and the back end. Runs on
// after the bar is gone only to cache what the back end sends.
QCoro::Task<> fetchTranslation(QPointer<SentencePeekBar> bar, QString sentence, std::optional<QString> paragraph,
                               APIClient *client, SentenceCaches caches, std::stop_token stop,
                               std::function<void(SentencePeekBar *, SentenceChat::Translation, QString)> settle)
{
    // On a cache hit nothing suspends, so settle runs before the call in startFetch() returns.
    std::optional<QString> translation = caches.cachedTranslation(sentence);
    if (!translation) {
        co_await Clock::instance().sleep(SentencePeekBar::kFetchDelay, stop);
        // A bar that was hidden or given another sentence during the delay ends here, without a
        // request to the back end.
        if (stop.stop_requested())
            co_return;
        // Another fetch, or the sentence chat, may have stored this translation during the wait.
        translation = caches.cachedTranslation(sentence);
    }
    if (!translation) {
        try {
            // The stop token is not passed on, so a request that has begun runs to its end even if
            // the bar has moved on.
            translation = co_await translateSentence(sentence, paragraph, *client);
        } catch (...) {
            translation.reset();
        }
        // A blank translation is no translation: shown as failed, never cached.
        if (translation && text::isBlank(*translation))
            translation.reset();
        // Comes before the stop check below: a result the bar no longer wants is still worth
        // keeping for the next time.
        if (translation)
            caches.storeTranslation(*translation, sentence);
    }
    // Both tests are needed: the bar may be gone, or it may still exist but show another sentence,
    // which this result must not overwrite.
    if (stop.stop_requested() || !bar)
        co_return;
    settle(bar, translation ? SentenceChat::Translation::Ready : SentenceChat::Translation::Failed,
           translation.value_or(QString()));
}

} // namespace

SentencePeekBar::SentencePeekBar(PeekTarget target, APIClient &client, SentenceCaches caches, platform::Speaker &speaker,
                                 Translation initial, QWidget *parent)
    : QWidget(parent), m_target(std::move(target)), m_client(client), m_caches(caches), m_speaker(speaker), m_state(initial)
{
    // The constructor only builds the widgets and shows the initial state; the first fetch waits
    // for showEvent().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    // Header: caption, copy, close.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *caption = vesk::ui::label(localized(QStringLiteral("feed.translation")).toUpper(), 11, QFont::Bold,
                              ColorToken::TextSecondary, this);
    caption->setWordWrap(false);
    QFont captionFont = caption->font();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    caption->setFont(captionFont);
    header->addWidget(caption, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_copy = new vesk::ui::CopyButton(QString(), 28, this);
    header->addWidget(m_copy, 0, Qt::AlignVCenter);
    auto *close = new vesk::ui::RoundIconButton(QStringLiteral("xmark"), 28, 12, this);
    close->setColors(ColorToken::Fill, ColorToken::TextSecondary);
    close->setAccessibleName(localized(QStringLiteral("common.close")));
    close->setToolTip(close->accessibleName());
    connect(close, &QAbstractButton::clicked, this, &SentencePeekBar::closeRequested);
    m_close = close;
    header->addWidget(close, 0, Qt::AlignVCenter);
    auto *headerBox = new QWidget(this);
    headerBox->setLayout(header);
    // Default layout margins would squeeze the 28 px buttons inside a box that is itself fixed at
    // 28 px.
    header->setContentsMargins(0, 0, 0, 0);
    headerBox->setFixedHeight(28);
    column->addWidget(headerBox);

    m_sentence = new vesk::ui::FittedLabel(m_target.sentence.text, serifItalic(14), 1.0, this);
    m_sentence->setMaxLines(4);
    m_sentence->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    vesk::ui::followTheme(m_sentence, [label = m_sentence] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Theme::textSecondary());
        label->setPalette(p);
    });
    column->addWidget(m_sentence);
    column->addWidget(new vesk::ui::Divider(this));

    // The translation: placeholder lines, the failure, or the text (scrolling past 220 px).
    m_states = new QWidget(this);
    auto *states = new QVBoxLayout(m_states);
    states->setContentsMargins(0, 0, 0, 0);
    m_loading = new ShimmerLines(m_states);
    states->addWidget(m_loading);
    m_failed = vesk::ui::label(localized(QStringLiteral("books.translateFailed")), 19, QFont::Medium,
                         ColorToken::TextSecondary, m_states);
    states->addWidget(m_failed);
    m_scroll = new QScrollArea(m_states);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the label as wide as the viewport, so the text wraps there instead of running off to
    // the side, where no scroll bar is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_text = vesk::ui::label(QString(), 19, QFont::Medium, ColorToken::TextPrimary);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_text);
    states->addWidget(m_scroll);
    // The translation takes the room it needs before the space below it does.
    column->addWidget(m_states, kTranslationStretch);
    column->addStretch(1);

    // Actions: ask; below it the word and listen.
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    vesk::ui::GlassStyle askStyle;
    askStyle.spansWidth = true;
    askStyle.wraps = true; // a long question (in Russian) takes two lines in a narrow panel
    m_ask = new vesk::ui::GlassButton(QStringLiteral("sparkles"), localized(QStringLiteral("books.askAi")),
                                vesk::ui::GlassKind::Prominent, this, askStyle);
    connect(m_ask, &QAbstractButton::clicked, this, &SentencePeekBar::askRequested);
    actions->addWidget(m_ask);
    m_actionsRow = new QHBoxLayout;
    m_actionsRow->setSpacing(8);
    m_listen = new vesk::ui::GlassButton(QStringLiteral("speaker.wave.2.fill"), QString(), vesk::ui::GlassKind::Regular, this);
    m_listen->setAccessibleName(localized(QStringLiteral("books.listen")));
    m_listen->setToolTip(m_listen->accessibleName());
    // Reads m_target at the moment of the click, so setTarget() need not reconnect the button.
    connect(m_listen, &QAbstractButton::clicked, this,
            [this] { m_speaker.speak(m_target.sentence.text, QStringLiteral("en")); });
    m_actionsRow->addWidget(m_listen);
    m_actionsRow->addStretch(1);
    actions->addLayout(m_actionsRow);
    column->addLayout(actions);

    // These calls need the finished widgets: the word button goes into m_actionsRow, and the state
    // switch touches the placeholder, the failure label and the scroll area. The first state
    // appears without a fade.
    rebuildWordButton();
    updateCopyText();
    showTranslationState(false);
}

SentencePeekBar::~SentencePeekBar()
{
    // A fetch still in its delay then ends, and one already at the back end may only fill the
    // cache.
    stopFetch();
}

void SentencePeekBar::setTarget(PeekTarget target)
{
    // Both comparisons need the old target, so they come before the move below.
    const bool newSentence = target.sentence.text != m_target.sentence.text;
    const bool newWord = target.word != m_target.word;
    m_target = std::move(target);
    if (newWord)
        rebuildWordButton();
    // Runs even when the sentence is unchanged, because a new word alone changes what is copied.
    updateCopyText();
    // Only the sentence's text counts: a target that differs just in its paragraph or id keeps the
    // translation already shown or on its way.
    if (!newSentence)
        return;
    m_sentence->setFittedText(m_target.sentence.text);
    stopFetch();
    // A hidden bar stops here; with no fetch running and none settled, the next showEvent() starts
    // one for the new sentence.
    m_fetched = false;
    if (isVisible())
        startFetch();
}

QAbstractButton *SentencePeekBar::askButton() const
{
    return m_ask;
}

// Null while the target has no word, and another button after each change of word, so callers
// should ask again rather than keep the pointer.
QAbstractButton *SentencePeekBar::wordButton() const
{
    return m_word.data();
}

QAbstractButton *SentencePeekBar::listenButton() const
{
    return m_listen;
}

QAbstractButton *SentencePeekBar::closeButton() const
{
    return m_close;
}

void SentencePeekBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A fetch that survived minimising is not started twice, and a settled result is kept. A
    // failure counts as settled too, so merely showing the bar again does not repeat the request.
    if (!m_fetchStop && !m_fetched)
        startFetch();
}

void SentencePeekBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) // a minimised window keeps its fetch
        stopFetch();
}

void SentencePeekBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text differently, so the height limits have to be worked out again.
    fitTranslation();
}

void SentencePeekBar::startFetch()
{
    // Ends the previous fetch first, so that at most one can still report to this bar.
    stopFetch();
    m_fetchStop = std::make_unique<std::stop_source>();
    // Skipped when the placeholder is already showing, which avoids fading it in a second time.
    if (m_state != Translation::Loading) {
        m_state = Translation::Loading;
        m_translation.clear();
        showTranslationState(true);
    }
    // Nothing after this call may rely on m_fetchStop: with a cached translation, settle() has
    // already reset it.
    fetchTranslation(this, m_target.sentence.text, m_target.sentence.paragraph, &m_client, m_caches, m_fetchStop->get_token(),
                     [](SentencePeekBar *bar, Translation state, QString text) { bar->settle(state, text); });
}

void SentencePeekBar::stopFetch()
{
    if (!m_fetchStop)
        return;
    m_fetchStop->request_stop();
    // The coroutine's token shares ownership of the stop state, so it still sees the request after
    // the source is gone.
    m_fetchStop.reset();
}

void SentencePeekBar::settle(Translation state, const QString &text)
{
    // Releasing the source marks the fetch as over; left in place, it would look like one still
    // running to showEvent().
    m_fetchStop.reset();
    m_fetched = true;
    m_state = state;
    m_translation = text;
    showTranslationState(true);
    // Emitted last, when the state and text are already in place for whoever listens; a failure
    // emits nothing.
    if (state == Translation::Ready)
        Q_EMIT translated();
}

void SentencePeekBar::showTranslationState(bool animated)
{
    // Exactly one of the three widgets is visible, chosen by m_state.
    m_loading->setVisible(m_state == Translation::Loading);
    m_failed->setVisible(m_state == Translation::Failed);
    m_scroll->setVisible(m_state == Translation::Ready);
    // Set before fitTranslation(), which measures the height of this text.
    m_text->setText(m_translation);
    fitTranslation();
    if (!animated || vesk::ui::AnimationClock::instance().reduceMotion())
        return;
    auto *effect = new QGraphicsOpacityEffect(m_states);
    effect->setOpacity(0);
    // Replaces and deletes an effect left from an earlier fade; its animation is a child of that
    // effect and goes with it, so quick state changes do not run two fades at once.
    m_states->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(250);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, m_states, [states = m_states, effect] {
        if (states->graphicsEffect() == effect)
            states->setGraphicsEffect(nullptr); // sharp text again once the fade is over
    });
    fade->start();
}

void SentencePeekBar::fitTranslation()
{
    if (m_state != Translation::Ready)
        return;
    const int width = std::max(1, m_states->width());
    // heightForWidth() returns -1 for a label that has no height for width, hence the lower bound
    // of 0.
    const int full = std::max(m_text->heightForWidth(width), 0);
    // Whole up to kMaxTranslationHeight; a short panel gives it less, down to two lines, and
    // what does not fit scrolls.
    const int most = std::min(full, kMaxTranslationHeight);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With a line spacing of 25 and a full height of 300, the area may shrink to 50 and grow to
    // the cap. A single line of height 25 gets 25 for both, so no empty second line is reserved.
    m_scroll->setMinimumHeight(std::min(most, 2 * m_text->fontMetrics().lineSpacing()));
    m_scroll->setMaximumHeight(most);
}

void SentencePeekBar::rebuildWordButton()
{
    if (m_word) {
        m_actionsRow->removeWidget(m_word);
        // Deleted later rather than at once, since a new target may be set from within this
        // button's own click signal. Clearing m_word makes sure nothing uses it until then.
        m_word->deleteLater();
        m_word = nullptr;
    }
    if (!m_target.word)
        return;
    m_word = new vesk::ui::GlassButton(QStringLiteral("character.book.closed"), *m_target.word, vesk::ui::GlassKind::Regular, this);
    connect(m_word, &QAbstractButton::clicked, this, &SentencePeekBar::wordRequested);
    // Index 0 puts the word before the listen button and the stretch.
    m_actionsRow->insertWidget(0, m_word);
    // Not faded while the bar is hidden, which includes the call from the constructor.
    if (!vesk::ui::AnimationClock::instance().reduceMotion() && isVisible()) {
        auto *effect = new QGraphicsOpacityEffect(m_word);
        m_word->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(380);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // With the button as context, the connection ends when the button is destroyed, so the
        // captured plain pointer cannot be used after that.
        connect(fade, &QPropertyAnimation::finished, m_word, [word = m_word.data()] { word->setGraphicsEffect(nullptr); });
        fade->start();
    }
}

void SentencePeekBar::updateCopyText()
{
    // The word takes precedence: for the word "ran" in "He ran.", the copy button gives "ran";
    // without a word it gives the sentence.
    m_copy->setCopyText(m_target.word.value_or(m_target.sentence.text));
}

} // namespace vesk::sentences::ui
