/*
 * Shows a controller's state as a sheet and turns clicks and typing into calls on that controller.
 * Input goes one way, through compare(), submit(), goBack() and the card's delete request; answers
 * come back as signals. changed() leads to refresh(), which switches between the input panel and
 * the result card, while listsChanged() and each edit of the search field lead to rebuildLists().
 * The panel is only hidden while a result shows, so its text survives going back. The card is
 * built anew when the result differs from the one on display.
 */
#include "compare/ui/CompareSheet.h"

#include "compare/CompareController.h"
#include "compare/CompareRules.h"
#include "compare/ui/CompareLabels.h"
#include "ui/Buttons.h"
#include "ui/FocusLayer.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::compare::ui {

using vesk::ui::ColorToken;

namespace {

// The sheet's look, in logical pixels.
struct Style
{
    static constexpr int headerHeight = 56;
    static constexpr int headerSide = 120; // room for Back on the left, Done and the close button on the right
    // The header's right margin, which keeps Done clear of the close button.
    static constexpr int closeRoom = 50;
    static constexpr int padX = 20;
    static constexpr int padTop = 4;
    static constexpr int padBottom = 24;
    static constexpr int spacing = 16;
    static constexpr int fieldHeight = 44;
    static constexpr int fieldRadius = 12;
};

} // namespace

// The controller has to exist before buildPanel(), which reads the word from it and connects the
// retry button to it. buildPanel() in turn has to run before the connections and the first
// rebuildLists() and refresh(), since they use the widgets it creates. As a child of the sheet,
// the controller is destroyed with it.
CompareSheet::CompareSheet(words::Word word, words::WordsStore *store, APIClient &client, QWidget *parent)
    : QWidget(parent)
    , m_controller(new CompareController(std::move(word), store, client, this))
{
    setObjectName(QStringLiteral("compareSheet"));
    setFixedSize(kSize);
    vesk::ui::fillBackground(this, ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The header: Back (while a result shows), the title, Done, and room for the close button.
    auto *header = new QWidget;
    header->setFixedHeight(Style::headerHeight);
    auto *bar = new QHBoxLayout(header);
    bar->setContentsMargins(16, 0, Style::closeRoom, 0);
    auto *left = new QWidget;
    left->setFixedWidth(Style::headerSide);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    m_back = new vesk::ui::LinkButton(QStringLiteral("‹ ") + compareText("common.back"), vesk::ui::systemFont(14, QFont::DemiBold));
    m_back->setObjectName(QStringLiteral("back"));
    leftRow->addWidget(m_back);
    leftRow->addStretch(1);
    auto *title = vesk::ui::themedLabel(compareText("compare.title"), 16, QFont::DemiBold, ColorToken::TextPrimary);
    title->setAlignment(Qt::AlignCenter);
    auto *right = new QWidget;
    // Keeps the title centred although the margins differ: 16 + 120 = 136 on the left, and 50 +
    // (120 - 34) = 136 on the right.
    right->setFixedWidth(Style::headerSide - (Style::closeRoom - 16));
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addStretch(1);
    m_done = new vesk::ui::LinkButton(compareText("common.done"), vesk::ui::systemFont(14, QFont::DemiBold));
    m_done->setObjectName(QStringLiteral("done"));
    rightRow->addWidget(m_done);
    bar->addWidget(left);
    bar->addWidget(title, 1);
    bar->addWidget(right);
    outer->addWidget(header);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long texts wrap instead of running off to the
    // side, where no scroll bar is offered.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vesk::ui::styleScrollBar(m_scroll->verticalScrollBar());
    auto *content = new QWidget;
    vesk::ui::fillBackground(content, ColorToken::Background);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Style::padX, Style::padTop, Style::padX, Style::padBottom);
    column->setSpacing(Style::spacing);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    buildPanel();
    // The panel is item 0 and the stretch comes last; refresh() counts on this when it inserts the
    // card at index 1.
    column->addWidget(m_panel);
    column->addStretch(1);

    connect(m_back, &QAbstractButton::clicked, this, &CompareSheet::goBack);
    // Done closes at once, also while a request runs; its answer is dropped.
    connect(m_done, &QAbstractButton::clicked, this, [this] { vesk::ui::dismiss(this); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildLists(); });
    connect(m_search, &QLineEdit::returnPressed, this, &CompareSheet::submit);
    connect(m_controller, &CompareController::listsChanged, this, &CompareSheet::rebuildLists);
    connect(m_controller, &CompareController::changed, this, &CompareSheet::refresh);
    connect(m_controller, &CompareController::deleteFailed, this, [this](const QString &id, const QString &failure) {
        // A failure counts only for the card it belongs to. If the learner has gone back or opened
        // another result meanwhile, the ids do not match or there is no card, and the message is
        // dropped.
        if (m_card && m_card->result().id == id) {
            m_card->setDeleting(false);
            m_card->setDeleteError(failure);
        }
    });
    // Called by hand once, because the signals report only later changes and the optional rows
    // would otherwise all start out visible.
    rebuildLists();
    refresh();
}

CompareSheet::~CompareSheet() = default;

// The sheet keeps no copy of this state; this getter and the three after it read the controller's.
const std::optional<CompareResult> &CompareSheet::result() const
{
    return m_controller->result();
}

const std::optional<QString> &CompareSheet::comparing() const
{
    return m_controller->comparing();
}

const std::optional<QString> &CompareSheet::errorText() const
{
    return m_controller->errorText();
}

const QList<CompareSession> &CompareSheet::sessions() const
{
    return m_controller->sessions();
}

QAbstractButton *CompareSheet::backButton() const
{
    return m_back;
}

QAbstractButton *CompareSheet::doneButton() const
{
    return m_done;
}

// Creates every part of the input panel once, including those that are seldom seen. Which of them
// show is left to refresh() for the error and busy rows, and to rebuildLists() for the saved
// section and the empty-library hint.
void CompareSheet::buildPanel()
{
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("comparePanel"));
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Style::spacing);

    // The fixed word.
    auto *locked = new QVBoxLayout;
    locked->setSpacing(4);
    locked->addWidget(plainLabel(compareText("compare.lockedFrom").toUpper(), 12, QFont::Bold, ColorToken::TextSecondary));
    const words::Word &word = m_controller->word();
    auto *term = selectable(plainLabel(word.word, 30, QFont::Black, ColorToken::TextPrimary));
    term->setObjectName(QStringLiteral("lockedWord"));
    locked->addWidget(term);
    locked->addWidget(selectable(plainLabel(word.translation, 16, QFont::DemiBold, ColorToken::Accent)));
    column->addLayout(locked);

    // The search field.
    auto *field = new vesk::ui::Panel(ColorToken::Fill, Style::fieldRadius);
    field->setFixedHeight(Style::fieldHeight);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(14, 0, 14, 0);
    fieldRow->setSpacing(8);
    fieldRow->addWidget(iconWidget(QStringLiteral("magnifyingglass"), ColorToken::TextSecondary, 16));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("compareSearch"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(compareText("compare.searchPlaceholder"));
    m_search->setFont(vesk::ui::systemFont(15));
    // Turns off the focus ring that macOS would draw around the bare line edit inside the rounded
    // panel, which serves as the field's visible frame.
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    fieldRow->addWidget(m_search, 1);
    column->addWidget(field);

    // The error line.
    m_errorRow = new QWidget;
    auto *errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(6);
    errorRow->addWidget(iconWidget(QStringLiteral("exclamationmark.triangle"), ColorToken::Danger, 16), 0, Qt::AlignTop);
    m_errorLabel = selectable(plainLabel({}, 13.5, QFont::Normal, ColorToken::Danger));
    m_errorLabel->setObjectName(QStringLiteral("compareError"));
    errorRow->addWidget(m_errorLabel, 1);
    m_retry = new vesk::ui::LinkButton(compareText("common.retry"), vesk::ui::systemFont(13.5, QFont::DemiBold), m_errorRow);
    m_retry->setObjectName(QStringLiteral("compareRetry"));
    connect(m_retry, &QAbstractButton::clicked, m_controller, &CompareController::retry);
    errorRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addWidget(m_errorRow);

    // The busy row; it does not name the term.
    m_busyRow = new QWidget;
    auto *busy = new QHBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(10);
    busy->addWidget(new vesk::ui::Spinner(nullptr, 18));
    busy->addWidget(plainLabel(compareText("compare.comparing"), 14, QFont::Medium, ColorToken::TextSecondary), 1);
    column->addWidget(m_busyRow);

    // The word's saved comparisons.
    m_savedSection = new QWidget;
    auto *saved = new QVBoxLayout(m_savedSection);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(8);
    saved->addWidget(plainLabel(compareText("compare.saved"), 12, QFont::Bold, ColorToken::TextSecondary));
    // The rows have a layout of their own, apart from the heading, so rebuildLists() can empty it
    // completely.
    m_savedRows = new QVBoxLayout;
    m_savedRows->setSpacing(0);
    saved->addLayout(m_savedRows);
    column->addWidget(m_savedSection);

    // The learner's words.
    auto *words = new QVBoxLayout;
    words->setSpacing(8);
    words->addWidget(plainLabel(compareText("compare.tabLibrary"), 12, QFont::Bold, ColorToken::TextSecondary));
    m_libraryEmpty = plainLabel(compareText("compare.libraryEmpty"), 13.5, QFont::Normal, ColorToken::TextSecondary);
    m_libraryEmpty->setObjectName(QStringLiteral("libraryEmpty"));
    words->addWidget(m_libraryEmpty);
    m_wordRows = new QVBoxLayout;
    m_wordRows->setSpacing(0);
    words->addLayout(m_wordRows);
    column->addLayout(words);
}

// The saved comparisons are asked for when the sheet is shown, not when it is built. A widget can
// be shown more than once, and each time calls loadSessions() again.
void CompareSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_controller->loadSessions();
}

void CompareSheet::compare(const QString &text)
{
    m_controller->compare(text);
}

// Hands over the field's text as it stands; typedText(), which the typed row applies before
// comparing, is not applied here.
void CompareSheet::submit()
{
    m_controller->submit(m_search->text());
}

void CompareSheet::goBack()
{
    m_controller->goBack();
}

// Reads the rows from the layout, so they come in display order and no second list has to be kept
// in step. They are returned even while the section is hidden, and the pointers last only until
// the next rebuildLists().
QList<CompareRow *> CompareSheet::savedRows() const
{
    QList<CompareRow *> rows;
    for (int i = 0; i < m_savedRows->count(); ++i) {
        if (auto *row = qobject_cast<CompareRow *>(m_savedRows->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

QList<CompareRow *> CompareSheet::wordRows() const
{
    QList<CompareRow *> rows;
    for (int i = 0; i < m_wordRows->count(); ++i) {
        if (auto *row = qobject_cast<CompareRow *>(m_wordRows->itemAt(i)->widget()))
            rows.append(row);
    }
    return rows;
}

bool CompareSheet::showsLibraryEmpty() const
{
    // isHidden() looks at the label's own flag, not at its parents, so the answer also holds
    // before the sheet is on screen or while a result covers the panel. showsBusyRow() works the
    // same way.
    return !m_libraryEmpty->isHidden();
}

bool CompareSheet::showsBusyRow() const
{
    return !m_busyRow->isHidden();
}

// Throws away both lists and builds them again from the search text and the controller's current
// data. It runs on each edit, so no row may hold state that has to last.
void CompareSheet::rebuildLists()
{
    const QString query = m_search->text();
    const auto clear = [](QVBoxLayout *layout) {
        // takeAt() only detaches the item, so both the widget and the layout item have to be
        // deleted here. Deleting the item alone would leave the old row on the panel.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    };

    clear(m_savedRows);
    const words::Word &word = m_controller->word();
    const QList<CompareSession> mine = wordSessions(m_controller->sessions(), word.word);
    for (const CompareSession &s : mine) {
        auto *row = new CompareRow({}, s.toText, s.toTranslation, true);
        // A copy for the click handler, which runs long after the loop's reference is gone.
        // Clicking a saved row starts a comparison with its text again.
        const QString again = s.toText;
        connect(row, &QAbstractButton::clicked, this, [this, again] { compare(again); });
        m_savedRows->addWidget(row);
    }
    // The saved rows are built whatever the query is; the query only decides, through
    // showsSaved(), whether the section is visible. Without any rows the heading is hidden too.
    m_savedSection->setVisible(!mine.isEmpty() && showsSaved(query));

    clear(m_wordRows);
    // The suggestions have to be fetched before the typed row is decided, because
    // canCompareTyped() takes them into account.
    const QList<words::Word> listed = m_controller->suggestionsFor(query);
    const bool typed = canCompareTyped(query, word, listed);
    if (typed) {
        auto *row = new CompareRow(QStringLiteral("text.cursor"), typedText(query), compareText("compare.tabType"), false);
        row->setObjectName(QStringLiteral("typedRow"));
        connect(row, &QAbstractButton::clicked, this, [this] {
            // Read from the field at the moment of the click, with an empty result ignored, so
            // nothing blank is sent.
            const QString text = typedText(m_search->text());
            if (!text.isEmpty())
                compare(text);
        });
        m_wordRows->addWidget(row);
    }
    // The hint appears only when the list would be blank. If nothing is suggested but the typed
    // text can be compared, its row stands alone without the hint.
    m_libraryEmpty->setVisible(listed.isEmpty() && !typed);
    for (const words::Word &w : listed) {
        auto *row = new CompareRow({}, w.word, w.translation, false);
        const QString text = w.word;
        connect(row, &QAbstractButton::clicked, this, [this, text] { compare(text); });
        m_wordRows->addWidget(row);
    }
}

void CompareSheet::takeFocusForResult()
{
    // The layer that holds the sheet takes the focus, unless the learner is elsewhere: the scroll
    // keys read the result, and Tab goes on from the top.
    QWidget *layer = parentWidget();
    // Ends with a null layer when the sheet does not sit inside a focus layer; in that case
    // nothing below happens.
    while (layer && !vesk::ui::isFocusLayer(layer))
        layer = layer->parentWidget();
    QWidget *focus = QApplication::focusWidget();
    // Focus on the layer itself, inside it, or nowhere lets the result take over. Focus in any
    // other widget is left alone, and the scroll position stays as it was too.
    if (!layer || (focus && focus != layer && !layer->isAncestorOf(focus)))
        return;
    // The panel may have been scrolled far down its word list, and the result shares the same
    // scroll area, so it has to start from the top.
    m_scroll->verticalScrollBar()->setValue(0);
    layer->setFocus(Qt::OtherFocusReason);
}

// Brings every widget in line with the controller's state, whatever changed, so it can be called
// at any time and repeatedly. A result shows the card and hides the panel; no result does the
// opposite.
void CompareSheet::refresh()
{
    const std::optional<CompareResult> &result = m_controller->result();
    m_back->setVisible(result.has_value());
    m_errorLabel->setText(m_controller->errorText().value_or(QString()));
    m_errorRow->setVisible(m_controller->errorText().has_value());
    // Tied to the failed text, not to the error, so an error that leaves no text to compare again
    // shows its message without the retry link.
    m_retry->setVisible(m_controller->failedText().has_value());
    m_busyRow->setVisible(m_controller->comparing().has_value());
    // Nothing in the panel takes input while a comparison runs.
    m_panel->setEnabled(!m_controller->comparing());

    // The cast holds because the constructor gives the scroll area's widget a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_scroll->widget()->layout());
    if (result) {
        // An equal result keeps the card that is already there, along with its delete error, its
        // disabled button and the learner's text selection. Building it anew on each change would
        // lose them.
        const bool fresh = !m_card || !(m_card->result() == *result);
        if (fresh) {
            delete m_card;
            m_card = new CompareResultCard(*result);
            connect(m_card, &CompareResultCard::deleteRequested, this, [this] {
                if (!m_card || m_controller->isDeleting())
                    return;
                // The card is set to its deleting state before the controller is called. In the
                // reverse order, a failure reported during the call would be wiped and the button
                // left disabled.
                m_card->setDeleting(true);
                m_card->setDeleteError({});
                m_controller->deleteResult(m_card->result());
            });
            // Goes between the panel at 0 and the stretch, which keeps the card at the top of the
            // sheet.
            column->insertWidget(1, m_card);
        }
        m_panel->hide();
        m_card->show();
        // Only a new card moves the focus and the scroll position; later refreshes of the same
        // result leave the learner where they are.
        if (fresh)
            takeFocusForResult();
    } else {
        // Deleted later, not at once, because this can run inside the card's own deleteRequested()
        // signal, and the sender must outlive its handlers. m_card is cleared straight away, so
        // the next refresh() finds no card and builds a new one.
        if (m_card)
            m_card->deleteLater();
        m_card = nullptr;
        m_panel->show();
    }
}

} // namespace vesk::compare::ui
