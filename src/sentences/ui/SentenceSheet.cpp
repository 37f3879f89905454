/*
 * Builds the sheet's widget tree once and then keeps it in step with the SentenceChat it owns.
 * Clicks and submitted drafts go to the chat, and what changes comes back as its signals, which
 * run the update methods; these read the chat's state afresh, so they can run at any time and
 * repeatedly. The chat's lines are mirrored into row widgets in the same order, matched by id, and
 * a growing answer is redrawn through a frame timer. Saving a selection is a coroutine that can
 * outlast the sheet, so it checks that the sheet still exists after each wait.
 */
#include "sentences/ui/SentenceSheet.h"

#include "books/BooksAPI.h"
#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "platform/Speech.h"
#include "ui/FlowLayout.h"
#include "ui/GlassButton.h"
#include "ui/GrowingTextField.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/RoundIconButton.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/StreamingText.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::sentences::ui {
namespace {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

// Compared with ChatLine::role in updateChrome(). SentenceChatRow::isQuestion() holds its own
// "user" literal, so a change here has to be made there too.
const QString kUser = QStringLiteral("user");
// The text's width limit in pixels. setText() caps the bubble at 420 + 60 = 480, and the bubble's
// side insets take 14 + 14 = 28 of that, so the text can reach its full 420.
constexpr int kMaxTextWidth = 420;
const QString kAssistant = QStringLiteral("assistant");

// The families are tried in order; the style hint steers Qt's font matching to another serif face
// when none of them is installed.
QFont serif(qreal pixelSize)
{
    QFont font = vesk::ui::systemFont(pixelSize);
    font.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("serif")});
    font.setStyleHint(QFont::Serif);
    return font;
}

// The content widget is resized with the viewport, so text in it wraps to the visible width. The
// last selector reaches that content widget, which is a grandchild of the scroll area because the
// viewport sits between them.
QScrollArea *plainScrollArea(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    return area;
}

// The ask bar's material: the surface, slightly see-through, under a hairline.
class BarMaterial : public QWidget
{
public:
    // paintEvent() reads the theme's colours each time it runs, so a repaint is all that a theme
    // change needs.
    explicit BarMaterial(QWidget *parent) : QWidget(parent) { vesk::ui::repaintOnThemeChange(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), vesk::ui::withAlpha(Theme::surface(), 0.94));
        // Drawn after the fill, which covers the whole rectangle and would otherwise paint over
        // the line.
        p.fillRect(QRect(0, 0, width(), 1), Theme::border());
    }
};

// An icon of the set beside a label, in one colour (the in-your-words mark).
QWidget *iconLabel(const QString &icon, const QString &text, qreal pixelSize, ColorToken color, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *picture = new QLabel(box);
    picture->setFixedSize(int(pixelSize) + 2, int(pixelSize) + 2);
    // The colour is baked into the pixmap, so a theme change needs a newly drawn one and not just
    // a repaint. The side is the text size plus 2, as for the label: a size of 14 gives a 16 pixel
    // icon.
    vesk::ui::followTheme(picture, [picture, icon, color, pixelSize] {
        picture->setPixmap(vesk::ui::icons::pixmap(icon, Theme::color(color), int(pixelSize) + 2, picture->devicePixelRatioF()));
    });
    row->addWidget(picture);
    auto *caption = vesk::ui::label(text, pixelSize, QFont::DemiBold, color, box);
    caption->setWordWrap(false);
    row->addWidget(caption);
    row->addStretch(1);
    return box;
}

} // namespace

// ---- one chat line ----

SentenceChatRow::SentenceChatRow(const ChatLine &line, QWidget *parent) : QWidget(parent), m_line(line)
{
    // The role decides colours, side and copy button here, once. setText() changes only the text,
    // so a line with another role needs a new row.
    const bool question = isQuestion();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *bubbleRow = new QHBoxLayout;
    bubbleRow->setContentsMargins(0, 0, 0, 0);
    m_bubble = new vesk::ui::Panel(question ? ColorToken::Accent : ColorToken::Fill, 18, this);
    auto *inside = new QHBoxLayout(m_bubble);
    inside->setContentsMargins(14, 10, 14, 10);
    m_text = new vesk::ui::StreamingText(QString(), 15, question ? ColorToken::Background : ColorToken::TextPrimary,
                                   kMaxTextWidth, m_bubble);
    if (question)
        m_text->setTextColor(Theme::color(ColorToken::TextOnColor));
    inside->addWidget(m_text);
    m_bubble->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt emits this signal only under the CustomContextMenu policy set above. The position is in
    // the bubble's coordinates, hence the bubble's own mapToGlobal. The copy action reads m_line
    // when it is triggered, so it takes the text as it has grown by then.
    connect(m_bubble, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QIcon(vesk::ui::icons::pixmap(QStringLiteral("doc.on.doc"), Theme::textPrimary(), 16)),
                       localized(QStringLiteral("books.copy")), this,
                       [this] { Q_EMIT copyRequested(m_line.text); });
        menu.exec(m_bubble->mapToGlobal(at));
    });
    setText(line.text);
    // The stretch takes the spare width: before the bubble it pushes a question to the trailing
    // side, after the bubble it keeps an answer on the leading side.
    if (question)
        bubbleRow->addStretch(1);
    bubbleRow->addWidget(m_bubble, 0);
    if (!question)
        bubbleRow->addStretch(1);
    column->addLayout(bubbleRow);

    // A question gets no button, so m_copy stays null for it and setArriving() has to test for
    // that.
    if (!question) {
        vesk::ui::IconCapsuleStyle style;
        style.foreground = ColorToken::TextSecondary;
        style.background = QColor(Qt::transparent);
        style.font = vesk::ui::systemFont(12, QFont::DemiBold);
        style.height = 22;
        style.padX = 6;
        style.iconSize = 12;
        auto *copy = new vesk::ui::IconCapsuleButton(QStringLiteral("doc.on.doc"), localized(QStringLiteral("books.copy")), style, this);
        connect(copy, &QAbstractButton::clicked, this, [this] { Q_EMIT copyRequested(m_line.text); });
        m_copy = copy;
        column->addWidget(copy, 0, Qt::AlignLeft);
    }
}

// Updates the stored line together with the view: copying takes m_line.text, and syncRows()
// compares it with the chat's text to decide whether the row needs rewriting.
void SentenceChatRow::setText(const QString &text)
{
    m_line.text = text;
    // A growing answer is appended to what the row shows; as wide as the text up to the
    // bubble's limit, then wrapping.
    m_text->setText(text);
    m_bubble->setMaximumWidth(kMaxTextWidth + 60);
}

void SentenceChatRow::setArriving(bool arriving)
{
    if (m_copy)
        m_copy->setVisible(!arriving);
}

// ---- the sheet ----

const QStringList &SentenceSheet::promptKeys()
{
    // Each key serves twice in buildChat(): its localized text is the button's caption, and also
    // the question sent when the button is clicked.
    static const QStringList keys{QStringLiteral("books.askSimpler"), QStringLiteral("books.askAnotherExample"),
                                  QStringLiteral("books.askWhyThisWord")};
    return keys;
}

// `client` and `defaults` are dereferenced here and must not be null; the words store, toasts and
// speaker are tested before use and may be. The chat is created before the build methods because
// they read its target. The first updates come last, since updateChrome() touches widgets from all
// of the build methods, the ask bar included.
SentenceSheet::SentenceSheet(SentenceTarget target, SentenceSheetServices services, QWidget *parent)
    : QWidget(parent), m_services(services), m_chat(new SentenceChat(std::move(target), *services.client, SentenceCaches(*services.defaults), this))
{
    auto *outer = new QVBoxLayout(this);
    // The sentence and the chat scroll below the sheet's close button, never under it.
    outer->setContentsMargins(0, vesk::ui::SheetMetrics::closeBand, 0, 0);
    outer->setSpacing(0);

    m_scroll = plainScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 4, 24, 12);
    column->setSpacing(16);
    buildHeader(column);
    buildChat(column);
    buildSelection(column);
    // Takes up the spare height, so a short chat stays at the top of the sheet.
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
    outer->addWidget(buildAskBar());

    connect(m_chat, &SentenceChat::translationChanged, this, &SentenceSheet::updateTranslation);
    connect(m_chat, &SentenceChat::linesChanged, this, [this] {
        // A growing answer is shown at most once a frame; new or removed lines at once.
        if (onlyLastLineGrew()) {
            scheduleFrame();
            return;
        }
        // The order matters: updateChrome() marks the last row as arriving, so the rows must
        // already match the lines.
        syncRows();
        updateChrome();
        scrollToEnd();
    });
    // When sending ends, the last piece of the answer may still be waiting for its frame. Syncing
    // here shows it at once and makes the queued frame do nothing.
    connect(m_chat, &SentenceChat::sendingChanged, this, [this] {
        syncRows();
        updateChrome();
        scrollToEnd();
    });
    connect(m_chat, &SentenceChat::canRetryChanged, this, &SentenceSheet::updateChrome);
    // The signal can also mean that the error was cleared, so a toast is shown only when there is
    // a key.
    connect(m_chat, &SentenceChat::errorChanged, this, [this] {
        if (m_chat->errorKey() && m_services.toast)
            m_services.toast->show(vesk::Phrase::key(*m_chat->errorKey()), true);
    });
    if (m_services.words)
        connect(m_services.words, &words::WordsStore::wordsChanged, this, &SentenceSheet::updateSelection);

    // The signals report changes only, so the state the chat already has is read once by hand.
    updateTranslation();
    syncRows();
    updateChrome();
    updateSelection();
}

// The speaker is stopped whether or not this sheet started it. The chat is a child object and is
// deleted only after this body, so closing it here happens while the sheet's members still exist
// for any slot that a signal from close() would run.
SentenceSheet::~SentenceSheet()
{
    if (m_services.speaker)
        m_services.speaker->stop();
    m_chat->close();
}

vesk::ui::Sheet *SentenceSheet::present(QWidget *host, SentenceTarget target, SentenceSheetServices services)
{
    return vesk::ui::Sheet::present(host, new SentenceSheet(std::move(target), services));
}

void SentenceSheet::buildHeader(QVBoxLayout *column)
{
    auto *header = new QVBoxLayout;
    header->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *sentence = vesk::ui::label(m_chat->target().text, 19, QFont::Normal, ColorToken::TextPrimary);
    sentence->setFont(serif(19));
    sentence->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    top->addWidget(sentence, 1, Qt::AlignTop);
    vesk::ui::GlassStyle listenStyle;
    listenStyle.minHeight = 36;
    m_listen = new vesk::ui::GlassButton(QStringLiteral("speaker.wave.2.fill"), QString(), vesk::ui::GlassKind::Regular, nullptr,
                                   listenStyle);
    m_listen->setAccessibleName(localized(QStringLiteral("books.listen")));
    m_listen->setToolTip(m_listen->accessibleName());
    // Speaks the whole sentence, even when the reader handed over a selection inside it.
    connect(m_listen, &QAbstractButton::clicked, this, [this] {
        if (m_services.speaker)
            m_services.speaker->speak(m_chat->target().text, QStringLiteral("en"));
    });
    top->addWidget(m_listen, 0, Qt::AlignTop);
    header->addLayout(top);

    // Holds the three translation states, of which updateTranslation() shows the one that applies.
    // The minimum height of 28 is more than the 18 pixel spinner needs, which softens the jump
    // when text replaces it.
    auto *translation = new QWidget;
    translation->setMinimumHeight(28);
    auto *states = new QVBoxLayout(translation);
    states->setContentsMargins(0, 0, 0, 0);
    m_translationSpinner = new vesk::ui::Spinner(translation, 18);
    states->addWidget(m_translationSpinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_translationFailed = vesk::ui::label(localized(QStringLiteral("books.translateFailed")), 16, QFont::Normal,
                                    ColorToken::TextPrimary, translation);
    states->addWidget(m_translationFailed);
    m_translationReady = new QWidget(translation);
    auto *ready = new QHBoxLayout(m_translationReady);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(8);
    m_translationText = vesk::ui::label(QString(), 16, QFont::Normal, ColorToken::TextPrimary, m_translationReady);
    ready->addWidget(m_translationText, 1, Qt::AlignTop);
    auto *copy = new vesk::ui::RoundIconButton(QStringLiteral("doc.on.doc"), 32, 14, m_translationReady);
    copy->setColors(std::nullopt, ColorToken::TextSecondary);
    copy->setAccessibleName(localized(QStringLiteral("books.copy")));
    copy->setToolTip(copy->accessibleName());
    // The local button named `copy` hides the method of that name, hence the explicit this->. The
    // translation is read at the click, as there may be none yet when the header is built.
    connect(copy, &QAbstractButton::clicked, this, [this] { this->copy(m_chat->translation()); });
    m_translationCopy = copy;
    ready->addWidget(copy, 0, Qt::AlignTop);
    states->addWidget(m_translationReady);
    header->addWidget(translation);
    column->addLayout(header);
}

void SentenceSheet::buildChat(QVBoxLayout *column)
{
    // This host's layout holds nothing but chat rows, so the row at index i stands for line i. The
    // waiting bubble, the prompts and the retry button therefore go into the outer column.
    m_rowsHost = new QWidget;
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(16);
    column->addWidget(m_rowsHost);

    m_waiting = new QWidget;
    auto *waitingRow = new QHBoxLayout(m_waiting);
    waitingRow->setContentsMargins(0, 0, 0, 0);
    auto *bubble = new vesk::ui::Panel(ColorToken::Fill, 18, m_waiting);
    auto *inside = new QHBoxLayout(bubble);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->addWidget(new vesk::ui::Spinner(bubble, 16));
    waitingRow->addWidget(bubble);
    waitingRow->addStretch(1);
    column->addWidget(m_waiting);

    // The follow-up questions wrap onto a second line rather than scroll out of sight.
    m_prompts = new QWidget;
    auto *row = new vesk::ui::FlowLayout(8, m_prompts);
    row->setContentsMargins(0, 0, 0, 0);
    vesk::ui::GlassStyle promptStyle;
    promptStyle.font = vesk::ui::systemFont(13.5, QFont::DemiBold);
    promptStyle.minHeight = 36;
    promptStyle.padX = 14;
    for (const QString &key : promptKeys()) {
        auto *prompt = new vesk::ui::GlassButton(QString(), localized(key), vesk::ui::GlassKind::Regular, m_prompts, promptStyle);
        // The key is captured by value, because the loop's reference is gone by the time of a
        // click.
        connect(prompt, &QAbstractButton::clicked, this, [this, key] { m_chat->send(localized(key)); });
        m_promptButtons.append(prompt);
        row->addWidget(prompt);
    }
    column->addWidget(m_prompts);
    // After an answer that failed or broke off: the same question again.
    m_retry = new vesk::ui::GlassButton(QStringLiteral("arrow.clockwise"), localized(QStringLiteral("common.retry")),
                                  vesk::ui::GlassKind::Regular, nullptr, promptStyle);
    m_retry->setObjectName(QStringLiteral("retryAnswer"));
    connect(m_retry, &QAbstractButton::clicked, m_chat, &SentenceChat::retry);
    column->addWidget(m_retry, 0, Qt::AlignLeft);
}

// The buttons are created even without a distinct selection, with an empty text in their captions,
// and the block is then hidden. That is why updateChrome() can use m_explain without a null test.
void SentenceSheet::buildSelection(QVBoxLayout *column)
{
    m_selectionBlock = new QWidget;
    auto *block = new QVBoxLayout(m_selectionBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    const QString selection = distinctSelection().value_or(QString());
    const LocalizedArgs args{{QStringLiteral("text"), selection}};
    m_explain = new vesk::ui::GlassButton(QStringLiteral("sparkles"), localized(QStringLiteral("books.explainSelection"), args),
                                    vesk::ui::GlassKind::Regular, m_selectionBlock);
    connect(m_explain, &QAbstractButton::clicked, this, [this] {
        if (const auto selection = distinctSelection())
            m_chat->send(localized(QStringLiteral("books.askExplainPrompt"), {{QStringLiteral("text"), *selection}}));
    });
    block->addWidget(m_explain, 0, Qt::AlignLeft);
    m_save = new vesk::ui::GlassButton(QStringLiteral("plus"), localized(QStringLiteral("books.saveToWords"), args),
                                 vesk::ui::GlassKind::Regular, m_selectionBlock);
    connect(m_save, &QAbstractButton::clicked, this, &SentenceSheet::saveSelection);
    block->addWidget(m_save, 0, Qt::AlignLeft);
    m_inWords = iconLabel(QStringLiteral("checkmark.circle.fill"), localized(QStringLiteral("books.inYourWords")), 14,
                          ColorToken::Success, m_selectionBlock);
    block->addWidget(m_inWords);
    column->addWidget(m_selectionBlock);
    // Set only after the block has joined the column, which gives it a parent: showing a widget
    // that has no parent would open it as a window of its own.
    m_selectionBlock->setVisible(distinctSelection().has_value());

    vesk::ui::IconCapsuleStyle clearStyle;
    clearStyle.foreground = ColorToken::TextSecondary;
    clearStyle.background = ColorToken::Fill;
    clearStyle.font = vesk::ui::systemFont(13, QFont::DemiBold);
    clearStyle.height = 30;
    clearStyle.iconSize = 13;
    m_clear = new vesk::ui::IconCapsuleButton(QStringLiteral("trash"), localized(QStringLiteral("books.clearChat")), clearStyle);
    connect(m_clear, &QAbstractButton::clicked, m_chat, &SentenceChat::clear);
    column->addWidget(m_clear, 0, Qt::AlignLeft);
}

QWidget *SentenceSheet::buildAskBar()
{
    auto *bar = new BarMaterial(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    auto *fieldBox = new vesk::ui::Panel(ColorToken::Fill, 20, bar);
    auto *fieldLayout = new QHBoxLayout(fieldBox);
    fieldLayout->setContentsMargins(14, 10, 14, 10);
    m_field = new vesk::ui::GrowingTextField(4, fieldBox);
    m_field->setPlaceholderText(localized(QStringLiteral("books.askPlaceholder")));
    m_field->setAccessibleName(m_field->placeholderText());
    // Return does not pass through the send button, so the button being disabled does not hold it
    // back. submitDraft() must cope with a blank draft and with an answer still arriving.
    vesk::ui::sendOnEnter(m_field, [this] { submitDraft(); });
    fieldLayout->addWidget(m_field);
    row->addWidget(fieldBox, 1, Qt::AlignBottom);
    vesk::ui::GlassStyle sendStyle;
    sendStyle.iconSize = 17;
    m_send = new vesk::ui::GlassButton(QStringLiteral("arrow.up"), QString(), vesk::ui::GlassKind::Prominent, bar, sendStyle);
    m_send->setAccessibleName(localized(QStringLiteral("books.askSend")));
    m_send->setToolTip(m_send->accessibleName());
    connect(m_send, &QAbstractButton::clicked, this, &SentenceSheet::submitDraft);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    // The send button depends on whether the draft is blank, so each edit re-evaluates it,
    // including the clear() in submitDraft().
    connect(m_field, &QTextEdit::textChanged, this, &SentenceSheet::updateChrome);
    return bar;
}

// This getter and its neighbours are defined here because the header only forward-declares
// GlassButton, and converting to QAbstractButton needs the full type.
QAbstractButton *SentenceSheet::sendButton() const
{
    return m_send;
}

QAbstractButton *SentenceSheet::listenButton() const
{
    return m_listen;
}

QAbstractButton *SentenceSheet::explainButton() const
{
    return m_explain;
}

QAbstractButton *SentenceSheet::saveButton() const
{
    return m_save;
}

// Returns the rows in layout order, which is the order of the chat's lines as of the last
// syncRows().
QList<SentenceChatRow *> SentenceSheet::chatRows() const
{
    QList<SentenceChatRow *> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (auto *row = qobject_cast<SentenceChatRow *>(m_rows->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

// With the text "He ran home.", the selection "ran" is returned, while "He ran home." gives
// nothing. The comparison is exact, so a trailing space alone makes a selection distinct.
std::optional<QString> SentenceSheet::distinctSelection() const
{
    const SentenceTarget &target = m_chat->target();
    if (target.selection && *target.selection != target.text)
        return target.selection;
    return std::nullopt;
}

bool SentenceSheet::selectionInWords() const
{
    // Comes first because the words store may not have reloaded yet, or may not be there at all.
    // The flag is never reset: it belongs to this sheet's one selection.
    if (m_justSaved)
        return true;
    const auto selection = distinctSelection();
    if (!selection || !m_services.words)
        return false;
    const QString key = text::normalizedTerm(*selection);
    const QList<words::Word> &words = m_services.words->words();
    return std::any_of(words.cbegin(), words.cend(), [&](const words::Word &w) { return text::normalizedTerm(w.word) == key; });
}

// Qt calls this at every show, but the translation is requested only at the first. Doing it here
// and not in the constructor means that building a sheet alone loads nothing.
void SentenceSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_chat->loadTranslation();
}

// The result of send() is tested first, since after an accepted question isSending() may be true
// as well. The draft is kept only when it was refused during an arriving answer; a draft refused
// at any other time is cleared.
void SentenceSheet::submitDraft()
{
    const QString draft = m_field->toPlainText();
    // While an answer arrives the question waits in the field instead of being lost.
    if (!m_chat->send(draft) && m_chat->isSending())
        return;
    m_field->clear();
}

void SentenceSheet::updateTranslation()
{
    const SentenceChat::Translation state = m_chat->translationState();
    m_translationSpinner->setVisible(state == SentenceChat::Translation::Loading);
    m_translationFailed->setVisible(state == SentenceChat::Translation::Failed);
    m_translationReady->setVisible(state == SentenceChat::Translation::Ready);
    m_translationText->setText(m_chat->translation());
}

void SentenceSheet::syncRows()
{
    // Every sync brings the rows fully up to date, so a frame still queued has nothing left to do:
    // its timer finds the flag cleared and returns. Restarting the clock makes the next frame
    // count from this sync.
    m_frameQueued = false;
    m_lastFrame.start();
    const QList<ChatLine> &lines = m_chat->lines();
    QList<SentenceChatRow *> rows = chatRows();
    // Rows are kept by line id: a growing answer rewrites its row's text in place.
    int kept = 0;
    while (kept < rows.size() && kept < lines.size() && rows.at(kept)->line().id == lines.at(kept).id) {
        if (rows.at(kept)->line().text != lines.at(kept).text)
            rows.at(kept)->setText(lines.at(kept).text);
        ++kept;
    }
    // The leftover rows go before new ones are added, because addWidget() appends at the end and
    // the order has to match the lines.
    for (int i = kept; i < rows.size(); ++i) {
        m_rows->removeWidget(rows.at(i));
        delete rows.at(i);
    }
    for (int i = kept; i < lines.size(); ++i) {
        auto *row = new SentenceChatRow(lines.at(i), m_rowsHost);
        connect(row, &SentenceChatRow::copyRequested, this, &SentenceSheet::copy);
        m_rows->addWidget(row);
    }
    // An empty host is hidden so that the column does not spend its spacing on it.
    m_rowsHost->setVisible(!lines.isEmpty());
}

QAbstractButton *SentenceSheet::retryButton() const
{
    return m_retry;
}

bool SentenceSheet::onlyLastLineGrew() const
{
    const QList<ChatLine> &lines = m_chat->lines();
    const QList<SentenceChatRow *> rows = chatRows();
    return !lines.isEmpty() && rows.size() == lines.size() && rows.last()->line().id == lines.last().id;
}

void SentenceSheet::scheduleFrame()
{
    if (m_frameQueued)
        return;
    m_frameQueued = true;
    constexpr qint64 kFrameMs = 16;
    // If the last sync was 5 ms ago the timer waits 11 ms; after 40 ms the difference is negative
    // and the wait becomes 0, meaning the next turn of the event loop. A clock that never started
    // counts as a full frame ago.
    const qint64 since = m_lastFrame.isValid() ? m_lastFrame.elapsed() : kFrameMs;
    QTimer::singleShot(std::max<qint64>(0, kFrameMs - since), this, [this] {
        // A full sync may have run since the timer was set and has then already shown this text.
        if (!m_frameQueued)
            return;
        syncRows();
        scrollToEnd();
    });
}

// With a question last and sending on, only the waiting bubble shows. Once the answer's line
// exists the bubble gives way to it, with its copy button hidden. When sending ends, the copy
// button, the prompts and the clear button appear. Retry shows only if the chat allows it and
// nothing is being sent.
void SentenceSheet::updateChrome()
{
    const QList<ChatLine> &lines = m_chat->lines();
    const bool sending = m_chat->isSending();
    const bool answerLast = !lines.isEmpty() && lines.last().role != kUser;
    const QList<SentenceChatRow *> rows = chatRows();
    for (int i = 0; i < rows.size(); ++i)
        rows.at(i)->setArriving(sending && i == rows.size() - 1);
    m_waiting->setVisible(sending && !answerLast);
    m_prompts->setVisible(!lines.isEmpty() && lines.last().role == kAssistant && !sending);
    m_clear->setVisible(!lines.isEmpty() && !sending);
    m_retry->setVisible(m_chat->canRetry() && !sending);
    m_explain->setEnabled(!sending);
    m_send->setEnabled(!sending && !text::isBlank(m_field->toPlainText()));
}

// Exactly one of the mark and the save button is offered. Without a distinct selection there is
// nothing to choose, as buildSelection() has hidden the whole block.
void SentenceSheet::updateSelection()
{
    if (!distinctSelection())
        return;
    const bool inWords = selectionInWords();
    m_inWords->setVisible(inWords);
    m_save->setVisible(!inWords);
}

void SentenceSheet::scrollToEnd()
{
    QPointer<QScrollArea> area(m_scroll);
    // After the layout has taken the change in.
    QTimer::singleShot(0, this, [area] {
        if (area)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    });
}

void SentenceSheet::copy(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    if (m_services.toast)
        m_services.toast->show(Phrase::key(QStringLiteral("books.copied")), false);
}

void SentenceSheet::setSaving(bool saving)
{
    m_saving = saving;
    // A busy button is disabled and would hand the focus to whatever comes next ("Clear chat");
    // it waits in the ask field instead, and comes back if the button is offered again.
    if (saving && m_save->window()->focusWidget() == m_save) {
        m_field->setFocus(Qt::OtherFocusReason);
        m_focusParked = true;
    }
    m_save->setBusy(saving);
    if (!saving && m_focusParked) {
        m_focusParked = false;
        // The focus returns only if the learner has not moved it on from the ask field. After a
        // successful save updateSelection() has hidden the button, so the focus stays in the
        // field.
        if (m_save->isVisible() && m_field->window()->focusWidget() == m_field)
            m_save->setFocus(Qt::OtherFocusReason);
    }
}

void SentenceSheet::saveSelection()
{
    // The m_saving test keeps a second click from sending the same word again while a save is
    // under way.
    const auto selection = distinctSelection();
    if (!selection || m_saving)
        return;
    setSaving(true);
    const SentenceTarget &target = m_chat->target();
    // The lambda captures nothing and takes everything by value: its closure is a temporary that
    // is gone after the first suspension, whereas parameters live in the coroutine's frame. The
    // copied services let the toast and the reload work after the sheet is deleted, and the
    // QPointer turns null then.
    [](QPointer<SentenceSheet> self, QString word, QString context, std::optional<QString> pageId,
       SentenceSheetServices services) -> QCoro::Task<> {
        bool saved = true;
        try {
            co_await books::BooksAPI::addReaderWord(word, context, pageId, *services.client);
        } catch (...) {
            saved = false;
        }
        if (!saved) {
            if (services.toast)
                services.toast->show(Phrase::key(QStringLiteral("books.saveWordFailed")), true);
            if (self)
                self->setSaving(false);
            co_return;
        }
        if (self) {
            // Set before the reload so that the mark replaces the save button at once, without
            // waiting for the words store.
            self->m_justSaved = true;
            self->updateSelection();
        }
        if (services.toast)
            services.toast->show(Phrase::key(QStringLiteral("books.savedToWords"), {{QStringLiteral("text"), word}}), false);
        if (services.words)
            co_await services.words->load(true);
        // Saving ends only after the reload, and the sheet may have been closed during that wait,
        // so `self` is tested again.
        if (self)
            self->setSaving(false);
    }(this, *selection, target.text, target.pageId, m_services);
}

} // namespace vesk::sentences::ui
