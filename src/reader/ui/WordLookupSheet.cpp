/*
 * Shows one looked-up word in a side panel, with its translation or the reason there is none, and
 * lets the reader add it to their words, link it to the page or open it. The constructor builds
 * the widgets once; lookUp, runAdd and runLink then change a few state fields and call refresh,
 * which derives the visible parts from them. Those three are coroutines that hold the panel by
 * QPointer and test it after each wait, since the panel may close meanwhile. A saved word's
 * details are read from the words store, so both writes end by reloading it.
 */
#include "reader/ui/WordLookupSheet.h"

#include "books/BooksAPI.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/CopyButton.h"
#include "ui/GlassButton.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/RoundIconButton.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/Toasts.h"
#include "wordcard/ui/Install.h"
#include "wordcard/ui/WordSourcesView.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <optional>

namespace vesk::reader::ui {

using vesk::ui::ColorToken;
using Status = VocabLookupEntry::Status;

namespace {

struct Style
{
    static constexpr int padding = 20;
    static constexpr int spacing = 16;
    static constexpr int contentSpacing = 8;
    static constexpr int headerHeight = 28;
    static constexpr int barHeight = 50;
    static constexpr int barRadius = 14;
    static constexpr int askHeight = 44;
};

// "In your words": a success-tinted bar; with a stored word it opens the word and shows a chevron.
class InWordsRow : public vesk::ui::HoverButton
{
public:
    explicit InWordsRow(QWidget *parent) : HoverButton(parent)
    {
        setObjectName(QStringLiteral("inYourWords"));
        setText(localized(QStringLiteral("books.inYourWords")));
        setFont(vesk::ui::systemFont(15, QFont::Bold));
        setMinimumHeight(Style::barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A disabled button sends no clicked signal, so without a stored word the bar is only a label
    // and openWord is not reached from it. The update is needed because paintEvent draws the
    // chevron from m_opens.
    void setOpensWord(bool opens)
    {
        m_opens = opens;
        setEnabled(opens);
        setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    bool opensWord() const { return m_opens; }
    QSize sizeHint() const override { return {200, Style::barHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor success = vesk::ui::Theme::success();
        // The tint deepens from 12% to 20% while the bar is held down; this is its only pressed
        // feedback.
        vesk::ui::paintCard(p, QRectF(rect()), {.radius = Style::barRadius, .fill = vesk::ui::withAlpha(success, isDown() ? 0.2 : 0.12)});
        const QRectF icon(16, (height() - 18) / 2.0, 18, 18);
        vesk::ui::icons::paint(p, icon, QStringLiteral("checkmark.circle.fill"), success);
        p.setPen(success);
        p.setFont(font());
        // The text runs between the two icons. At a width of 300 the checkmark covers 16 to 34,
        // the text gets 42 to 268 and the chevron starts at 271. The room for the chevron is kept
        // even when none is drawn, so the text does not move when the word becomes openable.
        p.drawText(QRectF(icon.right() + 8, 0, width() - icon.right() - 40, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (m_opens)
            vesk::ui::icons::paint(p, QRectF(width() - 16 - 13, (height() - 13) / 2.0, 13, 13), QStringLiteral("chevron.right"), success);
    }

private:
    bool m_opens = false;
};

// Shared by the ask and link buttons. The caller sets the object name and connects the click; the
// Qt parent owns the button.
vesk::ui::GlassButton *glassButton(const QString &icon, const QString &text, QWidget *parent)
{
    vesk::ui::GlassStyle style;
    style.minHeight = Style::askHeight;
    style.spansWidth = true; // the panel's actions are as wide as the panel
    style.wraps = true;      // and take two lines when the panel is too narrow for one
    return new vesk::ui::GlassButton(icon, text, vesk::ui::GlassKind::Regular, parent, style);
}

} // namespace

// Builds every part that may be needed, then lets refresh choose what shows. The link button and
// the sources view are left to refresh, because they depend on the stored word.
WordLookupSheet::WordLookupSheet(LookupTarget target, ReaderServices services, std::function<void()> onSentence,
                                 std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_services(std::move(services))
    , m_onSentence(std::move(onSentence))
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("wordLookup"));
    auto *panel = new QVBoxLayout(this);
    panel->setContentsMargins(Style::padding, Style::padding, Style::padding, Style::padding);
    panel->setSpacing(Style::spacing);

    // Header: caption, copy, close.
    auto *header = new QWidget(this);
    header->setFixedHeight(Style::headerHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    QLabel *caption = vesk::ui::themedLabel(localized(QStringLiteral("feed.translation")).toUpper(), 11, QFont::Bold,
                                            ColorToken::TextSecondary, header);
    QFont captionFont = caption->font();
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    caption->setFont(captionFont);
    headerRow->addWidget(caption);
    headerRow->addStretch(1);
    auto *copy = new vesk::ui::CopyButton(m_target.word, 28, header);
    copy->setObjectName(QStringLiteral("lookupCopy"));
    headerRow->addWidget(copy);
    auto *close = new vesk::ui::RoundIconButton(QStringLiteral("xmark"), 28, 12, header);
    close->setObjectName(QStringLiteral("lookupClose"));
    close->setColors(ColorToken::Fill, ColorToken::TextSecondary);
    close->setAccessibleName(localized(QStringLiteral("common.close")));
    close->setToolTip(localized(QStringLiteral("common.close")));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    m_close = close;
    headerRow->addWidget(close);
    panel->addWidget(header);

    // Content column.
    auto *content = new QVBoxLayout();
    content->setSpacing(Style::contentSpacing);
    QLabel *title = vesk::ui::themedLabel(m_target.word, 28, QFont::Black, ColorToken::TextPrimary, this);
    title->setObjectName(QStringLiteral("lookupWord"));
    // Plain text keeps QLabel from reading a word or translation that contains tags as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    content->addWidget(title);

    auto *statusRow = new QHBoxLayout();
    statusRow->setContentsMargins(0, 0, 0, 0);
    m_statusSpinner = new vesk::ui::Spinner(this, 18);
    statusRow->addWidget(m_statusSpinner);
    m_statusLabel = vesk::ui::themedLabel(QString(), 19, QFont::Medium, ColorToken::TextSecondary, this);
    m_statusLabel->setObjectName(QStringLiteral("lookupStatus"));
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setWordWrap(true);
    // The label is empty while the look-up runs; the minimum height keeps the row from collapsing
    // then.
    m_statusLabel->setMinimumHeight(28);
    statusRow->addWidget(m_statusLabel, 1);
    m_retry = new vesk::ui::LinkButton(localized(QStringLiteral("common.retry")), vesk::ui::systemFont(15, QFont::DemiBold), this);
    m_retry->setObjectName(QStringLiteral("lookupRetry"));
    connect(m_retry, &QAbstractButton::clicked, this, &WordLookupSheet::retry);
    statusRow->addWidget(m_retry, 0, Qt::AlignVCenter);
    content->addLayout(statusRow);
    content->addSpacing(10);

    auto *checking = new vesk::ui::Panel(ColorToken::Fill, Style::barRadius, this);
    checking->setMinimumHeight(Style::barHeight);
    auto *checkingRow = new QHBoxLayout(checking);
    checkingRow->addWidget(new vesk::ui::Spinner(checking, 20), 0, Qt::AlignCenter);
    // This bar, the add button and the saved section share one place in the column: refresh shows
    // exactly one of the three.
    m_checkingBar = checking;
    content->addWidget(checking);

    m_add = new vesk::ui::PrimaryButton(QStringLiteral("+  ") + localized(QStringLiteral("books.addToWords")), this);
    m_add->setObjectName(QStringLiteral("lookupAdd"));
    connect(m_add, &QAbstractButton::clicked, this, &WordLookupSheet::addToWords);
    content->addWidget(m_add);

    // Holds, from top to bottom, the bar, the sources view and the link button. Hiding this one
    // widget hides them all.
    m_savedSection = new QWidget(this);
    m_savedLayout = new QVBoxLayout(m_savedSection);
    m_savedLayout->setContentsMargins(0, 0, 0, 0);
    m_savedLayout->setSpacing(8);
    auto *inWords = new InWordsRow(m_savedSection);
    connect(inWords, &QAbstractButton::clicked, this, &WordLookupSheet::openWord);
    m_inWords = inWords;
    m_savedLayout->addWidget(inWords);
    content->addWidget(m_savedSection);

    // Without a callback there is nothing to ask, so the button is not made at all.
    if (m_onSentence) {
        auto *ask = glassButton(QStringLiteral("sparkles"), localized(QStringLiteral("books.askAiAboutWord")), this);
        ask->setObjectName(QStringLiteral("lookupAsk"));
        connect(ask, &QAbstractButton::clicked, this, [this] {
            if (m_onSentence)
                m_onSentence();
        });
        m_ask = ask;
        content->addWidget(ask);
    }
    panel->addLayout(content);
    panel->addStretch(1);

    // Sources, chevron and link button follow the store through this signal, also when the words
    // change for a reason outside this panel. The connection ends with the panel.
    if (m_services.words)
        connect(m_services.words, &words::WordsStore::wordsChanged, this, &WordLookupSheet::refresh);
    refresh();
    // The coroutine starts at once and runs up to its first wait, so a word already in the store
    // is shown before the constructor returns. It comes last because it calls refresh, which
    // touches all the widgets built above.
    lookUp(this);
}

// The word screen opened from here closes together with the panel.
WordLookupSheet::~WordLookupSheet()
{
    if (m_wordSheet)
        m_wordSheet->close();
}

// Null when there is no store or no stored word matches. The pointer leads into the store's own
// list, so callers fetch it anew and do not keep it across a co_await, where a reload could
// replace the words.
const words::Word *WordLookupSheet::existingWord() const
{
    return m_services.words ? storedWordFor(m_services.words->words(), m_target.word) : nullptr;
}

QAbstractButton *WordLookupSheet::linkButton() const
{
    return m_link;
}

// Sets each part from the current state and may be called any number of times. Whoever changes
// m_status, m_saved, m_adding or m_linking must call it afterwards, or the panel keeps showing the
// old state.
void WordLookupSheet::refresh()
{
    m_statusSpinner->setVisible(m_status == Status::Checking);
    QString status;
    if (m_status == Status::Unknown)
        status = localized(QStringLiteral("books.wordNotInDictionary"));
    else if (m_status == Status::Failed)
        status = localized(m_unreachable ? QStringLiteral("books.lookupUnreachable") : QStringLiteral("books.lookupFailed"));
    else if (m_status == Status::Available)
        status = m_translation;
    m_statusLabel->setText(status);
    m_retry->setVisible(m_status == Status::Failed);
    m_checkingBar->setVisible(m_status == Status::Checking);
    // Adding is offered after any finished look-up, also when the word is unknown to the
    // dictionary or the look-up failed.
    m_add->setVisible(m_status != Status::Checking && !m_saved);
    m_add->setBusy(m_adding);
    m_add->setEnabled(!m_adding);
    m_savedSection->setVisible(m_status != Status::Checking && m_saved);

    // Null although m_saved is set in the time between a successful add and the store's reload:
    // the bar then shows without a chevron, sources or link button.
    const words::Word *word = m_saved ? existingWord() : nullptr;
    static_cast<InWordsRow *>(m_inWords)->setOpensWord(word);
    // The sources and the link button follow the stored word.
    const QList<words::WordSource> sources = word ? word->sources.value_or(QList<words::WordSource>()) : QList<words::WordSource>();
    // The view is rebuilt only when its sources differ, so an unrelated store change leaves it
    // alone. m_sourcesShown is needed for a word with no sources: its empty list equals the
    // initial m_shownSources, and without the flag no view would be built for it.
    if (!word || !m_sourcesShown || sources != m_shownSources) {
        delete m_sources;
        m_sources = nullptr;
        m_sourcesShown = false;
        if (word) {
            m_sources = new wordcard::ui::WordSourcesView(sources, std::nullopt, word->origin, m_savedSection);
            m_sources->setObjectName(QStringLiteral("lookupSources"));
            m_savedLayout->addWidget(m_sources);
            m_shownSources = sources;
            m_sourcesShown = true;
        }
    }
    // A source without a page must not count: two empty optionals compare equal, so a target
    // without a page would otherwise match it.
    const bool linked = std::any_of(sources.cbegin(), sources.cend(),
                                    [this](const words::WordSource &s) { return s.pageId && s.pageId == m_target.pageId; });
    const bool offerLink = word && m_target.pageId && !linked;
    // Made the first time it is needed and then kept; later calls only show or hide it.
    if (offerLink && !m_link) {
        m_link = glassButton(QStringLiteral("link"), localized(QStringLiteral("books.linkToPage")), m_savedSection);
        m_link->setObjectName(QStringLiteral("lookupLink"));
        connect(m_link, &QAbstractButton::clicked, this, &WordLookupSheet::linkToPage);
    }
    if (m_link) {
        // A rebuilt sources view is appended to the end of the layout, which would put it below
        // the button. Taking the button out and adding it again keeps it last.
        m_savedLayout->removeWidget(m_link);
        m_savedLayout->addWidget(m_link);
        m_link->setVisible(offerLink);
        m_link->setEnabled(!m_linking);
        m_link->setBusy(m_linking);
    }
}

// Answers from the learner's words if they hold the word, and sends a request only otherwise. The
// panel is used unchecked up to the first co_await, so callers must pass a live one.
QCoro::Task<> WordLookupSheet::lookUp(QPointer<WordLookupSheet> self)
{
    if (const words::Word *stored = self->existingWord()) {
        self->m_status = Status::Available;
        self->m_translation = stored->translation;
        self->m_saved = true;
        self->refresh();
        co_return;
    }
    // What the request needs is copied into the coroutine first, because the panel and its
    // m_target may be gone while it is on its way.
    const QString key = lookupKey(self->m_target.word);
    const std::optional<books::VocabCategory> category = self->m_target.category;
    APIClient *client = &self->m_services.apiClient();
    VocabLookupEntry entry;
    try {
        const books::WordLookup answer = co_await books::BooksAPI::fetchWordLookup(key, category, *client);
        entry = VocabLookupEntry::fromLookup(answer);
    } catch (const TransportError &) {
        // Transport errors are caught before the rest so that refresh can tell the reader the
        // service was not reached, rather than that the look-up failed.
        entry = VocabLookupEntry::failed(true);
    } catch (...) {
        entry = VocabLookupEntry::failed(false);
    }
    // A closed panel drops the answer; nothing else waits for it.
    if (!self)
        co_return;
    self->m_status = entry.status;
    self->m_translation = entry.translation;
    self->m_unreachable = entry.unreachable;
    self->refresh();
}

// Works only from the failed state. Switching to Checking hides the retry button and makes a
// second call return early, so two look-ups cannot overlap.
void WordLookupSheet::retry()
{
    if (m_status != Status::Failed)
        return;
    m_status = Status::Checking;
    refresh();
    lookUp(this);
}

// m_adding is set before the request starts, so a second click in the meantime sends nothing.
void WordLookupSheet::addToWords()
{
    if (m_adding || m_saved)
        return;
    m_adding = true;
    refresh();
    runAdd(this, m_services, m_target);
}

// Takes the services and the target by value, so an add whose panel has closed still finishes,
// shows its toast and reloads the words.
QCoro::Task<> WordLookupSheet::runAdd(QPointer<WordLookupSheet> self, ReaderServices services, LookupTarget target)
{
    // The stores may go while the call is on its way (a test tearing down, the program quitting).
    const QPointer<words::WordsStore> store = services.words;
    const QPointer<vesk::ui::ToastCenter> toasts = services.toast;
    QString translation;
    bool toast = true;
    try {
        // A target with a category is added as an expression of that category, one without as a
        // plain word. Both answers bring the translation to show.
        if (target.category) {
            const books::ExpressionResult result
                = co_await books::BooksAPI::addBookExpression(target.word, *target.category, target.pageId, services.apiClient());
            translation = result.translation;
        } else {
            const books::ReaderAddResponse answer
                = co_await books::BooksAPI::addReaderWord(target.word, std::nullopt, target.pageId, services.apiClient());
            translation = answer.data.translation;
            // A word that was already there gets no "added" toast; an answer that leaves the field
            // out counts as a new word. The panel shows it as saved in both cases.
            toast = !answer.alreadyExists.value_or(false);
        }
    } catch (...) {
        if (toasts)
            toasts->show(QString::fromLatin1(kAddFailedText), true);
        // m_saved stays false, so the add button comes back enabled and the reader can try again.
        if (self) {
            self->m_adding = false;
            self->refresh();
        }
        co_return;
    }
    if (toast && toasts)
        toasts->show(addedToWordsText(target.word), false);
    // Shown as saved before the reload, so the bar replaces the add button without waiting for the
    // store. The status becomes Available even if the look-up had failed or found nothing, since
    // the add returned a translation.
    if (self) {
        self->m_translation = translation;
        self->m_status = Status::Available;
        self->m_saved = true;
        self->refresh();
    }
    // Brings in the stored word, from which refresh takes the sources and the chevron. It runs
    // even when the panel is gone.
    if (store)
        co_await store->load(true);
    // Tested again because the panel may have closed during the reload.
    if (self) {
        self->m_adding = false;
        self->refresh();
    }
}

// Does nothing while a link is under way, without a stored word or without a page. The ids are
// passed by value, so the request does not depend on the store's list, which the reload may
// replace.
void WordLookupSheet::linkToPage()
{
    const words::Word *word = existingWord();
    if (m_linking || !word || !m_target.pageId)
        return;
    m_linking = true;
    refresh();
    runLink(this, m_services, word->id, *m_target.pageId);
}

// Sets no "linked" flag of its own: after the reload the word's sources include the page, and
// refresh hides the button for that reason. m_linking stays set until then, so the button is busy
// through both the request and the reload.
QCoro::Task<> WordLookupSheet::runLink(QPointer<WordLookupSheet> self, ReaderServices services, QString wordId, QString pageId)
{
    const QPointer<words::WordsStore> store = services.words;
    const QPointer<vesk::ui::ToastCenter> toasts = services.toast;
    try {
        co_await words::WordsAPI::linkSource(wordId, pageId, services.apiClient());
    } catch (...) {
        if (toasts)
            toasts->show(QString::fromLatin1(kLinkFailedText), true);
        if (self) {
            self->m_linking = false;
            self->refresh();
        }
        co_return;
    }
    if (store)
        co_await store->load(true);
    if (self) {
        self->m_linking = false;
        self->refresh();
    }
}

// A second click while m_wordSheet is set opens nothing, so the word screens do not pile up.
void WordLookupSheet::openWord()
{
    const words::Word *word = m_saved ? existingWord() : nullptr;
    if (!word || m_wordSheet)
        return;
    QWidget *screen = wordcard::ui::makeWordScreen(word->word, m_services.words, m_services.apiClient(), m_services.toast,
                                                 m_services.speaker, m_services.drafts, *m_services.defaults);
    // In a stack of its own, so that the screen hears when it is shown.
    QWidget *content = vesk::ui::withSheetHeader(new vesk::ui::NavStack(screen), word->word);
    m_wordSheet = vesk::ui::Sheet::present(this, content, vesk::ui::SheetKind::Standard);
}

} // namespace vesk::reader::ui
