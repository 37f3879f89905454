/*
 * Runs the word screen: it shows the chat that WordChatSession holds about one term beside the
 * learner's saved copy of the word, and takes questions. The session's chat and failure flag give
 * one of three states, and rebuildBody replaces the body when the state changes. The open body is
 * split into hosts for the card, the saved sections, the messages and the deeper prompts, each
 * refilled on its own. Store changes enter through onWordsChanged, which updates pieces in place
 * where it can. Pointers into the body are reset when it is cleared, and the methods using them
 * return early on null.
 */
#include "wordcard/ui/WordLabView.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "ui/CapsuleChip.h"
#include "ui/Divider.h"
#include "ui/FlowLayout.h"
#include "ui/GrowingTextField.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/RoundIconButton.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/fox/FoxEmptyState.h"
#include "ui/fox/FoxMascot.h"
#include "wordcard/AddToWords.h"
#include "wordcard/InlineMarkdown.h"
#include "wordcard/SavedWord.h"
#include "wordcard/ui/ScrollIntoView.h"
#include "wordcard/ui/SelectableText.h"
#include "wordcard/ui/WordHelpSheet.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::wordcard::ui {

using vesk::ui::RoundIconButton;
using vesk::ui::Panel;
using vesk::ui::GrowingTextField;
using vesk::ui::CapsuleChip;
using vesk::ui::Divider;
using vesk::ui::followTheme;
using vesk::ui::fillBackground;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

// Empties a layout and keeps the layout itself. Widgets go through deleteLater because a rebuild
// may be set off by a signal from a widget inside, which must outlive its own handler.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // takeAt hands the item over to the caller. For a nested layout the item is that layout,
        // emptied just before.
        delete item;
    }
}

// Returns the widget and passes its layout out through the pointer; callers that keep only the
// widget get at the layout later with layout().
QWidget *column(QWidget *parent, int spacing, QVBoxLayout **layout)
{
    auto *w = new QWidget(parent);
    *layout = new QVBoxLayout(w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return w;
}

// An icon and a text in a row.
QWidget *iconLine(const QString &iconName, const QString &text, qreal px, QFont::Weight weight, ColorToken color)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto *glyph = new QLabel;
    // The colour is baked into the pixmap, so another theme needs a new one.
    followTheme(glyph, [glyph, iconName, px, color] {
        // The icon is one larger than the text, cut to a whole number: text sizes 13 and 13.5 both
        // give 14.
        glyph->setPixmap(vesk::ui::icons::pixmap(iconName, Theme::color(color), int(px + 1), glyph->devicePixelRatioF()));
    });
    h->addWidget(glyph, 0, Qt::AlignTop);
    h->addWidget(label(text, px, weight, color), 1);
    return row;
}

} // namespace

// The session is made from m_term and m_deps, not from the parameters, which have been moved from
// by then.
WordLabView::WordLabView(QString term, std::optional<QString> note, std::optional<QString> typedForm,
                         WordLabDeps deps, QWidget *parent)
    : QWidget(parent)
    , m_term(std::move(term))
    , m_note(std::move(note))
    , m_typedForm(std::move(typedForm))
    , m_deps(std::move(deps))
    , m_session(new WordChatSession(m_term, m_deps.toast, m_deps.client, this))
{
    setObjectName(QStringLiteral("WordLabView"));
    // The card and the saved word's sections, bound to this screen's store, toast and client.
    m_deps.parts = wordCardParts({m_deps.words, m_deps.toast, m_deps.speaker, m_deps.client, m_deps.presentSheet, {}, m_deps.drafts});
    fillBackground(this, ColorToken::Background);
    // The saved copy is looked up before the first body is built, so that body can use it and
    // onWordsChanged has something to compare with.
    if (m_deps.words) {
        m_savedWord = savedWordFor(m_deps.words->words(), m_term);
        m_savedTranslation = savedTranslationFor(m_deps.words->words(), m_term);
        connect(m_deps.words, &words::WordsStore::wordsChanged, this, &WordLabView::onWordsChanged);
    }
    // Comes before the connections and rebuildBody, since those handlers use the bar buttons, the
    // body layout and the question bar.
    buildChrome();
    connect(m_session, &WordChatSession::stateChanged, this, &WordLabView::rebuildBody);
    connect(m_session, &WordChatSession::messagesChanged, this, &WordLabView::showMessages);
    connect(m_session, &WordChatSession::loadingStepChanged, this, &WordLabView::updateWaiting);
    // The sending row exists only in the open state, hence the test; the chips and the question
    // bar depend on sending as well.
    connect(m_session, &WordChatSession::sendingChanged, this, [this] {
        if (m_sendingRow)
            m_sendingRow->setVisible(m_session->isSending());
        updateChipsEnabled();
        updateComposer();
    });
    // Draws the state before anything is asked of the session, which is opened in appeared.
    rebuildBody();
}

WordLabView::~WordLabView()
{
    // The screen's sheets go with it.
    for (QWidget *sheet : {m_helpSheet.data(), m_compareSheet.data()})
        if (sheet && !vesk::ui::dismiss(sheet))
            sheet->deleteLater();
}

// The menu title belongs to the SelectableText class, not to one widget, and is looked up anew at
// each appearance. Opening again while a chat is there leads to the branch of rebuildBody that
// keeps the rows.
void WordLabView::appeared()
{
    SelectableText::setAddItemTitle(localized(QStringLiteral("wordTooltip.addToWords")));
    m_session->open();
}

// A chat outweighs a failure: if opening again fails while the chat is still held, the
// conversation stays on screen.
WordLabView::State WordLabView::state() const
{
    if (m_session->chat())
        return State::Open;
    return m_session->hasFailed() ? State::Failed : State::Waiting;
}

// Asks the store at each call, while m_savedWord is the copy the screen last took over.
std::optional<words::Word> WordLabView::savedWord() const
{
    return m_deps.words ? savedWordFor(m_deps.words->words(), m_term) : std::nullopt;
}

std::optional<QString> WordLabView::savedTranslation(const QString &text) const
{
    return m_deps.words ? savedTranslationFor(m_deps.words->words(), text) : std::nullopt;
}

QWidget *WordLabView::contentWidget() const
{
    return m_scroll->widget();
}

// Makes what lasts as long as the screen: the title bar, the scroll area and the question bar.
// After this only the contents of m_body are replaced.
void WordLabView::buildChrome()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title bar: the term centred, the help and compare buttons at the trailing end.
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 10, 16, 6);
    barRow->setSpacing(8);
    auto *balance = new QWidget(bar);
    // As wide as the trailing end: two buttons of 30, the 8 between them and the 12 after them
    // make 80, which keeps the title near the middle.
    balance->setFixedWidth(30 * 2 + 8 + 12);
    barRow->addWidget(balance);
    m_title = label(m_term, 15, QFont::DemiBold, ColorToken::TextPrimary, bar);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(false);
    barRow->addWidget(m_title, 1);
    auto *help = new RoundIconButton(QStringLiteral("questionmark"), 30, 13, bar);
    help->setColors(ColorToken::Fill, ColorToken::TextSecondary);
    help->setAccessibleName(localized(QStringLiteral("wordChat.helpTitle")));
    help->setToolTip(help->accessibleName());
    connect(help, &QAbstractButton::clicked, this, &WordLabView::showHelp);
    m_help = help;
    auto *compare = new RoundIconButton(QStringLiteral("arrow.left.arrow.right"), 30, 13, bar);
    compare->setColors(ColorToken::Fill, ColorToken::TextSecondary);
    compare->setAccessibleName(localized(QStringLiteral("compare.title")));
    compare->setToolTip(compare->accessibleName());
    connect(compare, &QAbstractButton::clicked, this, &WordLabView::showCompare);
    m_compare = compare;
    // Hidden buttons keep their room so the title stays centred.
    for (QAbstractButton *button : {m_help, m_compare}) {
        // sizePolicy returns a copy, so the changed policy has to be set back on the button.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        barRow->addWidget(button);
    }
    barRow->addSpacing(12);
    outer->addWidget(bar);

    // The scrolling column.
    m_scroll = new QScrollArea(this);
    // Tab goes to the controls inside, never to the scrolling frame itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *columnLayout = new QVBoxLayout(content);
    columnLayout->setContentsMargins(20, 4, 20, 16);
    columnLayout->setSpacing(12);
    // Stands above m_body, so it survives each clearing of the body.
    if (m_note)
        columnLayout->addWidget(iconLine(QStringLiteral("info.circle"), *m_note, 13, QFont::Medium, ColorToken::TextSecondary));
    m_body = column(content, 12, &m_bodyLayout);
    columnLayout->addWidget(m_body);
    auto *bottom = new QWidget(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->setFixedHeight(1);
    columnLayout->addWidget(bottom);
    // Takes up the spare height, so short content stays at the top.
    columnLayout->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    // The question bar.
    m_composer = new QWidget(this);
    m_composer->setObjectName(QStringLiteral("composer"));
    fillBackground(m_composer, ColorToken::Surface);
    auto *composerRow = new QHBoxLayout(m_composer);
    composerRow->setContentsMargins(16, 8, 16, 8);
    composerRow->setSpacing(8);
    auto *fieldBox = new Panel(ColorToken::Fill, 20, m_composer);
    auto *fieldLayout = new QHBoxLayout(fieldBox);
    fieldLayout->setContentsMargins(14, 10, 14, 10);
    m_input = new GrowingTextField(5, fieldBox);
    fieldLayout->addWidget(m_input);
    composerRow->addWidget(fieldBox, 1, Qt::AlignBottom);
    auto *send = new RoundIconButton(QStringLiteral("arrow.up"), 40, 17, m_composer);
    send->setAccessibleName(QStringLiteral("Send"));
    m_send = send;
    composerRow->addWidget(m_send, 0, Qt::AlignBottom);
    connect(m_input, &QTextEdit::textChanged, this, &WordLabView::updateComposer);
    connect(m_send, &QAbstractButton::clicked, this, &WordLabView::submitInput);
    // Enter does not depend on the send button being enabled, which is why submitInput asks
    // canSend itself.
    vesk::ui::sendOnEnter(m_input, [this] { submitInput(); });
    outer->addWidget(m_composer);
}

// Only text not yet sent counts, and spaces or line breaks alone do not.
bool WordLabView::hasUnsavedChanges() const
{
    return m_input && !m_input->toPlainText().trimmed().isEmpty();
}

void WordLabView::submitInput()
{
    if (!m_session->canSend(m_input->toPlainText()))
        return;
    // Read before the field is cleared. The clearing in turn comes before ask, which takes an
    // empty field as the sign that nothing new has been typed.
    const QString text = m_input->toPlainText();
    m_input->clear();
    // Only line breaks: nothing goes out, and nothing comes back to the field.
    if (!text::isBlank(text))
        ask(text);
}

// Takes the text by value, because the coroutine goes on after the caller's string is gone. The
// caller drops the returned task; a QCoro task starts at once and does not need to be awaited.
QCoro::Task<> WordLabView::ask(QString text)
{
    QPointer<WordLabView> self(this);
    // send gets a copy, as the original is needed after the await to refill the field.
    QString question = text;
    const bool answered = co_await m_session->send(std::move(question));
    // A question that got no answer goes back to the field, to be sent again or changed.
    if (answered || !self || !m_input->toPlainText().isEmpty())
        co_return;
    m_input->setPlainText(text);
    m_input->moveCursor(QTextCursor::End);
}

// Fits the question bar to the session: gone after a failure, disabled while the chat is loading
// or a question is out, and otherwise open with a send button that follows canSend.
void WordLabView::updateComposer()
{
    const std::optional<WordChat> &chat = m_session->chat();
    m_composer->setVisible(!m_session->hasFailed());
    m_input->setPlaceholderText(chat ? localized(QStringLiteral("wordChat.askAbout"), {{QStringLiteral("word"), chat->word}})
                                     : localized(QStringLiteral("common.loading")));
    m_input->setEnabled(!m_session->isSending() && chat.has_value());
    const bool canSend = m_session->canSend(m_input->toPlainText());
    m_send->setEnabled(canSend);
    // buildChrome puts a RoundIconButton into m_send, which is what this cast rests on.
    static_cast<RoundIconButton *>(m_send)->setColors(canSend ? ColorToken::Accent : ColorToken::Fill, std::nullopt);
}

void WordLabView::updateToolbar()
{
    const bool open = state() == State::Open;
    m_help->setVisible(open);
    // The comparison starts from the saved copy, so without one there is nothing to open.
    m_compare->setVisible(open && m_savedWord.has_value());
}

// Has three outcomes: an unchanged waiting or failed state refreshes only the two bars, a chat
// opened again refills its hosts, and a change of state clears the body and builds the new one.
void WordLabView::rebuildBody()
{
    const State now = state();
    updateToolbar();
    updateComposer();
    // m_shownState is empty at first, so the first call builds in any state. onWordsChanged
    // empties it again to force a rebuild.
    if (m_shownState == now && now != State::Open)
        return;
    if (m_shownState == now) {
        // The chat opened again: its card and sections are made anew, while the conversation
        // keeps the rows it has and takes in only what changed, so long answers are not laid
        // out again.
        m_sendingRow->setVisible(m_session->isSending());
        rebuildCard();
        rebuildSaved();
        showMessages();
        rebuildDeeper();
        return;
    }
    m_shownState = now;
    clearLayout(m_bodyLayout);
    m_messageRows.clear();
    // These answers were being filled into rows that have just been cleared; the new rows start
    // their own entries.
    m_filling.clear();
    // The old widgets live on until the event loop deletes them, so the pointers are dropped now;
    // otherwise a signal arriving in between would write into widgets on their way out.
    m_cardHost = m_savedHost = m_messagesHost = m_sendingRow = m_deeperHost = nullptr;
    m_savedSources = m_savedNotes = nullptr;
    m_fallback = {};
    m_stepLabel = m_takingLong = nullptr;
    // The screen opens at its top, whatever scrolling the waiting view saw; the conversation
    // it opens with stays where it is, below the card. Only lines added later scroll. A chat
    // opened again (the screen shown again) keeps the place the learner scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
    // The messages already there count as seen: if the chat opens with 6, showMessages finds 6 > 6
    // false and does not scroll.
    m_shownMessages = int(m_session->messages().size());
    m_scrollToLast = false;
    switch (now) {
    case State::Waiting:
        m_bodyLayout->addWidget(buildWaiting());
        break;
    case State::Failed:
        // With a saved copy the learner still gets the word and its translation without the chat.
        m_bodyLayout->addWidget(m_savedWord ? buildFallback(*m_savedWord) : buildFailed());
        break;
    case State::Open: {
        QVBoxLayout *l = nullptr;
        // The layout handed out through `l` is not needed here; the hosts are filled later through
        // layout().
        m_cardHost = column(m_body, 0, &l);
        m_savedHost = column(m_body, 12, &l);
        m_messagesHost = column(m_body, 12, &l);
        m_messagesHost->setObjectName(QStringLiteral("messages"));
        m_sendingRow = new QWidget(m_body);
        auto *sendingLayout = new QHBoxLayout(m_sendingRow);
        sendingLayout->setContentsMargins(0, 8, 0, 8);
        sendingLayout->addWidget(new vesk::ui::Spinner(m_sendingRow, 20));
        sendingLayout->addStretch(1);
        m_sendingRow->setVisible(m_session->isSending());
        m_deeperHost = column(m_body, 12, &l);
        // This sets the order on screen. Refilling a host leaves the others in their places.
        for (QWidget *w : {m_cardHost, m_savedHost, m_messagesHost, m_sendingRow, m_deeperHost})
            m_bodyLayout->addWidget(w);
        rebuildCard();
        rebuildSaved();
        showMessages();
        rebuildDeeper();
        break;
    }
    }
}

QWidget *WordLabView::buildWaiting()
{
    QVBoxLayout *l = nullptr;
    QWidget *waiting = column(m_body, 14, &l);
    waiting->setObjectName(QStringLiteral("waiting"));
    waiting->setMinimumHeight(360);
    l->addStretch(1);
    l->addWidget(new vesk::ui::FoxMascot(vesk::FoxMood::Typing, 150, false, waiting), 0, Qt::AlignHCenter);
    l->addWidget(new vesk::ui::Spinner(waiting, 28), 0, Qt::AlignHCenter);
    m_stepLabel = label({}, 14, QFont::Medium, ColorToken::TextSecondary, waiting);
    m_stepLabel->setAlignment(Qt::AlignCenter);
    l->addWidget(m_stepLabel);
    m_takingLong = label(localized(QStringLiteral("wordDialog.takingLong")), 13, QFont::Normal, ColorToken::TextSecondary, waiting);
    m_takingLong->setAlignment(Qt::AlignCenter);
    l->addWidget(m_takingLong);
    l->addStretch(1);
    // The step label is made empty and would stay so until the next loadingStepChanged.
    updateWaiting();
    return waiting;
}

void WordLabView::updateWaiting()
{
    // Both labels are set and reset together, so one test covers the two; they are null outside
    // the waiting state.
    if (!m_stepLabel)
        return;
    m_stepLabel->setText(localized(m_session->loadingStepKey()));
    m_takingLong->setVisible(m_session->showsTakingLong());
}

QWidget *WordLabView::buildFailed()
{
    QVBoxLayout *l = nullptr;
    QWidget *failed = column(m_body, 12, &l);
    failed->setObjectName(QStringLiteral("failed"));
    l->addSpacing(40);
    l->addWidget(new vesk::ui::FoxEmptyState(vesk::FoxMood::Sad, localized(QStringLiteral("wordDialog.failedToOpen")), std::nullopt, failed));
    return failed;
}

// Shows the saved copy when the chat could not be opened. The pieces are remembered in m_fallback,
// through which updateFallback writes a newer copy without building them again.
QWidget *WordLabView::buildFallback(const words::Word &word)
{
    QVBoxLayout *l = nullptr;
    QWidget *fallback = column(m_body, 12, &l);
    fallback->setObjectName(QStringLiteral("fallback"));
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    m_fallback.title = label(word.word, 34, QFont::Black, ColorToken::TextPrimary, fallback);
    m_fallback.title->setWordWrap(false);
    head->addWidget(m_fallback.title);
    auto *speak = new RoundIconButton(QStringLiteral("speaker.wave.2"), 36, 16, fallback);
    speak->setColors(ColorToken::Fill, ColorToken::Accent);
    speak->setAccessibleName(word.word);
    m_fallback.speak = speak;
    // Reads m_savedWord at the press instead of capturing `word`, a reference that may be gone by
    // then and whose text may have changed.
    connect(speak, &QAbstractButton::clicked, this, [this] {
        if (m_deps.speak && m_savedWord)
            m_deps.speak(m_savedWord->word);
    });
    head->addWidget(speak);
    head->addStretch(1);
    l->addLayout(head);
    // A missing maker and a maker that returns null both leave the section out.
    if (QWidget *origin = m_deps.parts.origin ? m_deps.parts.origin(word) : nullptr) {
        m_fallback.origin = origin;
        l->addWidget(origin);
    }
    m_fallback.translation = label(word.translation, 20, QFont::DemiBold, ColorToken::Accent, fallback);
    l->addWidget(m_fallback.translation);
    QVBoxLayout *slotLayout = nullptr;
    // The slot keeps the place between the translation and the note, even when the word has no
    // sources yet.
    m_fallback.sources = column(fallback, 0, &slotLayout);
    l->addWidget(m_fallback.sources);
    fillSources(m_fallback.sources, word);
    l->addSpacing(6);
    l->addWidget(iconLine(QStringLiteral("info.circle"), localized(QStringLiteral("books.cardUnavailable")), 13.5,
                          QFont::Normal, ColorToken::TextSecondary));
    if (QWidget *notes = m_deps.parts.notes ? m_deps.parts.notes(word) : nullptr) {
        m_fallback.notes = notes;
        l->addWidget(notes);
    }
    return fallback;
}

void WordLabView::fillSources(QWidget *slot, const words::Word &word)
{
    clearLayout(slot->layout());
    QWidget *sources = m_deps.parts.sources ? m_deps.parts.sources(word) : nullptr;
    if (sources)
        slot->layout()->addWidget(sources);
    // An empty slot is hidden so that the column leaves no gap for it.
    slot->setVisible(sources != nullptr);
}

// Writes the newer copy into the fallback pieces. False means that there is no fallback on screen
// or no saved word, and the caller builds the body again.
bool WordLabView::updateFallback(const words::Word &before)
{
    if (!m_fallback.title || !m_savedWord)
        return false;
    const words::Word &word = *m_savedWord;
    m_fallback.title->setText(word.word);
    m_fallback.speak->setAccessibleName(word.word);
    m_fallback.translation->setText(word.translation);
    // The cast gives null for a missing section as well as for one that is no SavedWordSection,
    // and both are passed over.
    if (auto *origin = dynamic_cast<SavedWordSection *>(m_fallback.origin.data()))
        origin->setWord(word);
    // The sources list is made anew only when it differs, since it takes no new word in place.
    if (before.sources != word.sources)
        fillSources(m_fallback.sources, word);
    if (auto *notes = dynamic_cast<SavedWordSection *>(m_fallback.notes.data()))
        notes->setWord(word);
    return true;
}

// The chat is dereferenced without a test, so callers check for it first, as rebuildCard and
// updateCard do.
WordCardInputs WordLabView::cardInputs() const
{
    WordCardInputs inputs;
    inputs.chat = *m_session->chat();
    inputs.savedTranslation = m_savedTranslation;
    inputs.typedForm = m_typedForm;
    inputs.savedWord = m_savedWord;
    // The const_cast only gives the callback a pointer it can call addToWords through; nothing is
    // changed here. The guarded pointer covers a call that comes after the screen is gone.
    QPointer<WordLabView> self(const_cast<WordLabView *>(this));
    inputs.onAddWord = [self](const QString &word) {
        if (self)
            self->addToWords(word);
    };
    return inputs;
}

void WordLabView::rebuildCard()
{
    if (!m_cardHost || !m_session->chat())
        return;
    clearLayout(m_cardHost->layout());
    if (QWidget *card = m_deps.parts.card ? m_deps.parts.card(cardInputs()) : nullptr) {
        // updateCard finds the card by this name among the host's direct children.
        card->setObjectName(QStringLiteral("card"));
        m_cardHost->layout()->addWidget(card);
    }
}

// Hands new inputs to the card that is there, which keeps its open parts; a card that is missing
// or is no UpdatableCard is built again.
void WordLabView::updateCard()
{
    if (!m_cardHost || !m_session->chat())
        return;
    QWidget *card = m_cardHost->findChild<QWidget *>(QStringLiteral("card"), Qt::FindDirectChildrenOnly);
    if (auto *updatable = dynamic_cast<UpdatableCard *>(card))
        updatable->updateInputs(cardInputs());
    else
        rebuildCard();
}

void WordLabView::rebuildSaved()
{
    if (!m_savedHost)
        return;
    clearLayout(m_savedHost->layout());
    // Reset before the test below, so that no pointer to the cleared widgets remains when the word
    // is no longer saved.
    m_savedSources = m_savedNotes = nullptr;
    if (!m_savedWord)
        return;
    QVBoxLayout *slotLayout = nullptr;
    m_savedSources = column(m_savedHost, 0, &slotLayout);
    m_savedHost->layout()->addWidget(m_savedSources);
    fillSources(m_savedSources, *m_savedWord);
    if (QWidget *notes = m_deps.parts.notes ? m_deps.parts.notes(*m_savedWord) : nullptr) {
        m_savedNotes = notes;
        m_savedHost->layout()->addWidget(notes);
    }
}

void WordLabView::updateSaved(const words::Word &before)
{
    // Without an earlier section to update, or without a saved word, the whole block is made or
    // emptied by rebuildSaved.
    if (!m_savedHost || !m_savedSources || !m_savedWord)
        return rebuildSaved();
    if (before.sources != m_savedWord->sources)
        fillSources(m_savedSources, *m_savedWord);
    if (auto *notes = dynamic_cast<SavedWordSection *>(m_savedNotes.data()))
        notes->setWord(*m_savedWord);
}

namespace {

// How much of `text` from `from` goes in with at most `room` characters: up to the last line
// break within them when there is one (the layout then takes in whole paragraphs), never
// between the halves of a surrogate pair; at least one character.
qsizetype pieceLength(const QString &text, qsizetype from, qsizetype room)
{
    const qsizetype left = text.size() - from;
    if (left <= room)
        return left;
    // Even with no room left one character goes in, so a loop over pieces moves on each time.
    qsizetype n = std::max<qsizetype>(1, room);
    // A line break counts only in the second half of the piece, or pieces would get very short.
    // From 0 with room for 10, a break at index 7 gives 8 characters, break included; a break at 3
    // is passed over and 10 go in, or 11 if the tenth is the first half of a surrogate pair.
    const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), from + n - 1);
    if (lineEnd >= from + n / 2)
        n = lineEnd + 1 - from;
    else if (text.at(from + n - 1).isHighSurrogate())
        ++n;
    return n;
}

} // namespace

// Makes the row for one message and adds to `made` the characters laid out for it. A learner's
// message goes in whole; an answer takes at most a piece fitting `room`, and the rest waits in
// m_filling for fillAnswers.
QWidget *WordLabView::buildMessage(const WordChatMessage &message, qsizetype room, qsizetype &made)
{
    auto *row = new QWidget;
    row->setProperty("messageId", message.id);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    if (message.isFromLearner()) {
        auto *bubble = new Panel(ColorToken::Fill, 18, row);
        auto *inside = new QHBoxLayout(bubble);
        inside->setContentsMargins(14, 10, 14, 10);
        auto *text = label(message.content, 15, QFont::Normal, ColorToken::TextPrimary, bubble);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // As wide as the text up to the bubble's limit, then wrapping.
        int widest = 0;
        // Measured line by line, as the whole text taken as one line would come out too wide.
        for (const QString &line : message.content.split(QLatin1Char('\n')))
            widest = std::max(widest, text->fontMetrics().horizontalAdvance(line));
        // A widest line of 200 asks for 202; one of 900 is held at 480 and wraps.
        text->setMinimumWidth(std::min(widest + 2, 480));
        inside->addWidget(text);
        bubble->setMaximumWidth(560);
        h->addStretch(1);
        h->addWidget(bubble);
    } else {
        QPointer<WordLabView> self(this);
        // The marks are stripped before the text is cut, so no pair is split between two pieces
        // and `shown` counts positions in the same text throughout.
        QString full = stripStrongMarks(message.content);
        const qsizetype first = pieceLength(full, 0, room);
        made += first;
        auto *reply = new SelectableText(full.left(first), vesk::ui::systemFont(15), Theme::textPrimary(),
                                         [self](const QString &word) {
                                             if (self)
                                                 self->addToWords(word);
                                         },
                                         row);
        followTheme(reply, [reply] { reply->setTextColor(Theme::textPrimary()); });
        h->addWidget(reply, 1);
        h->addSpacing(20);
        if (first < full.size())
            m_filling.append({reply, std::move(full), first});
        return row;
    }
    made += message.content.size();
    return row;
}

// Adds the next pieces to unfinished answers, oldest entry first, and returns how much went in,
// which showMessages counts against the same turn. With room for 100 and no line breaks, an answer
// missing 30 is finished and the next one gets 70.
qsizetype WordLabView::fillAnswers(qsizetype room)
{
    qsizetype put = 0;
    while (!m_filling.isEmpty() && put < room) {
        Filling &filling = m_filling.first();
        // An entry whose text widget is null is dropped without being filled.
        if (filling.text) {
            const qsizetype n = pieceLength(filling.full, filling.shown, room - put);
            filling.text->appendText(filling.full.mid(filling.shown, n));
            filling.shown += n;
            put += n;
            if (filling.shown < filling.full.size())
                continue;
        }
        m_filling.removeFirst();
    }
    return put;
}

void WordLabView::showMessagesLater()
{
    // However many calls come before the next turn, only one timer is started.
    if (std::exchange(m_showingLater, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Reset before the call, since showMessages may need to ask for a further turn.
        m_showingLater = false;
        showMessages();
    });
}

// Matches the rows to the session's messages with as few changes as it can. `at` walks along
// m_messageRows, and the rows before it belong, in order, to the messages already passed. It may
// stop halfway and go on at the next turn, starting again from the first message and stepping over
// the rows that fit.
void WordLabView::showMessages()
{
    if (!m_messagesHost)
        return;
    auto *layout = static_cast<QVBoxLayout *>(m_messagesHost->layout());
    const QList<WordChatMessage> &messages = m_session->messages();
    // A line added since the last look (a question, an answer) comes into view once its row is in.
    const int count = int(messages.size());
    if (count > m_shownMessages)
        m_scrollToLast = true;
    // Follows the count downwards too: after going from 5 to 4, the next added line makes 5 > 4
    // and scrolls again.
    m_shownMessages = count;
    // Each message keeps the row made for it: a question or an answer is added as a row of its
    // own, and a message taken away takes only its row. A long text takes a turn of the event
    // loop to be laid out: after one, the rows still missing come at the next turn, so a history
    // of long answers never holds the window for all of them at once.
    qsizetype at = 0;
    // The answers still coming in go on first, top to bottom.
    qsizetype madeLength = fillAnswers(kLongMessage);
    for (const WordChatMessage &message : messages) {
        if (at < m_messageRows.size() && m_messageRows.at(at).message == message) {
            ++at;
            continue;
        }
        // With rows A, B, C and messages A, C, the row at B does not fit C, which is found one
        // further on; so one row is removed and C's row now stands at `at`. If no row is found,
        // the message is new and gets one below.
        const auto kept = std::find_if(m_messageRows.cbegin() + at, m_messageRows.cend(),
                                       [&](const MessageRow &shown) { return shown.message == message; });
        // Rows before the next one still wanted are of messages that went.
        const qsizetype gone = kept == m_messageRows.cend() ? 0 : kept - (m_messageRows.cbegin() + at);
        for (qsizetype i = 0; i < gone; ++i)
            removeMessageRow(at);
        if (gone > 0) {
            ++at;
            continue;
        }
        // Tested before a row is made, so a long message may start whenever some room is left.
        // Returning here keeps m_scrollToLast set, and the scrolling waits until the last row is
        // in.
        if (madeLength >= kLongMessage) {
            showMessagesLater();
            return;
        }
        QWidget *row = buildMessage(message, kLongMessage - madeLength, madeLength);
        // The row enters the layout and the list at the same index, and removeMessageRow takes it
        // out of both, so the positions keep matching.
        layout->insertWidget(int(at), row);
        m_messageRows.insert(at++, {message, row});
    }
    // Rows left over behind the last message belong to messages that were taken away.
    while (m_messageRows.size() > at)
        removeMessageRow(at);
    if (!m_filling.isEmpty())
        showMessagesLater();
    if (m_scrollToLast && !m_messageRows.isEmpty())
        scrollIntoView(m_messageRows.last().row);
    m_scrollToLast = false;
}

void WordLabView::removeMessageRow(qsizetype at)
{
    QWidget *row = m_messageRows.takeAt(at).row;
    m_messagesHost->layout()->removeWidget(row);
    // Hidden at once: deletion waits for the event loop, and a widget outside the layout would go
    // on being drawn at its old place.
    row->hide();
    row->deleteLater();
}

// Builds the title and prompt chips anew from the chat and the saved translation. The chips take
// their texts at this point, so a changed translation needs another call.
void WordLabView::rebuildDeeper()
{
    if (!m_deeperHost || !m_session->chat())
        return;
    auto *layout = static_cast<QVBoxLayout *>(m_deeperHost->layout());
    clearLayout(layout);
    const WordChat &chat = *m_session->chat();
    const QString meaning = meaningText(chat, savedTranslation(m_term));
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(new Divider(m_deeperHost));
    auto *title = iconLine(QStringLiteral("sparkles"), deeperTitle(chat), 11, QFont::Bold, ColorToken::Accent);
    layout->addWidget(title);
    auto *chipsBox = new QWidget(m_deeperHost);
    chipsBox->setObjectName(QStringLiteral("deeperChips"));
    auto *flow = new vesk::ui::FlowLayout(8, chipsBox);
    for (const DeeperChip &chip : deeperChips(chat, meaning)) {
        auto *button = new CapsuleChip(chip.label, chip.filled, chipsBox);
        button->setObjectName(QStringLiteral("deeper-") + chip.key);
        // Kept on the button so that updateChipsEnabled can decide without the list of chips.
        button->setProperty("opensSite", chip.opensSite);
        // The handler needs its own copy of the key, as `chip` lasts only for this turn of the
        // loop.
        const QString key = chip.key;
        connect(button, &QAbstractButton::clicked, this, [this, key] { runDeeperPrompt(key); });
        flow->addWidget(button);
    }
    layout->addWidget(chipsBox);
    // New buttons start enabled, even when a question is already on its way.
    updateChipsEnabled();
}

QList<QAbstractButton *> WordLabView::deeperChipButtons() const
{
    // Outside the open state the list is empty, so updateChipsEnabled may be called at any time.
    if (!m_deeperHost)
        return {};
    QList<QAbstractButton *> out;
    if (auto *box = m_deeperHost->findChild<QWidget *>(QStringLiteral("deeperChips"))) {
        for (int i = 0; i < box->layout()->count(); ++i)
            if (auto *b = qobject_cast<QAbstractButton *>(box->layout()->itemAt(i)->widget()))
                out << b;
    }
    return out;
}

void WordLabView::updateChipsEnabled()
{
    // Chips that open a site do not use the session and stay enabled while a question is out.
    for (QAbstractButton *chip : deeperChipButtons())
        chip->setEnabled(chip->property("opensSite").toBool() || !m_session->isSending());
}

// Builds the prompt at the press from the current chat and translation, then either opens a site
// or asks the session.
void WordLabView::runDeeperPrompt(const QString &key)
{
    const std::optional<WordChat> &chat = m_session->chat();
    if (!chat)
        return;
    const QString meaning = meaningText(*chat, savedTranslation(m_term));
    const QString prompt = deeperPrompt(key, *chat, meaning);
    // For an external site the session is left alone, even when there is no address or no opener.
    if (opensExternalSite(key)) {
        if (auto url = externalChatUrl(key, prompt, m_deps.sites); url && m_deps.openUrl)
            m_deps.openUrl(*url);
        return;
    }
    // Goes to the session directly and not through ask, so a prompt without an answer is not put
    // into the learner's field.
    m_session->send(prompt);
}

void WordLabView::addToWords(const QString &text)
{
    // The qualifier is needed, as the bare name would find this method again. The client is
    // dereferenced and therefore must be set.
    wordcard::addToWords(text, m_deps.words, m_deps.toast, *m_deps.client);
}

// The signal speaks for the whole list, so this term is looked up first, and a change that
// concerns only other words ends at the comparison.
void WordLabView::onWordsChanged()
{
    std::optional<words::Word> saved = savedWordFor(m_deps.words->words(), m_term);
    std::optional<QString> translation = savedTranslationFor(m_deps.words->words(), m_term);
    if (saved == m_savedWord && translation == m_savedTranslation)
        return;
    const std::optional<words::Word> before = std::exchange(m_savedWord, std::move(saved));
    // Compared before the move below, which would leave nothing to compare with.
    const bool translationChanged = translation != m_savedTranslation;
    m_savedTranslation = std::move(translation);
    // The same word, changed: every piece takes the newer copy in place, so an open editor or
    // confirmation, expanded examples and the scroll position stay.
    const bool sameWord = before && m_savedWord && before->id == m_savedWord->id;
    updateToolbar();
    if (state() == State::Failed) {
        // The plain failure view shows nothing of the saved word, so it can stay.
        if (!before && !m_savedWord)
            return;
        if (sameWord && updateFallback(*before))
            return;
        // The state is still Failed, and rebuildBody would return early if it remembered having
        // shown it.
        m_shownState.reset();
        rebuildBody();
        return;
    }
    // While the screen is waiting the hosts are null, so these calls do nothing; the saved copy
    // taken above is used when the chat opens.
    updateCard();
    if (sameWord)
        updateSaved(*before);
    else
        rebuildSaved();
    // Only the translation feeds the prompts, so other changes leave the chips alone.
    if (translationChanged)
        rebuildDeeper();
}

// Shows a sheet and remembers it in `slot` until it closes, which is how showHelp and showCompare
// know that one is already open.
void WordLabView::present(QPointer<QWidget> &slot, QWidget *content)
{
    if (!content)
        return;
    slot = content;
    QPointer<WordLabView> self(this);
    // `slot` is captured by reference and is a member of this view, so it may be written only
    // while `self` is still set.
    auto closed = [self, &slot] {
        if (self)
            slot = nullptr;
    };
    // A presenter from outside gets the closing callback and has to call it; otherwise the sheet's
    // own closed signal does so.
    if (m_deps.presentSheet) {
        m_deps.presentSheet(this, content, closed);
        return;
    }
    vesk::ui::Sheet *sheet = vesk::ui::Sheet::present(window(), content);
    connect(sheet, &vesk::ui::Sheet::closed, this, closed);
}

void WordLabView::showHelp()
{
    // A second press while the sheet is open does nothing, and without a chat there is no language
    // code to pass on.
    if (m_helpSheet || !m_session->chat() || !m_deps.parts.helpSheet)
        return;
    present(m_helpSheet, m_deps.parts.helpSheet(m_session->chat()->nativeLanguageCode));
}

void WordLabView::showCompare()
{
    if (m_compareSheet || !m_savedWord || !m_deps.parts.compareSheet)
        return;
    present(m_compareSheet, m_deps.parts.compareSheet(*m_savedWord));
}

} // namespace vesk::wordcard::ui
