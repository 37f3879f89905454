/*
 * Builds the add-word search screen and runs its three asynchronous jobs: the delayed vocabulary
 * search, the load of discover words and the add itself. What the screen shows is kept in m_state;
 * refresh() sets the controls from it and rebuilds the answer area. Each job is a detached
 * coroutine that holds the view in a QPointer and checks it after a wait before touching the view
 * again. Search and discover results are also dropped when a counter shows they were overtaken.
 * appeared() starts both and disappeared() outdates both, while an add runs on to its end.
 */
#include "addword/ui/AddWordSearchView.h"

#include "addword/QuickAdd.h"
#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/text/Text.h"
#include "core/time/Clock.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/FlowLayout.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/Picker.h"
#include "ui/Pill.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

#include <algorithm>

namespace vesk::addword::ui {

namespace {

struct Style
{
    static constexpr int radius = 16;
    static constexpr int padX = 20;
    static constexpr int spacing = 14;
};

// Shown when an answer brings no word and when something other than an Error is thrown; an Error
// brings its own text.
const QString kCouldNotAdd = QStringLiteral("Couldn't add the word. Try again.");

// The word in one font, then " · " and the translation in a lighter one.
void paintHit(QPainter &p, const QRectF &rect, const words::VocabHit &hit, const QFont &wordFont, const QFont &translationFont)
{
    const QFontMetricsF wm(wordFont);
    const QFontMetricsF tm(translationFont);
    // The word has first claim on the width and is elided only when it alone is too wide. In a
    // rect 200 wide, a word of 150 leaves 50 for the translation, and a word of exactly 200 leaves
    // it undrawn.
    const QString word = wm.elidedText(hit.word, Qt::ElideRight, rect.width());
    const qreal wordWidth = wm.horizontalAdvance(word);
    // drawText() with a point takes the baseline, not the top. With ascent 14 and descent 4 the
    // baseline lies 5 below the centre, which centres the word; the translation uses the same one,
    // so both fonts stand on one line.
    const qreal baseline = rect.center().y() + (wm.ascent() - wm.descent()) / 2;
    p.setFont(wordFont);
    p.setPen(vesk::ui::Theme::textPrimary());
    p.drawText(QPointF(rect.left(), baseline), word);
    const qreal rest = rect.width() - wordWidth;
    if (rest > 0 && !hit.translation.isEmpty()) {
        p.setFont(translationFont);
        p.setPen(vesk::ui::Theme::textSecondary());
        p.drawText(QPointF(rect.left() + wordWidth, baseline),
                   tm.elidedText(QStringLiteral(" · ") + hit.translation, Qt::ElideRight, rest));
    }
}

// Base of the clickable hits. It keeps its own copy of the hit, so the button does not depend on
// the result lists in m_state, which can be replaced while it still exists. Subclasses call
// paintSurface() first and draw their text over it.
class HitButton : public vesk::ui::HoverButton
{
public:
    HitButton(const words::VocabHit &hit, QWidget *parent)
        : HoverButton(parent)
        , m_hit(hit)
    {
        // The subclasses paint the word themselves, so this text is not what appears on screen.
        // The accessible name adds the translation, which a screen reader could not get from the
        // painting.
        setText(hit.word);
        setAccessibleName(hit.word + (hit.translation.isEmpty() ? QString() : QStringLiteral(" · ") + hit.translation));
        setFocusPolicy(Qt::StrongFocus);
        // The same radius as the painted card, so the focus shape follows its corners.
        vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, Style::radius);
    }
    const words::VocabHit &hit() const { return m_hit; }

protected:
    void paintSurface(QPainter &p, std::optional<QColor> outline = std::nullopt)
    {
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = vesk::ui::Theme::surface();
        // Pressed goes before hovered, because a pressed button is normally hovered too. The fill
        // moves lighter in the dark theme and darker in the light one, further when pressed: a
        // brightness of 200 becomes 250 pressed and 230 hovered in the dark, while 216 pressed in
        // the light becomes 200.
        if (isDown())
            fill = vesk::ui::Theme::instance().isDark() ? fill.lighter(125) : fill.darker(108);
        else if (isHovered())
            fill = vesk::ui::Theme::instance().isDark() ? fill.lighter(115) : fill.darker(103);
        // Without an outline the card keeps CardStyle's own border colour; the match card passes
        // one to stand out.
        vesk::ui::CardStyle card{.radius = Style::radius, .fill = fill, .borderWidth = 1.5};
        if (outline)
            card.border = *outline;
        vesk::ui::paintCard(p, QRectF(rect()), card);
    }
    words::VocabHit m_hit;
};

// The hit that matches the typed text, with its pill.
class MatchCard : public HitButton
{
public:
    // `inList` is fixed for the life of the card. When the word list changes, rebuildAnswer()
    // makes a new card instead of updating this one.
    MatchCard(const words::VocabHit &hit, bool inList, QWidget *parent)
        : HitButton(hit, parent)
        , m_inList(inList)
    {
        setObjectName(QStringLiteral("matchCard"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleDescription(pillText());
    }
    QString pillText() const { return m_inList ? QStringLiteral("IN YOUR LIST") : QStringLiteral("MATCH"); }
    QSize sizeHint() const override
    {
        // Two text lines with 2 between them, plus 14 above and 14 below: line heights of 22 and
        // 16 give 22 + 2 + 16 + 28 = 68. paintEvent() lays out the same lines, so a changed font
        // or gap has to change in both.
        const int h = int(QFontMetricsF(wordFont()).height() + 2 + QFontMetricsF(vesk::ui::systemFont(13)).height()) + 28;
        return {300, h};
    }

protected:
    static QFont wordFont() { return vesk::ui::systemFont(18, QFont::Bold); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor color = m_inList ? vesk::ui::Theme::success() : vesk::ui::Theme::accent();
        paintSurface(p, color);
        const QSize pill = vesk::ui::Pill::sizeFor(pillText());
        // The pill is placed first, from the right edge, and the text gets what remains. On a card
        // 400 wide a pill of 80 starts at 306, and the text may take 306 - 14 - 8 = 284. On a very
        // narrow card the width stops at 0 instead of going negative.
        const QRectF pillRect(width() - 14 - pill.width(), (height() - pill.height()) / 2.0, pill.width(), pill.height());
        vesk::ui::Pill::paint(p, pillRect, pillText(), color);
        const qreal textWidth = std::max<qreal>(0, pillRect.left() - 14 - 8);
        const QFont wf = wordFont();
        const QFont tf = vesk::ui::systemFont(13);
        const QFontMetricsF wm(wf);
        const QFontMetricsF tm(tf);
        // Centres the two lines as one block: at height 68 with lines of 22 and 16 the block is 40
        // high and starts at 14.
        const qreal top = (height() - (wm.height() + 2 + tm.height())) / 2;
        p.setFont(wf);
        p.setPen(vesk::ui::Theme::textPrimary());
        p.drawText(QRectF(14, top, textWidth, wm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   wm.elidedText(m_hit.word, Qt::ElideRight, textWidth));
        p.setFont(tf);
        p.setPen(vesk::ui::Theme::textSecondary());
        p.drawText(QRectF(14, top + wm.height() + 2, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tm.elidedText(m_hit.translation, Qt::ElideRight, textWidth));
    }

private:
    bool m_inList;
};

// One row under "DID YOU MEAN".
class SuggestionRow : public HitButton
{
public:
    SuggestionRow(const words::VocabHit &hit, QWidget *parent)
        : HitButton(hit, parent)
    {
        setObjectName(QStringLiteral("suggestionRow"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {300, int(QFontMetricsF(vesk::ui::systemFont(15)).height()) + 20}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintSurface(p);
        const qreal arrow = 12;
        // Leaves 14 at each side, the arrow and a gap of 8 before it. A row 300 wide gives the
        // text 252, ending at 266, and the arrow starts at 274.
        paintHit(p, QRectF(14, 0, width() - 28 - arrow - 8, height()), m_hit, vesk::ui::systemFont(15, QFont::DemiBold),
                 vesk::ui::systemFont(15));
        vesk::ui::icons::paint(p, QRectF(width() - 14 - arrow, (height() - arrow) / 2, arrow, arrow), QStringLiteral("arrow.right"),
                         vesk::ui::Theme::textSecondary());
    }
};

// A discover word.
class DiscoverChip : public HitButton
{
public:
    DiscoverChip(const words::VocabHit &hit, QWidget *parent)
        : HitButton(hit, parent)
    {
        setObjectName(QStringLiteral("discoverChip"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF wm(vesk::ui::systemFont(14, QFont::DemiBold));
        const QFontMetricsF tm(vesk::ui::systemFont(12));
        // Measures the same two pieces paintHit() draws, separator included, so the fonts here
        // have to match those in paintEvent().
        const qreal w = wm.horizontalAdvance(m_hit.word)
                        + (m_hit.translation.isEmpty() ? 0 : tm.horizontalAdvance(QStringLiteral(" · ") + m_hit.translation));
        // 24 is the padding of 12 on each side and 1 is slack for rounding: a text 95.3 wide gives
        // 96 + 25 = 121, and painting then has 97 to fill. Beyond 420 the chip stops growing and
        // paintHit() elides.
        return {std::min(int(std::ceil(w)) + 24 + 1, 420), int(std::ceil(wm.height())) + 16};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintSurface(p);
        paintHit(p, QRectF(12, 0, width() - 24, height()), m_hit, vesk::ui::systemFont(14, QFont::DemiBold), vesk::ui::systemFont(12));
    }
};

QLabel *sectionTitle(const QString &text, qreal size, QFont::Weight weight, QWidget *parent)
{
    // Section titles stay on one line, whatever wrapping the shared label helper sets.
    QLabel *label = vesk::ui::label(text, size, weight, vesk::ui::ColorToken::TextSecondary, parent);
    label->setWordWrap(false);
    return label;
}

} // namespace

// Builds the fixed parts of the screen once; later calls fill, show or hide them. refreshBooks()
// and refresh() come last because they write to the picker, the labels and the answer area, which
// must exist by then. No request is sent from here: the search and the discover words wait for
// appeared().
AddWordSearchView::AddWordSearchView(APIClient &client, words::WordsStore &words, books::BooksStore *books, QString initialQuery, QWidget *parent)
    : QWidget(parent)
    , m_client(client)
    , m_words(words)
    , m_books(books)
    , m_initialQuery(std::move(initialQuery))
{
    setObjectName(QStringLiteral("addWordSearch"));
    vesk::ui::fillBackground(this, vesk::ui::ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    // What scrolls starts below the sheet's close button, never under it.
    outer->setContentsMargins(0, vesk::ui::SheetMetrics::closeBand, 0, 0);
    outer->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, which is what lets the horizontal scroll bar be
    // off: the column only grows downwards.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Style::padX, 0, Style::padX, 20);
    column->setSpacing(Style::spacing);

    // Header
    auto *header = new QVBoxLayout;
    header->setSpacing(6);
    QLabel *title = vesk::ui::label(QStringLiteral("What's the word?"), 24, QFont::Bold, vesk::ui::ColorToken::TextPrimary, content);
    header->addWidget(title);
    header->addWidget(vesk::ui::label(QStringLiteral("Type an English word or phrase. We check it, save it and open its card "
                                               "while AI writes the translation."),
                                14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, content));
    column->addLayout(header);

    // Input row
    auto *input = new vesk::ui::Panel(vesk::ui::ColorToken::Surface, Style::radius, content);
    input->setObjectName(QStringLiteral("addWordInput"));
    input->setMinimumHeight(50);
    auto *inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(14, 0, 14, 0);
    inputRow->setSpacing(8);
    auto *magnifier = new QLabel(input);
    // A pixmap has its colour fixed when it is made, so it is made inside the followTheme callback
    // and not once here. The label's own pixel ratio keeps it sharp on scaled screens.
    vesk::ui::followTheme(magnifier, [magnifier] {
        magnifier->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("magnifyingglass"), vesk::ui::Theme::textSecondary(), 16,
                                               magnifier->devicePixelRatioF()));
    });
    inputRow->addWidget(magnifier);
    m_field = new QLineEdit(input);
    m_field->setObjectName(QStringLiteral("addWordField"));
    m_field->setPlaceholderText(QStringLiteral("e.g. serendipity"));
    m_field->setFont(vesk::ui::systemFont(16));
    m_field->setFrame(false);
    m_field->setAccessibleName(QStringLiteral("What's the word?"));
    inputRow->addWidget(m_field, 1);
    m_busySpinner = new vesk::ui::Spinner(input, 18);
    m_busySpinner->setObjectName(QStringLiteral("addWordBusy"));
    m_busySpinner->hide();
    inputRow->addWidget(m_busySpinner);
    column->addWidget(input);

    // Book row
    m_bookRow = new vesk::ui::Panel(vesk::ui::ColorToken::Surface, Style::radius, content);
    m_bookRow->setObjectName(QStringLiteral("addWordBookRow"));
    m_bookRow->setMinimumHeight(44);
    auto *bookLayout = new QHBoxLayout(m_bookRow);
    bookLayout->setContentsMargins(14, 0, 14, 0);
    bookLayout->setSpacing(6);
    auto *bookIcon = new QLabel(m_bookRow);
    vesk::ui::followTheme(bookIcon, [bookIcon] {
        bookIcon->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("book.closed"), vesk::ui::Theme::textSecondary(), 14,
                                              bookIcon->devicePixelRatioF()));
    });
    bookLayout->addWidget(bookIcon);
    bookLayout->addWidget(sectionTitle(QStringLiteral("Book"), 14, QFont::Normal, m_bookRow));
    bookLayout->addStretch(1);
    m_bookPicker = new vesk::ui::Picker(m_bookRow);
    m_bookPicker->setObjectName(QStringLiteral("addWordBook"));
    m_bookPicker->setAccessibleName(QStringLiteral("Book"));
    // The picker grows with its widest title, and the maximum below stops a long book title from
    // stretching the row.
    m_bookPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_bookPicker->setMaximumWidth(320);
    bookLayout->addWidget(m_bookPicker);
    column->addWidget(m_bookRow);

    // Answer area and error line
    m_answer = new QWidget(content);
    m_answer->setObjectName(QStringLiteral("addWordAnswer"));
    m_answerLayout = new QVBoxLayout(m_answer);
    m_answerLayout->setContentsMargins(0, 0, 0, 0);
    m_answerLayout->setSpacing(12);
    column->addWidget(m_answer);
    m_error = vesk::ui::label(QString(), 13, QFont::Normal, vesk::ui::ColorToken::Danger, content);
    m_error->setObjectName(QStringLiteral("addWordError"));
    // The line can show an error's own description, so it is read as plain text and angle brackets
    // in it stay visible.
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error);

    // Discover section
    m_discover = new QWidget(content);
    m_discover->setObjectName(QStringLiteral("addWordDiscover"));
    auto *discoverColumn = new QVBoxLayout(m_discover);
    discoverColumn->setContentsMargins(0, 0, 0, 0);
    discoverColumn->setSpacing(10);
    auto *discoverHeader = new QHBoxLayout;
    discoverHeader->addWidget(sectionTitle(localized(QStringLiteral("words.discoverWords")).toUpper(), 12, QFont::DemiBold, m_discover));
    discoverHeader->addStretch(1);
    auto *shuffle = new vesk::ui::LinkButton(QStringLiteral("Shuffle"), vesk::ui::systemFont(12, QFont::DemiBold), m_discover);
    shuffle->setObjectName(QStringLiteral("addWordShuffle"));
    m_shuffle = shuffle;
    // Shuffle fetches a new set of words; it does not just reorder the chips on screen.
    connect(m_shuffle, &QAbstractButton::clicked, this, &AddWordSearchView::loadRandom);
    discoverHeader->addWidget(m_shuffle);
    discoverColumn->addLayout(discoverHeader);
    m_chips = new QWidget(m_discover);
    // Installs itself on m_chips. rebuildDiscover() casts that widget's layout back to FlowLayout
    // without a check, so a change of layout type has to be made there too.
    new vesk::ui::FlowLayout(8, m_chips);
    discoverColumn->addWidget(m_chips);
    m_discover->hide();
    column->addWidget(m_discover);
    column->addStretch(1);

    scroll->setWidget(content);
    vesk::ui::styleScrollBar(scroll->verticalScrollBar());
    outer->addWidget(scroll, 1);

    // Bottom bar
    auto *bar = new QWidget(this);
    // The bar is a sibling of the scroll area, not part of its content, so the button stays in
    // place however long the suggestions get.
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(Style::padX, 8, Style::padX, 8 + 8);
    m_addButton = new vesk::ui::PrimaryButton(QStringLiteral("Add word"), bar);
    m_addButton->setObjectName(QStringLiteral("addWordButton"));
    connect(m_addButton, &QAbstractButton::clicked, this, &AddWordSearchView::submit);
    barLayout->addWidget(m_addButton);
    outer->addWidget(bar);

    connect(m_field, &QLineEdit::textChanged, this, &AddWordSearchView::onTextChanged);
    // Return reaches submit() even while the button is disabled, which is why submit() asks
    // canSubmit() itself.
    connect(m_field, &QLineEdit::returnPressed, this, &AddWordSearchView::submit);
    // The "None" row carries an invalid QVariant, and an index of -1 yields one as well; both mean
    // no book. Book rows carry the book's id.
    connect(m_bookPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant id = m_bookPicker->itemData(index);
        m_state.bookId = id.isValid() && !id.isNull() ? std::optional<QString>(id.toString()) : std::nullopt;
    });
    if (m_books)
        connect(m_books, &books::BooksStore::booksChanged, this, &AddWordSearchView::refreshBooks);
    // Whether a match is already in the list decides its pill and outline, so a change of the list
    // has to rebuild the answer even when the query stays the same.
    connect(&m_words, &words::WordsStore::wordsChanged, this, &AddWordSearchView::rebuildAnswer);
    refreshBooks();
    refresh();
}

AddWordSearchView::~AddWordSearchView()
{
    // Cuts a pending delay short. A request already sent runs on, and its coroutine finds the
    // QPointer empty.
    stopSearch();
}

QList<QAbstractButton *> AddWordSearchView::answerButtons() const
{
    QList<QAbstractButton *> buttons;
    // Replaced widgets remain children until their deferred deletion, so the search would still
    // find them; the mark set in rebuildAnswer() leaves them out.
    for (QAbstractButton *b : m_answer->findChildren<QAbstractButton *>())
        if (!b->property("veskStale").toBool())
            buttons.append(b);
    return buttons;
}

QList<QAbstractButton *> AddWordSearchView::discoverChips() const
{
    QList<QAbstractButton *> chips;
    // Skips chips already replaced but not yet deleted, as answerButtons() does.
    for (QAbstractButton *b : m_chips->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (!b->property("veskStale").toBool())
            chips.append(b);
    return chips;
}

void AddWordSearchView::appeared()
{
    // A new number for each showing: a discover load started in an earlier one sees the difference
    // and writes nothing.
    ++m_appearance;
    const QString initial = vesk::text::trimmedWhitespace(m_initialQuery);
    // The initial query fills only an empty field, so text left from an earlier showing is kept.
    // In that case no textChanged arrives, and the search that disappeared() stopped has to be
    // started by hand.
    if (m_field->text().isEmpty() && !initial.isEmpty())
        m_field->setText(initial); // starts the search
    else
        startSearch();
    m_field->setFocus();
    loadRandom();
    if (m_books)
        m_books->load(false);
}

void AddWordSearchView::disappeared()
{
    // Outdates a discover load still on its way; stopSearch() does the same for the search. An add
    // in progress is left alone.
    ++m_appearance;
    stopSearch();
}

void AddWordSearchView::onTextChanged(const QString &text)
{
    m_state.query = text;
    // Typing takes the warning card and the error line away.
    m_state.error.reset();
    m_state.notEnglish.reset();
    // Compares trimmed texts, so a space typed after "cat" neither restarts the delay nor sends a
    // second search.
    if (m_state.trimmedQuery() != m_searchedFor)
        startSearch();
    refresh();
}

void AddWordSearchView::stopSearch()
{
    // Raised before the stop request, so a coroutine that is resumed by request_stop() itself
    // already sees that it was replaced.
    ++m_searchGeneration;
    if (m_searchStop) {
        m_searchStop->request_stop();
        m_searchStop.reset();
    }
}

void AddWordSearchView::startSearch()
{
    // At most one search is current: the previous one is outdated before the new one takes its
    // number and its stop token.
    stopSearch();
    m_searchStop = std::make_unique<std::stop_source>();
    // Recorded now and not after the delay, so onTextChanged() compares with the search that is
    // still waiting.
    m_searchedFor = m_state.trimmedQuery();
    // The lambda captures nothing and takes its values as parameters. A coroutine copies its
    // parameters into its frame, whereas captures would live in the closure, which is gone at the
    // end of this statement while the coroutine still waits.
    [](QPointer<AddWordSearchView> self, quint64 generation, std::stop_token stop) -> QCoro::Task<> {
        // Waits for a pause in the typing; a newer change ends this one here.
        const bool waited = co_await Clock::instance().sleep(Millis(kSearchDelayMs), stop);
        if (!waited || !self || self->m_searchGeneration != generation)
            co_return;
        const QString q = self->m_state.trimmedQuery();
        // Too short to search: the hits of a longer, earlier text are cleared, or they would stay
        // on screen after the user deletes most of it.
        if (!AddWordSearchState::isLongEnough(q)) {
            self->m_state.liveResults.clear();
            self->refresh();
            co_return;
        }
        self->m_state.liveLoading = true;
        self->refresh();
        QList<words::VocabHit> hits;
        try {
            // The stop token is not passed on, so stopSearch() interrupts only the delay. A
            // request under way finishes, and the generation check below decides whether its hits
            // count.
            hits = co_await words::WordsAPI::searchVocabulary(q, self->m_client);
        } catch (...) {
            hits.clear(); // a failed search shows nothing
        }
        if (!self)
            co_return;
        // A search that was replaced meanwhile writes no results, but its loading ends.
        if (self->m_searchGeneration == generation)
            self->m_state.liveResults = hits.mid(0, AddWordSearchState::kMaxHits);
        self->m_state.liveLoading = false;
        self->refresh();
    }(this, m_searchGeneration, m_searchStop->get_token());
}

void AddWordSearchView::loadRandom()
{
    // Takes its values as parameters for the same reason as the search coroutine: they have to
    // outlive this call.
    [](QPointer<AddWordSearchView> self, quint64 appearance) -> QCoro::Task<> {
        QList<words::VocabHit> hits;
        try {
            hits = co_await words::WordsAPI::randomVocabulary(AddWordSearchState::kDiscoverFetched, self->m_client);
        } catch (...) {
            hits.clear(); // no section
        }
        if (!self || self->m_appearance != appearance)
            co_return;
        // Shuffled before the cut, so the chips are not just the first words of the answer. mid()
        // copes with fewer words than asked for, and a failed load leaves an empty list, which
        // removes the earlier chips.
        std::shuffle(hits.begin(), hits.end(), *QRandomGenerator::global());
        self->m_state.randomChips = hits.mid(0, AddWordSearchState::kDiscoverShown);
        self->rebuildDiscover();
        self->refresh();
    }(this, m_appearance);
}

void AddWordSearchView::submit()
{
    // The raw query goes on to add(), which trims it.
    if (m_state.canSubmit())
        add(m_state.query);
}

void AddWordSearchView::add(const QString &text)
{
    // Field text, match card, suggestion row and discover chip all come through here, so the
    // checks are made here and not by the callers. Chips are not disabled during an add; a click
    // on one then ends at the busy test.
    const QString word = vesk::text::trimmedWhitespace(text);
    if (!AddWordSearchState::isLongEnough(word) || m_state.busy)
        return;
    // Set before the coroutine starts, so a second click cannot begin another add while the first
    // waits for its answer.
    m_state.busy = true;
    m_state.error.reset();
    m_state.notEnglish.reset();
    refresh();
    // Not bound to the screen: closed meanwhile, the saved word still reaches the list.
    [](QPointer<AddWordSearchView> self, QPointer<words::WordsStore> words, QString word,
       std::optional<QString> bookId, APIClient &client) -> QCoro::Task<> {
        // Results are gathered in locals because the view may be gone when the answer comes. By
        // the end exactly one of the three is set: an error, a not-English notice or a route.
        std::optional<QString> error;
        std::optional<NotEnglish> notEnglish;
        std::optional<AddWordRoute> route;
        try {
            // knownWordIds() runs before the request is sent, so a word this add saves cannot be
            // among the known ids.
            const words::QuickAddResult answer = co_await quickAddOnce(word, bookId, knownWordIds(words), client);
            if (answer.notEnglish()) {
                // Missing suggestions become an empty list, for which the card shows its spelling
                // hint.
                notEnglish = NotEnglish{word, answer.suggestions.value_or(QList<words::VocabHit>{})};
            } else if (!answer.word) {
                error = kCouldNotAdd;
            } else {
                if (words)
                    words->upsert(*answer.word);
                // The route carries the text of the saved word, which may differ from what was
                // typed; `from` goes along so that the word screen can show a note about it.
                route = AddWordRoute{answer.word->word, answer.from};
            }
        } catch (const Error &e) {
            error = vesk::text::boundedMessage(e.description());
        } catch (...) {
            error = kCouldNotAdd;
        }
        if (!self)
            co_return;
        self->m_state.busy = false;
        self->m_state.error = error;
        self->m_state.notEnglish = notEnglish;
        self->refresh();
        // Comes last: the busy state is already cleared, so the screen is usable when the user
        // returns to it, and nothing touches the view afterwards should a receiver close it.
        if (route)
            Q_EMIT self->routeRequested(*route);
    }(this, &m_words, word, m_state.bookId, m_client);
}

void AddWordSearchView::refreshBooks()
{
    const bool hasBooks = m_books && !m_books->books().isEmpty();
    m_bookRow->setVisible(hasBooks);
    const std::optional<QString> chosen = m_state.bookId;
    // clear() and addItem() move the current index. Unblocked, those signals would reach the
    // picker's handler and overwrite the chosen book before it is looked up in the new list.
    QSignalBlocker block(m_bookPicker);
    m_bookPicker->clear();
    m_bookPicker->addItem(QStringLiteral("None"), QVariant());
    int selected = 0;
    if (m_books) {
        for (const books::Book &book : m_books->books()) {
            m_bookPicker->addItem(book.title, book.id);
            // count() - 1 is the row just added: "None" is row 0, so the third book is row 3.
            // Testing for 0 keeps the first match if an id occurs twice.
            if (chosen && *chosen == book.id && selected == 0)
                selected = m_bookPicker->count() - 1;
        }
    }
    m_bookPicker->setCurrentIndex(selected);
    // A chosen book that left the list is no longer the source.
    if (selected == 0)
        m_state.bookId.reset();
}

void AddWordSearchView::refresh()
{
    // Sets each control from m_state alone, so it can be called after any change. It also replaces
    // the answer widgets, on each keystroke too, so pointers to them must not be kept across a
    // call.
    m_addButton->setText(m_state.busy ? QStringLiteral("Checking…") : QStringLiteral("Add word"));
    m_addButton->setEnabled(m_state.canSubmit());
    m_busySpinner->setVisible(m_state.busy);
    m_error->setVisible(m_state.error.has_value());
    m_error->setText(m_state.error.value_or(QString()));
    m_discover->setVisible(m_state.showsDiscover());
    rebuildAnswer();
}

void AddWordSearchView::rebuildAnswer()
{
    // The widgets of the last answer go once the current event is over (one of them may be the
    // button being clicked).
    for (QWidget *old : m_answer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Hidden at once, so it takes no room beside the new answer until it is deleted. A second
        // rebuild within the same event meets it again, and a repeated deleteLater() does no harm.
        old->hide();
        old->setProperty("veskStale", true);
        // The buttons are marked as well as their container, because answerButtons() searches all
        // levels and looks only at the button's own property.
        for (QAbstractButton *b : old->findChildren<QAbstractButton *>())
            b->setProperty("veskStale", true);
        old->deleteLater();
    }
    auto addHitButton = [this](HitButton *button, QLayout *layout) {
        // The word is copied into the lambda: add() calls refresh(), which discards this very
        // button while its click is still being handled.
        connect(button, &QAbstractButton::clicked, this, [this, word = button->hit().word] { add(word); });
        layout->addWidget(button);
    };
    auto suggestionList = [&](const QList<words::VocabHit> &hits) {
        auto *list = new QWidget(m_answer);
        list->setObjectName(QStringLiteral("suggestionList"));
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(sectionTitle(QStringLiteral("DID YOU MEAN"), 11, QFont::Bold, list));
        for (const words::VocabHit &hit : hits)
            addHitButton(new SuggestionRow(hit, list), column);
        m_answerLayout->addWidget(list);
    };

    switch (m_state.answer()) {
    case AddWordSearchState::Answer::Nothing:
        break;
    // m_state.notEnglish is read without a check here, and exactMatch() likewise under Match, so
    // answer() may return these values only while the data behind them is present.
    case AddWordSearchState::Answer::NotEnglishCard: {
        auto *card = new vesk::ui::Panel(vesk::ui::ColorToken::Warning, Style::radius, m_answer);
        card->setObjectName(QStringLiteral("notEnglishCard"));
        card->setFill(vesk::ui::ColorToken::Warning, 0.1);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        auto *icon = new QLabel(card);
        vesk::ui::followTheme(icon, [icon] {
            icon->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), vesk::ui::Theme::warning(), 14,
                                              icon->devicePixelRatioF()));
        });
        line->addWidget(icon, 0, Qt::AlignTop);
        QLabel *text = vesk::ui::label(notEnglishText(m_state.notEnglish->word), 14, QFont::DemiBold, vesk::ui::ColorToken::Warning, card);
        text->setObjectName(QStringLiteral("notEnglishText"));
        // The sentence is made from the typed word, so plain text keeps input such as <b> from
        // being taken as markup.
        text->setTextFormat(Qt::PlainText);
        line->addWidget(text, 1);
        column->addLayout(line);
        // The hint stands in for missing suggestions; when there are some, they follow as a list
        // below the card, not inside it.
        if (m_state.notEnglish->suggestions.isEmpty()) {
            QLabel *hint = vesk::ui::label(QStringLiteral("Check the spelling and try again."), 13, QFont::Normal,
                                     vesk::ui::ColorToken::TextSecondary, card);
            hint->setObjectName(QStringLiteral("notEnglishHint"));
            column->addWidget(hint);
        }
        m_answerLayout->addWidget(card);
        if (!m_state.notEnglish->suggestions.isEmpty())
            suggestionList(m_state.notEnglish->suggestions);
        break;
    }
    case AddWordSearchState::Answer::LookingUp: {
        auto *row = new vesk::ui::Panel(vesk::ui::ColorToken::Surface, Style::radius, m_answer);
        row->setObjectName(QStringLiteral("lookingUp"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->setSpacing(8);
        layout->addWidget(new vesk::ui::Spinner(row, 16));
        layout->addWidget(sectionTitle(QStringLiteral("Looking up…"), 13, QFont::Normal, row));
        layout->addStretch(1);
        m_answerLayout->addWidget(row);
        break;
    }
    case AddWordSearchState::Answer::Match: {
        const words::VocabHit hit = *m_state.exactMatch();
        auto *holder = new QWidget(m_answer);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        // The list is asked at the moment the card is built; the wordsChanged connection keeps the
        // answer current by building again.
        addHitButton(new MatchCard(hit, m_words.contains(hit.word), holder), layout);
        m_answerLayout->addWidget(holder);
        break;
    }
    case AddWordSearchState::Answer::Suggestions:
        suggestionList(m_state.otherMatches());
        break;
    }
    m_answer->setVisible(m_state.answer() != AddWordSearchState::Answer::Nothing);
}

void AddWordSearchView::rebuildDiscover()
{
    auto *flow = static_cast<vesk::ui::FlowLayout *>(m_chips->layout());
    for (QWidget *old : m_chips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Taken out of the flow straight away, so chips that wait for deletion hold no place among
        // the new ones.
        flow->removeWidget(old);
        old->hide();
        old->setProperty("veskStale", true);
        old->deleteLater();
    }
    // Runs only after a discover load. refresh() merely shows or hides the section, so typing
    // leaves the chips as they are.
    for (const words::VocabHit &hit : m_state.randomChips) {
        auto *chip = new DiscoverChip(hit, m_chips);
        connect(chip, &QAbstractButton::clicked, this, [this, word = hit.word] { add(word); });
        flow->addWidget(chip);
    }
}

} // namespace vesk::addword::ui
