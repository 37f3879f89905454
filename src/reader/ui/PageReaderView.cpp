/*
 * Builds the screen for one page of a book and keeps it in step with the books store, the settings
 * and the reading state. A store change runs refresh(), which asks the builder for a layout when
 * the text or the marked vocabulary changed; the built layout goes into the reading state, whose
 * signals make refreshInputs() feed the text view. Taps travel the other way: the text view
 * reports them to the state, and a change of focus there redraws the text, swaps the side panel
 * and opens or closes the sentence sheet. Editing is run by PageEditing, and showEditing() only
 * turns its state into widgets.
 */
#include "reader/ui/PageReaderView.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "reader/ui/PageDeletion.h"
#include "reader/ui/PageEditing.h"
#include "reader/ui/PhotoOverlay.h"
#include "reader/ui/ReaderHelpSheet.h"
#include "reader/ui/ReadingTextView.h"
#include "reader/ui/SentenceRevealer.h"
#include "reader/ui/VocabSheet.h"
#include "reader/ui/WordLookupSheet.h"
#include "sentences/SentenceCaches.h"
#include "ui/BarButton.h"
#include "ui/Card.h"
#include "ui/FittedLabel.h"
#include "ui/HoverButton.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "ui/WindowToolbar.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

namespace vesk::reader::ui {

using vesk::ui::ColorToken;

namespace {

// Sizes in logical pixels. The margins read left, top, right, bottom, and maxWidth counts the left
// and right ones in. sideShare is a part of the window's width, which updateSideWidth() holds
// between sideMin and sideMax.
struct Style
{
    static constexpr int maxWidth = 1216;
    static constexpr int readingMaxWidth = 780;
    static constexpr int columnSpacing = 16;
    static constexpr QMargins pageMargins{20, 4, 20, 16};
    static constexpr int headerSpacing = 10;
    static constexpr int actionSpacing = 14;
    static constexpr int textPadding = 20;
    static constexpr int editorPadding = 14;
    static constexpr qreal cardRadius = 18;
    static constexpr double sideShare = 0.3;
    static constexpr int sideMin = 300;
    static constexpr int sideMax = 420;
    static constexpr int fontButton = 44;
};

// For keys without placeholders; refresh() calls localized() directly where it has values to fill
// in.
QString L(const char *key)
{
    return localized(QString::fromLatin1(key));
}

vesk::ui::IconCapsuleButton *actionButton(const QString &icon, const QString &text, ColorToken ink, QWidget *parent)
{
    vesk::ui::IconCapsuleStyle style;
    style.font = vesk::ui::systemFont(12.5, QFont::DemiBold);
    style.height = 28;
    style.padX = 10;
    style.iconSize = 12;
    style.foreground = ink;
    return new vesk::ui::IconCapsuleButton(icon, text, style, parent);
}

// The round icon buttons of the font-size control.
class FontStepButton : public vesk::ui::HoverButton
{
public:
    FontStepButton(QString icon, const QString &label, QWidget *parent) : HoverButton(parent), m_icon(std::move(icon))
    {
        setAccessibleName(label);
        setToolTip(label);
        setFixedSize(Style::fontButton, Style::fontButton);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Disabled is tested first, so a button that has reached the end of the font range stays
        // faint even if it is still held down.
        if (!isEnabled())
            p.setOpacity(0.35);
        else if (isDown())
            p.setOpacity(0.7);
        // The icon's place is worked out by hand for the 44 pixel button: 13 + 18 + 13 = 44
        // centres it. A change to Style::fontButton needs a new rectangle here.
        vesk::ui::icons::paint(p, QRectF(13, 13, 18, 18), m_icon, vesk::ui::Theme::textPrimary());
    }

private:
    QString m_icon;
};

// A rounded surface card with a hairline border: the side panel (radius 18) and, as a capsule,
// the font-size control.
class SurfaceFrame : public vesk::ui::ThemedWidget
{
public:
    explicit SurfaceFrame(std::optional<qreal> radius, QWidget *parent = nullptr) : ThemedWidget(parent), m_radius(radius) {}

protected:
    // Without a radius the corners follow the height. The font control is 44 pixels high, which
    // gives (44 - 1) / 2 = 21.5: half of the 43 pixels left once the outline is moved in by half a
    // pixel on both sides, so the ends come out as full half circles.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The outline runs half a pixel inside the edge.
        vesk::ui::paintCard(p, QRectF(rect()),
                            {.radius = m_radius.value_or((height() - 1) / 2.0), .border = vesk::ui::ColorToken::Border});
    }

private:
    std::optional<qreal> m_radius; // none: a capsule
};

// The font-size control's capsule, with a divider between its two buttons.
class FontControl : public SurfaceFrame
{
public:
    explicit FontControl(QWidget *parent) : SurfaceFrame(std::nullopt, parent) {}

protected:
    // The base class paints first and its painter is gone before this one starts, as a widget
    // takes one active painter at a time. The divider is 20 pixels long and centred: at a height
    // of 44 it runs from 12 to 32.
    void paintEvent(QPaintEvent *event) override
    {
        SurfaceFrame::paintEvent(event);
        QPainter p(this);
        p.setPen(QPen(vesk::ui::Theme::border(), 1));
        const qreal x = width() / 2.0;
        p.drawLine(QPointF(x, (height() - 20) / 2.0), QPointF(x, (height() + 20) / 2.0));
    }
};

} // namespace

// The light paper card behind the page text, accent-rimmed while editing.
class PaperCard : public QWidget
{
public:
    using QWidget::QWidget;
    // The card only changes its rim here; showEditing() switches the content on top of it.
    void setEditing(bool editing)
    {
        m_editing = editing;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        vesk::ui::paintCard(p, QRectF(rect()),
                            {.radius = Style::cardRadius,
                             .fill = ColorToken::ReaderPaper,
                             .border = m_editing ? ColorToken::Accent : ColorToken::ReaderPaperRim,
                             .borderWidth = m_editing ? 1.5 : 1.0});
    }

private:
    bool m_editing = false;
};

// services.defaults must be set, as it is used without a check, while books, settings and words
// may be null. readsBySentence() already runs in the initialiser list and reads m_services, so
// m_services has to stay declared before m_bySentenceValue. The order of the body matters too:
// PageEditing takes the editor that buildPageView() creates, and refresh() needs both m_edit and
// the toolbar items.
PageReaderView::PageReaderView(QString bookId, QString pageId, ReaderServices services, QWidget *parent)
    : QWidget(parent)
    , m_bookId(std::move(bookId))
    , m_pageId(std::move(pageId))
    , m_services(std::move(services))
    , m_bySentenceValue(readsBySentence())
{
    setObjectName(QStringLiteral("pageReader"));
    vesk::ui::fillBackground(this, ColorToken::Background);
    // The visited sentences are read once, when the page opens.
    const QStringList keys = sentences::SentenceCaches(*m_services.defaults).visitedKeys();
    m_state = new ReadingState(m_pageId, QSet<QString>(keys.cbegin(), keys.cend()), this);
    m_builder = new ReadingLayoutBuilder(this);
    connect(m_builder, &ReadingLayoutBuilder::built, this, [this](const ReadingLayout &layout) { m_state->setLayout(layout); });
    connect(m_state, &ReadingState::layoutChanged, this, &PageReaderView::refreshInputs);
    connect(m_state, &ReadingState::focusChanged, this, [this] {
        refreshInputs();
        refreshPanel();
        refreshSentenceSheet();
    });
    // The lambda keeps its own SentenceCaches for as long as the connection lives, so nothing else
    // has to own it. The set handed to m_state above is not read again from here.
    connect(m_state, &ReadingState::sentenceVisited, this,
            [caches = sentences::SentenceCaches(*m_services.defaults)](const QString &sentence) mutable {
                caches.markVisited(sentence);
            });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);

    // The spinner has to be added first: refresh() and showsPage() rely on index 0 being the
    // spinner and index 1 the page.
    auto *loading = new QWidget(m_views);
    loading->setObjectName(QStringLiteral("readerLoading"));
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new vesk::ui::Spinner(loading, 24), 0, Qt::AlignCenter);
    m_views->addWidget(loading);

    auto *pageView = new QWidget(m_views);
    pageView->setObjectName(QStringLiteral("readerPage"));
    buildPageView(pageView);
    m_views->addWidget(pageView);
    // The page's text is passed as a function, not as a string, so that PageEditing sees what the
    // store holds at the moment it asks, and nothing at all once the page has left the store.
    m_edit = new PageEditing(
        m_bookId, m_pageId, m_services, m_editor,
        [this]() -> std::optional<QString> {
            const std::optional<books::BookPage> page = currentPage();
            return page ? std::optional<QString>(page->text) : std::nullopt;
        },
        this);
    connect(m_edit, &PageEditing::editingChanged, this, &PageReaderView::showEditing);

    buildToolbar();

    if (m_services.books)
        connect(m_services.books, &books::BooksStore::detailChanged, this, [this](const QString &id) {
            if (id == m_bookId)
                refresh();
        });
    if (m_services.settings)
        connect(m_services.settings, &AppSettings::readerFontSizeChanged, this, &PageReaderView::refreshFont);
    refreshFont();
    // Shows at once what the store already holds. Without this call the spinner would stay until
    // the next detailChanged for this book.
    refresh();
}

// m_state and the sentence sheet still exist while this body runs, so their connections are cut
// before anything is closed. Otherwise the sheet's closed signal would call closeSentenceSheet(),
// and the state's answer could reach refreshPanel() in the middle of the teardown. Both sheets are
// held by QPointer, which is null for a sheet that is already gone.
PageReaderView::~PageReaderView()
{
    // The sheets go with the screen, without telling a screen that is half gone.
    m_state->disconnect(this);
    if (m_sheet)
        m_sheet->close();
    if (m_sentenceSheet) {
        m_sentenceSheet->disconnect(this);
        m_sentenceSheet->close();
    }
}

// Creates the widgets once and leaves them empty: refresh() fills the header, refreshInputs() the
// text and refreshPanel() the side panel. It must run before the other build steps and refreshes,
// since the members it sets have no initial value.
void PageReaderView::buildPageView(QWidget *host)
{
    auto *centre = new QHBoxLayout(host);
    centre->setContentsMargins(Style::pageMargins);
    centre->setSpacing(0);
    auto *row = new QWidget(host);
    // The margins lie outside this row, so they are taken off the limit: 1216 - 20 - 20 = 1176.
    row->setMaximumWidth(Style::maxWidth - Style::pageMargins.left() - Style::pageMargins.right());
    centre->addWidget(row, 1);
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(Style::columnSpacing);

    // Reading column.
    auto *reading = new QWidget(row);
    // In a reader that fills a window 1216 wide, the side column takes 364 and the gap 16 of the
    // row's 1176, which would leave 796; the limit holds the text at 780. At 1400 the side column
    // takes 420 and the text gets 740.
    reading->setMaximumWidth(Style::readingMaxWidth);
    auto *readingLayout = new QVBoxLayout(reading);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    readingLayout->setSpacing(Style::headerSpacing);

    m_header = new QWidget(reading);
    m_header->setObjectName(QStringLiteral("readerHeader"));
    // eventFilter() moves the side panel down by the header's height. It uses m_side without a
    // check, so the header must not be resized before m_side is created further down.
    m_header->installEventFilter(this);
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(Style::headerSpacing);
    m_pageLabel = vesk::ui::themedLabel(QString(), 13, QFont::Normal, ColorToken::TextSecondary, m_header);
    m_pageLabel->setObjectName(QStringLiteral("readerPageLabel"));
    m_pageLabel->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(m_pageLabel);
    auto *actionsRow = new QHBoxLayout();
    actionsRow->setSpacing(Style::actionSpacing);
    auto *caption = new vesk::ui::FittedLabel(L("books.extractedText").toUpper(), vesk::ui::systemFont(11, QFont::Bold), 0.7, m_header);
    vesk::ui::followTheme(caption, [caption] {
        QPalette p = caption->palette();
        p.setColor(QPalette::WindowText, vesk::ui::Theme::textSecondary());
        caption->setPalette(p);
    });
    actionsRow->addWidget(caption, 1);
    actionsRow->addSpacing(8);
    auto *photo = actionButton(QStringLiteral("photo"), L("books.original"), ColorToken::TextPrimary, m_header);
    photo->setObjectName(QStringLiteral("readerPhoto"));
    connect(photo, &QAbstractButton::clicked, this, &PageReaderView::showPhoto);
    m_photoButton = photo;
    actionsRow->addWidget(photo);
    auto *cancel = actionButton(QStringLiteral("xmark"), L("books.cancel"), ColorToken::TextSecondary, m_header);
    cancel->setObjectName(QStringLiteral("readerCancelEdit"));
    connect(cancel, &QAbstractButton::clicked, this, &PageReaderView::cancelEditing);
    m_cancelButton = cancel;
    actionsRow->addWidget(cancel);
    // One button both starts editing and saves: showEditing() swaps its icon and label, while the
    // click goes to toggleEditing() in either state.
    auto *edit = actionButton(QStringLiteral("pencil"), L("books.edit"), ColorToken::TextPrimary, m_header);
    edit->setObjectName(QStringLiteral("readerEdit"));
    connect(edit, &QAbstractButton::clicked, this, &PageReaderView::toggleEditing);
    m_editButton = edit;
    actionsRow->addWidget(edit);
    headerLayout->addLayout(actionsRow);
    readingLayout->addWidget(m_header);

    m_card = new PaperCard(reading);
    m_card->setObjectName(QStringLiteral("readerCard"));
    m_cardStack = new QStackedLayout(m_card);

    m_readingPane = new QWidget(m_card);
    auto *paneLayout = new QVBoxLayout(m_readingPane);
    // A child paints over its parent, so one pixel is left free at the sides and the top for the
    // rim that the card draws itself.
    paneLayout->setContentsMargins(1, 1, 1, 0);
    paneLayout->setSpacing(0);
    m_scroll = new QScrollArea(m_readingPane);
    m_scroll->setObjectName(QStringLiteral("readerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the viewport's child, textHost. Both have to be transparent, or
    // they would cover the paper that PaperCard paints.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    vesk::ui::styleScrollBar(m_scroll->verticalScrollBar());
    auto *textHost = new QWidget(m_scroll);
    auto *textLayout = new QVBoxLayout(textHost);
    textLayout->setContentsMargins(Style::textPadding, Style::textPadding, Style::textPadding, Style::textPadding);
    m_text = new ReadingTextView(textHost);
    textLayout->addWidget(m_text);
    // The scroll area stretches its content to the viewport's height. The stretch takes up the
    // spare room, so a short text stays at the top.
    textLayout->addStretch(1);
    m_scroll->setWidget(textHost);
    paneLayout->addWidget(m_scroll, 1);
    m_revealer = new SentenceRevealer(m_scroll, m_text, this);
    // The text view's reports go to the reading state, which decides what the panel shows.
    connect(m_text, &ReadingTextView::segmentTapped, m_state, &ReadingState::tap);
    connect(m_text, &ReadingTextView::segmentLongPressed, m_state, &ReadingState::longPress);
    connect(m_text, &ReadingTextView::phrasePicked, m_state, &ReadingState::pickPhrase);
    connect(m_text, &ReadingTextView::sentenceIconClicked, m_state, &ReadingState::openSentencePeek);

    auto *control = new FontControl(m_readingPane);
    control->setObjectName(QStringLiteral("readerFontControl"));
    auto *controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(0);
    m_minus = new FontStepButton(QStringLiteral("minus"), QStringLiteral("Decrease font size"), control);
    m_minus->setObjectName(QStringLiteral("readerFontMinus"));
    connect(m_minus, &QAbstractButton::clicked, this, &PageReaderView::decreaseFont);
    controlRow->addWidget(m_minus);
    m_plus = new FontStepButton(QStringLiteral("plus"), QStringLiteral("Increase font size"), control);
    m_plus->setObjectName(QStringLiteral("readerFontPlus"));
    connect(m_plus, &QAbstractButton::clicked, this, &PageReaderView::increaseFont);
    controlRow->addWidget(m_plus);
    auto *controlHost = new QHBoxLayout();
    controlHost->setContentsMargins(20, 14, 20, 14);
    controlHost->addStretch(1);
    controlHost->addWidget(control);
    controlHost->addStretch(1);
    paneLayout->addLayout(controlHost);
    m_cardStack->addWidget(m_readingPane);

    m_editor = new QPlainTextEdit(m_card);
    m_editor->setObjectName(QStringLiteral("readerEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    // A QPlainTextEdit types a tab character by default. The order set in showEditing(), from the
    // text to Save and then Cancel, counts on Tab leaving the editor.
    vesk::ui::tabLeavesEditor(m_editor);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; padding: %2px; }")
                                .arg(vesk::ui::Theme::color(ColorToken::ReaderInk).name())
                                .arg(Style::editorPadding));
    m_editor->viewport()->setAutoFillBackground(false);
    vesk::ui::styleScrollBar(m_editor->verticalScrollBar());
    m_cardStack->addWidget(m_editor);
    // Ctrl+Enter in the editor saves, as it does in the note editors.
    vesk::ui::submitOnEnter(m_editor, m_editButton);
    readingLayout->addWidget(m_card, 1);
    columns->addWidget(reading, 1);

    // Side column: room for the header, then the panel.
    m_side = new QWidget(row);
    m_side->setObjectName(QStringLiteral("readerSide"));
    auto *sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(Style::headerSpacing);
    m_panel = new SurfaceFrame(Style::cardRadius, m_side);
    m_panel->setObjectName(QStringLiteral("readerPanel"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    sideLayout->addWidget(m_panel, 1);
    columns->addWidget(m_side);
    updateSideWidth();
}

void PageReaderView::buildToolbar()
{
    m_toolbarItems = new QWidget(this);
    m_toolbarItems->setObjectName(QStringLiteral("readerToolbarItems"));
    auto *row = new QHBoxLayout(m_toolbarItems);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *help = new vesk::ui::BarButton(QStringLiteral("questionmark"), L("books.pageHelpTitle"), false, m_toolbarItems);
    help->setObjectName(QStringLiteral("readerHelp"));
    connect(help, &QAbstractButton::clicked, this, &PageReaderView::showHelp);
    m_helpButton = help;
    row->addWidget(help);
    auto *more = new vesk::ui::BarButton(QStringLiteral("ellipsis"), L("books.pageActions"), false, m_toolbarItems);
    more->setObjectName(QStringLiteral("readerMenu"));
    m_menuButton = more;
    row->addWidget(more);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("readerMenuItems"));
    m_bySentence = m_menu->addAction(QIcon(vesk::ui::icons::pixmap(QStringLiteral("text.alignleft"), vesk::ui::Theme::textPrimary(), 16, 2)),
                                     L("books.readBySentence"));
    m_bySentence->setCheckable(true);
    // Set before toggled is connected, so that showing the saved choice does not write it back to
    // the defaults.
    m_bySentence->setChecked(m_bySentenceValue);
    // The member changes before refreshInputs(), which reads it and not the stored setting.
    connect(m_bySentence, &QAction::toggled, this, [this](bool on) {
        m_bySentenceValue = on;
        setReadsBySentence(on);
        refreshInputs();
    });
    m_delete = m_menu->addAction(QIcon(vesk::ui::icons::pixmap(QStringLiteral("trash"), vesk::ui::Theme::danger(), 16, 2)),
                                 L("books.deletePage"));
    connect(m_delete, &QAction::triggered, this, &PageReaderView::askToDelete);
    // The menu opens 4 pixels below the button with their right edges in line: a button 40 wide
    // and a menu 200 wide give x = 40 - 200 = -160. The size hint is used because a menu that was
    // never shown has no real width yet.
    connect(more, &QAbstractButton::clicked, this, [this] {
        m_menu->popup(m_menuButton->mapToGlobal(QPoint(m_menuButton->width() - m_menu->sizeHint().width(), m_menuButton->height() + 4)));
    });
}

// Both appeared() and showEvent() call this, so it can run more than once for the same showing,
// each time with the same items.
void PageReaderView::placeToolbar()
{
    vesk::ui::setWindowToolbarItems(this, m_toolbarItems);
    vesk::ui::setWindowToolbarTitle(this, title());
}

// With nothing stored, reading by sentence is on. The text is drawn from m_bySentenceValue, which
// takes this value once, in the constructor.
bool PageReaderView::readsBySentence() const
{
    return m_services.defaults->boolean(QString::fromLatin1(kBySentenceKey)).value_or(true);
}

// Writes the stored setting only. The menu action's toggled handler is what also updates
// m_bySentenceValue and the text.
void PageReaderView::setReadsBySentence(bool on)
{
    m_services.defaults->set(QString::fromLatin1(kBySentenceKey), on);
}

std::optional<books::BookPage> PageReaderView::currentPage() const
{
    const books::BookPage *page = m_services.books ? m_services.books->page(m_bookId, m_pageId) : nullptr;
    if (!page)
        return std::nullopt;
    // Limiting is a pass over every item of the page's vocabulary, of any length: it is made once
    // for each new list the store holds (a list kept here cannot be freed and its address reused).
    if (!m_shortVocab || m_shortVocabOf.constData() != page->vocab.constData() || m_shortVocabOf.size() != page->vocab.size()) {
        // This copy shares its data with the store's list, so comparing address and size is enough
        // to spot a new list without looking at the items. If the store changes its list in place,
        // the sharing makes it move to new memory, and the address differs.
        m_shortVocabOf = page->vocab;
        m_shortVocab = page->limitingVocab(kMaxVocabWords).vocab;
    }
    books::BookPage shown = *page;
    shown.vocab = *m_shortVocab;
    return shown;
}

bool PageReaderView::showsPage() const
{
    return m_views->currentIndex() == 1;
}

QString PageReaderView::title() const
{
    const books::BookWithPages *book = m_services.books ? m_services.books->detail(m_bookId) : nullptr;
    return book ? book->title : QString();
}

// The cast relies on refreshPanel() setting m_panelMode and m_panelContent together; the same
// holds for lookupSheet() and peekBar().
VocabSheet *PageReaderView::vocabSheet() const
{
    return m_panelMode == PanelMode::Vocab ? static_cast<VocabSheet *>(m_panelContent) : nullptr;
}

WordLookupSheet *PageReaderView::lookupSheet() const
{
    return m_panelMode == PanelMode::Lookup ? static_cast<WordLookupSheet *>(m_panelContent) : nullptr;
}

QWidget *PageReaderView::peekBar() const
{
    return m_panelMode == PanelMode::Peek ? m_panelContent : nullptr;
}

int PageReaderView::sideWidth() const
{
    return m_side->width();
}

namespace {

// The running hash is the seed for the next item, so the order of the items counts as well as
// their content. An item without a category adds -1, which keeps it apart from one whose category
// has the value 0. Other fields of an item are left out: a change there reaches the vocabulary
// panel through setPage() but asks for no new layout.
QString layoutKeyOf(const books::BookPage &page, const QList<books::BookVocabItem> &marked)
{
    size_t vocabHash = 0;
    for (const books::BookVocabItem &item : marked) {
        vocabHash = qHashMulti(vocabHash, item.id, item.term);
        vocabHash = qHashMulti(vocabHash, item.category.value ? int(*item.category.value) : -1);
    }
    return page.id + QLatin1Char('|') + QString::number(qHash(page.text)) + QLatin1Char('|') + QString::number(marked.size())
        + QLatin1Char('|') + QString::number(vocabHash);
}

} // namespace

// Can be called at any time after construction, since it derives everything from the store and the
// editing state. The constructor, a change of the book and showEditing() call it.
void PageReaderView::refresh()
{
    const std::optional<books::BookPage> page = currentPage();
    // A hidden view in a window without a toolbar skips this; placeToolbar() sets the title when
    // the view is shown.
    if (isVisible() || vesk::ui::windowToolbarOf(this))
        vesk::ui::setWindowToolbarTitle(this, title());
    m_toolbarItems->setVisible(page.has_value());
    if (!page) {
        // Leaves the layout key and the panel as they are. If the page comes back with the same
        // text and marked items, the key still matches and the layout already in the state is used
        // again.
        m_views->setCurrentIndex(0);
        return;
    }
    m_views->setCurrentIndex(1);

    QString label = localized(QStringLiteral("books.page"), {{QStringLiteral("num"), page->pageNum}});
    if (page->printedPageLabel)
        label += QStringLiteral(" \u00B7 ") + localized(QStringLiteral("books.printedPageSuffix"), {{QStringLiteral("label"), *page->printedPageLabel}});
    m_pageLabel->setText(label);
    m_photoButton->setVisible(!isEditing() && page->photoUrl.has_value());
    m_cancelButton->setVisible(isEditing());

    // The text marks the items the vocabulary panel lists.
    const QList<books::BookVocabItem> marked = page->vocab.mid(0, VocabSheet::kMaxItems);
    const QString key = layoutKeyOf(*page, marked);
    if (key != m_layoutKey) {
        m_layoutKey = key;
        // The state gets the new text before the layout is requested, so that it already holds the
        // matching text when the built signal delivers the layout.
        m_state->setPageText(page->text);
        m_builder->request(page->text, marked);
    }
    // An open vocabulary sheet is updated in place rather than rebuilt. A look-up or a peek bar
    // depends on the focus and not on the page's list, so it is left alone; the vocabulary is read
    // afresh when the panel returns to it.
    if (VocabSheet *sheet = vocabSheet())
        sheet->setPage(*page);
    else if (m_panelMode == PanelMode::None)
        refreshPanel();
}

// The editor gets the same scaled size as the reading text, so switching to editing does not
// change the size of the letters: a setting of 18 gives 18 * 1.15 = 20.7 in both. The buttons are
// disabled at the ends of the range, 14 and 32.
void PageReaderView::refreshFont()
{
    const double size = m_services.settings ? m_services.settings->readerFontSize() : AppSettings::kDefaultReaderFontSize;
    m_minus->setEnabled(size > kMinFontSize);
    m_plus->setEnabled(size < kMaxFontSize);
    QFont serif = vesk::ui::systemFont(size * kTextScale);
    serif.setFamilies({QStringLiteral("serif")});
    serif.setStyleHint(QFont::Serif);
    m_editor->setFont(serif);
    refreshInputs();
}

// Changes only the setting; its readerFontSizeChanged signal then brings refreshFont(), which
// updates text and buttons. A size off the steps still ends on the limit: 15 gives max(13, 14) =
// 14. Without settings nothing happens.
void PageReaderView::decreaseFont()
{
    if (!m_services.settings)
        return;
    const double size = m_services.settings->readerFontSize();
    if (size <= kMinFontSize)
        return;
    m_services.settings->setReaderFontSize(std::max<double>(size - kFontStep, kMinFontSize));
}

// The mirror of decreaseFont(): from 31 it goes to min(33, 32) = 32.
void PageReaderView::increaseFont()
{
    if (!m_services.settings)
        return;
    const double size = m_services.settings->readerFontSize();
    if (size >= kMaxFontSize)
        return;
    m_services.settings->setReaderFontSize(std::min<double>(size + kFontStep, kMaxFontSize));
}

// Builds the inputs anew from the state, the sentence switch and the font size, so callers need
// not say which of them changed.
void PageReaderView::refreshInputs()
{
    const double size = m_services.settings ? m_services.settings->readerFontSize() : AppSettings::kDefaultReaderFontSize;
    m_text->setInputs(m_state->textInputs(m_bySentenceValue, size * kTextScale));
}

// m_services.peekBar must be set, which refreshPanel() checks before it chooses this mode. The
// callbacks copy the target because the reference points into the state's focus, which can move on
// while the bar is open, and they hold the view weakly in case they are called after it is gone.
QWidget *PageReaderView::makePeekBar(const sentences::PeekTarget &target)
{
    PeekActions actions;
    QPointer<PageReaderView> self(this);
    actions.onAsk = [self, target] {
        if (self)
            self->m_state->peekAsk(target);
    };
    actions.onWord = [self, target] {
        if (self)
            self->m_state->peekWord(target);
    };
    actions.onClose = [self] {
        if (self)
            self->m_state->resetReadingFocus();
    };
    actions.onTranslated = [self, target] {
        if (self)
            self->m_state->peekTranslated(target);
    };
    return m_services.peekBar(target, std::move(actions));
}

// A word look-up wins over a sentence peek, and the vocabulary is shown when there is neither.
// Content of the same kind and id is kept, so a focus change that does not concern the panel does
// not rebuild it; another word brings a new id and thus a new sheet. The vocabulary has the null
// id, so it is never replaced by itself.
void PageReaderView::refreshPanel()
{
    const ReadingFocus &focus = m_state->focus();
    PanelMode mode = PanelMode::Vocab;
    QUuid identity;
    if (focus.wordPeek) {
        mode = PanelMode::Lookup;
        identity = focus.wordPeek->id;
    } else if (focus.peek && m_services.peekBar) { // without the sentence tools a sentence shows no bar
        mode = PanelMode::Peek;
        identity = focus.peek->sentence.id;
    }
    if (mode == m_panelMode && identity == m_panelIdentity)
        return;
    QWidget *content = nullptr;
    if (mode == PanelMode::Vocab) {
        const std::optional<books::BookPage> page = currentPage();
        if (!page) {
            // Shown once the page is there.
            delete m_panelContent;
            m_panelContent = nullptr;
            // None is what makes refresh() call this method again when the page arrives. The
            // identity can keep its old value, because the mode chosen above is never None and so
            // the early return cannot match.
            m_panelMode = PanelMode::None;
            return;
        }
        content = new VocabSheet(*page, m_services);
    } else if (mode == PanelMode::Lookup) {
        QPointer<PageReaderView> self(this);
        content = new WordLookupSheet(
            *focus.wordPeek, m_services,
            [self] {
                if (self)
                    self->m_state->askAboutLookup();
            },
            [self] {
                if (self)
                    self->m_state->resetReadingFocus();
            });
    } else {
        content = makePeekBar(*focus.peek);
    }
    // Deleting a widget also takes it out of the panel's layout, so the panel holds one content at
    // a time.
    delete m_panelContent;
    m_panelContent = content;
    m_panelMode = mode;
    m_panelIdentity = identity;
    m_panel->layout()->addWidget(content);
    content->show();
}

// Makes the sheet follow the state's sentenceTarget: no target closes it, a target opens it, and a
// sheet that is already open is left as it is.
void PageReaderView::refreshSentenceSheet()
{
    const auto &target = m_state->focus().sentenceTarget;
    if (!target) {
        if (m_sentenceSheet)
            m_sentenceSheet->close();
        return;
    }
    if (m_sentenceSheet)
        return;
    QWidget *content = m_services.sentenceSheet ? m_services.sentenceSheet(*target) : nullptr;
    // With no sheet to show, the state is told to drop the target; otherwise it would go on
    // holding a target for a sheet that nobody can close.
    if (!content) {
        m_state->closeSentenceSheet();
        return;
    }
    m_sentenceSheet = vesk::ui::Sheet::present(this, content, vesk::ui::SheetKind::Standard);
    // When the learner closes the sheet, this clears the target in the state, so that the next
    // sentence can open a sheet again.
    connect(m_sentenceSheet, &vesk::ui::Sheet::closed, this, [this] { m_state->closeSentenceSheet(); });
}

// The photo and the help share m_sheet, so opening one closes the other. The sentence sheet has
// its own pointer because the reading state decides when it opens and closes.
vesk::ui::Sheet *PageReaderView::present(QWidget *content, vesk::ui::SheetKind kind)
{
    if (m_sheet)
        m_sheet->close();
    m_sheet = vesk::ui::Sheet::present(this, content, kind);
    return m_sheet;
}

void PageReaderView::showPhoto()
{
    const std::optional<books::BookPage> page = currentPage();
    if (!page)
        return;
    auto *overlay = new PhotoOverlay(page->photoUrl, m_services.images);
    present(overlay, vesk::ui::SheetKind::Full);
    // The overlay is created without a parent and gets its place on screen in present(), so the
    // focus is asked for afterwards.
    overlay->setFocus();
}

void PageReaderView::showHelp()
{
    present(new ReaderHelpSheet(), vesk::ui::SheetKind::Standard);
}

// Runs after PageEditing has changed its state and does not change that state itself. The closing
// refresh() relies on this, as it asks isEditing() whether to show the photo and Cancel buttons.
void PageReaderView::showEditing(bool editing)
{
    m_card->setEditing(editing);
    m_cardStack->setCurrentWidget(editing ? static_cast<QWidget *>(m_editor) : m_readingPane);
    if (auto *edit = qobject_cast<vesk::ui::IconCapsuleButton *>(m_editButton)) {
        edit->setIconName(editing ? QStringLiteral("checkmark") : QStringLiteral("pencil"));
        edit->setButtonText(editing ? L("books.save") : L("books.edit"));
    }
    // Save and Cancel sit above the page, yet while it is edited Tab goes on from the text to
    // Save, then Cancel; Shift+Tab from Save goes back to the text. Reading, the header's buttons
    // come first again.
    if (editing) {
        QWidget::setTabOrder(m_editor, m_editButton);
        QWidget::setTabOrder(m_editButton, m_cancelButton);
    } else {
        QWidget::setTabOrder(m_photoButton, m_cancelButton);
        QWidget::setTabOrder(m_cancelButton, m_editButton);
    }
    // Comes after the switch of the stack, since the editor is hidden while the reading pane is
    // the current one.
    if (editing)
        m_editor->setFocus();
    refresh();
}

bool PageReaderView::isEditing() const
{
    return m_edit->isEditing();
}

void PageReaderView::toggleEditing()
{
    m_edit->toggle();
}

bool PageReaderView::hasUnsavedChanges() const
{
    return m_edit->hasUnsavedChanges();
}

void PageReaderView::cancelEditing()
{
    m_edit->cancel();
}

// The page number falls back to 0 when the store does not hold the page.
void PageReaderView::askToDelete()
{
    const std::optional<books::BookPage> page = currentPage();
    askToDeletePage(this, m_services, m_bookId, m_pageId, page ? page->pageNum : 0);
}

void PageReaderView::appeared()
{
    placeToolbar();
    if (m_services.words)
        m_services.words->load(false);
}

// The width is worked out again here because the view may have been built before it was placed in
// its final window, whose width counts.
void PageReaderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeToolbar();
    updateSideWidth();
}

void PageReaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateSideWidth();
}

// Goes by the window's width, not the view's own: 900 gives 270 and is raised to 300, 1200 gives
// 360, and 1600 gives 480 and is cut to 420.
void PageReaderView::updateSideWidth()
{
    const QWidget *container = window() ? window() : this;
    const int width = std::clamp(int(container->width() * Style::sideShare), Style::sideMin, Style::sideMax);
    // The width alone could match by chance before it was ever fixed, so the minimum width is
    // compared too. Setting it only on a change spares a new layout pass on every resize.
    if (m_side->width() != width || m_side->minimumWidth() != width)
        m_side->setFixedWidth(width);
}

// The top margin repeats the reading column's header and the gap under it: a header 60 high gives
// 60 + 10 = 70. The event is only watched, not consumed, so the header still handles its own
// resize.
bool PageReaderView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::Resize) {
        // The panel's top lines up with the card's.
        m_side->layout()->setContentsMargins(0, m_header->height() + Style::headerSpacing, 0, 0);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk::reader::ui
