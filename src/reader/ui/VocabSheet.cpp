/*
 * Shows a page's vocabulary as a scrolling list of cards, with a translation and a button that
 * adds the term to the learner's words. Answers live in m_states, in page order, while m_rows
 * holds just the run of cards near the viewport, from item m_first on. Scrolling, resizing,
 * showing and finished look-ups go through scheduleWork, which later builds or drops cards and
 * then starts look-ups for those in sight. The learner's words answer before the dictionary is
 * asked. Coroutines hold a QPointer and an item's key, since sheet and index may change while they
 * wait.
 */
#include "reader/ui/VocabSheet.h"

#include "books/BooksAPI.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "core/text/Text.h"
#include "ui/Buttons.h"
#include "ui/Capsule.h"
#include "ui/Card.h"
#include "ui/Divider.h"
#include "ui/FlowLayout.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Pill.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace vesk::reader::ui {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

// Precondition: client is set. The caller gets a reference to the same client, not a copy.
APIClient &ReaderServices::apiClient() const
{
    Q_ASSERT(client);
    return *client;
}

namespace {

struct Style
{
    static constexpr int padding = 20;
    static constexpr int spacing = 16;
    static constexpr int headerHeight = 28;
    // Used both as the list layout's gap and in the spacer heights of placeSpacers; the two must
    // agree, or the list shifts when cards are dropped.
    static constexpr int rowSpacing = 10;
    static constexpr int cardPadX = 16;
    static constexpr int cardPadY = 14;
    static constexpr qreal cardRadius = 18;
};

// A label whose colour follows the appearance.
QLabel *colouredLabel(const QString &text, const QFont &font, ThemeColor colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    // Terms, translations and examples come from data, so a text that looks like markup is shown
    // as written instead of being rendered by QLabel.
    label->setTextFormat(Qt::PlainText);
    vesk::ui::followTheme(label, [label, colour] {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour.resolve());
        label->setPalette(p);
    });
    return label;
}

QFont textFont(qreal size, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont f = vesk::ui::systemFont(size, weight);
    f.setItalic(italic);
    return f;
}

QString upper(const QString &key)
{
    return localized(key).toUpper();
}

// The capsule add button: "+ Add", or "✓ Added" in the success colour once added.
class AddButton : public vesk::ui::HoverButton
{
public:
    explicit AddButton(QWidget *parent) : HoverButton(parent)
    {
        setObjectName(QStringLiteral("vocabAdd"));
        setFont(vesk::ui::systemFont(12, QFont::Bold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAdded(false);
    }
    void setAdded(bool added)
    {
        m_added = added;
        setText((added ? QStringLiteral("\u2713 ") + localized(QStringLiteral("books.added"))
                       : QStringLiteral("+ ") + localized(QStringLiteral("books.add"))));
        // The width follows the text and the size policy is fixed, so the layout has to ask for
        // sizeHint again when "+ Add" becomes the longer or shorter added text.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 20, fm.height() + 12};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1-wide pen on whole pixels and inside the widget. A button
        // 28 high gives an outline 27 high and a radius of 13.5, which makes the ends half
        // circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = r.height() / 2;
        QColor fill, stroke, ink;
        if (m_added) {
            const QColor success = vesk::ui::Theme::success();
            fill = vesk::ui::withAlpha(success, 0.12);
            stroke = vesk::ui::withAlpha(success, 0.35);
            ink = success;
        } else {
            fill = vesk::ui::Theme::surface();
            stroke = vesk::ui::Theme::border();
            ink = vesk::ui::Theme::textPrimary();
        }
        // A disabled button is faded only while an add is running; once added it is disabled too,
        // but keeps its full success colour.
        if (!isEnabled() && !m_added)
            p.setOpacity(0.5);
        else if (isDown())
            p.setOpacity(0.8);
        p.setPen(QPen(stroke, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_added = false;
};

// The item count: bold secondary digits on a Theme.fill capsule, 28 high.
class CountBadge : public QLabel
{
public:
    explicit CountBadge(QWidget *parent) : QLabel(parent)
    {
        setFont(vesk::ui::systemFont(12, QFont::Bold));
        setAlignment(Qt::AlignCenter);
        setFixedHeight(28);
        vesk::ui::repaintOnThemeChange(this);
    }
    QSize sizeHint() const override
    {
        // Digits 7 wide would give 7 + 20 = 27, which is raised to 28, so a short count sits in a
        // circle; digits 21 wide give a capsule of 41.
        return {std::max(28, fontMetrics().horizontalAdvance(text()) + 20), 28};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        vesk::ui::fillCapsule(p, rect(), vesk::ui::Theme::fill());
        p.setPen(vesk::ui::Theme::textSecondary());
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// An item without a category gets the plain word label, and so does a value outside the listed
// cases. With no default case, a compiler that checks enum switches can point out a category added
// without a label.
QString categoryLabel(std::optional<books::VocabCategory> category)
{
    if (!category)
        return localized(QStringLiteral("books.wordType"));
    switch (*category) {
    case books::VocabCategory::PhrasalVerb:
        return localized(QStringLiteral("books.phrasalVerbType"));
    case books::VocabCategory::Idiom:
        return localized(QStringLiteral("books.idiomType"));
    case books::VocabCategory::Collocation:
        return localized(QStringLiteral("books.collocationType"));
    case books::VocabCategory::FalseFriend:
        return localized(QStringLiteral("books.falseFriendType"));
    case books::VocabCategory::Academic:
        return localized(QStringLiteral("books.academicType"));
    case books::VocabCategory::LinkingWord:
        return localized(QStringLiteral("books.linkingWordType"));
    case books::VocabCategory::Figurative:
        return localized(QStringLiteral("wordType.figurative"));
    }
    return localized(QStringLiteral("books.wordType"));
}

// ---- VocabRow ----

VocabRow::VocabRow(const books::BookVocabItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    // Every part a card may need is created once here; afterwards setState changes just texts,
    // visibility and the add button. The constructor's order of addWidget calls is the order from
    // top to bottom.
    setObjectName(QStringLiteral("vocabRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    vesk::ui::repaintOnThemeChange(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::cardPadX, Style::cardPadY, Style::cardPadX, Style::cardPadY);
    column->setSpacing(6);

    const ThemeColor accent = isFalseFriend() ? ColorToken::Warning : ColorToken::Accent;
    // The heading (mark, term, kind) wraps before the add button when the panel is too narrow
    // for one line, as with a long term or a longer language. Each of them sits centred in a box
    // as high as the add button, so that on one line they all share its middle.
    m_add = new AddButton(this);
    connect(m_add, &QAbstractButton::clicked, this, &VocabRow::addClicked);
    auto *heading = new vesk::ui::FlowLayout(6);
    QList<QWidget *> headingWidgets;
    if (isFalseFriend()) {
        auto *warn = new QLabel(this);
        warn->setObjectName(QStringLiteral("falseFriendMark"));
        warn->setFixedSize(15, 15);
        // The colour is baked into the pixmap, so the icon has to be drawn again when the theme
        // changes; a palette change alone would not recolour it.
        vesk::ui::followTheme(warn, [warn] {
            warn->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), vesk::ui::Theme::warning(),
                                                    13, warn->devicePixelRatioF()));
        });
        headingWidgets.append(warn);
    }
    auto *term = colouredLabel(item.term, textFont(15.5, QFont::Black), ColorToken::TextPrimary, this);
    term->setObjectName(QStringLiteral("vocabTerm"));
    // Undoes the wrapping that colouredLabel turns on: the term stays on one line, and the flow
    // layout moves whole boxes to the next line instead.
    term->setWordWrap(false);
    headingWidgets.append(term);
    auto *pill = new vesk::ui::Pill(categoryLabel(item.category.value).toUpper(), accent, this);
    pill->setObjectName(QStringLiteral("vocabCategory"));
    headingWidgets.append(pill);
    // The highest hint has to be known before a box gets its height, hence the two loops. A button
    // of 27 and a term of 30 give boxes of 30.
    int lineHeight = m_add->sizeHint().height();
    for (QWidget *w : std::as_const(headingWidgets))
        lineHeight = std::max(lineHeight, w->sizeHint().height());
    for (QWidget *w : std::as_const(headingWidgets)) {
        auto *box = new QWidget(this);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        // Adding the widget to the box's layout also makes it a child of the box, so it moves and
        // is deleted with it.
        boxRow->addWidget(w, 0, Qt::AlignVCenter);
        box->setFixedHeight(lineHeight);
        heading->addWidget(box);
    }
    auto *top = new QHBoxLayout();
    top->setSpacing(6);
    top->addLayout(heading, 1);
    // Aligned to the top, the button stays beside the first line when the heading wraps to
    // several.
    top->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(top);

    m_spinner = new vesk::ui::Spinner(this, 14);
    column->addWidget(m_spinner, 0, Qt::AlignLeft);
    m_unknown = colouredLabel(localized(QStringLiteral("books.wordNotInDictionary")), textFont(13.5), ColorToken::TextSecondary, this);
    column->addWidget(m_unknown);
    m_failedBox = new QWidget(this);
    auto *failedRow = new QHBoxLayout(m_failedBox);
    failedRow->setContentsMargins(0, 0, 0, 0);
    failedRow->setSpacing(8);
    m_failed = colouredLabel({}, textFont(13.5), ColorToken::TextSecondary, m_failedBox);
    m_failed->setObjectName(QStringLiteral("vocabLookupFailed"));
    failedRow->addWidget(m_failed, 1);
    m_retry = new vesk::ui::LinkButton(localized(QStringLiteral("common.retry")), vesk::ui::systemFont(13, QFont::DemiBold), m_failedBox);
    m_retry->setObjectName(QStringLiteral("vocabRetry"));
    connect(m_retry, &QAbstractButton::clicked, this, &VocabRow::retryClicked);
    failedRow->addWidget(m_retry, 0, Qt::AlignVCenter);
    column->addWidget(m_failedBox);
    m_translation = colouredLabel({}, textFont(13.5, QFont::Normal, true), ColorToken::Accent, this);
    m_translation->setObjectName(QStringLiteral("vocabTranslation"));
    column->addWidget(m_translation);
    m_explain = colouredLabel({}, textFont(13), ColorToken::TextSecondary, this);
    column->addWidget(m_explain);
    m_wrong = colouredLabel({}, textFont(13), ColorToken::VocabWrong, this);
    m_wrong->setObjectName(QStringLiteral("vocabWrong"));
    column->addWidget(m_wrong);
    m_right = colouredLabel({}, textFont(13), ColorToken::VocabRight, this);
    m_right->setObjectName(QStringLiteral("vocabRight"));
    column->addWidget(m_right);

    m_exampleBox = new QWidget(this);
    auto *exampleColumn = new QVBoxLayout(m_exampleBox);
    exampleColumn->setContentsMargins(0, 4, 0, 0);
    exampleColumn->setSpacing(6);
    exampleColumn->addWidget(new vesk::ui::Divider(m_exampleBox));
    exampleColumn->addWidget(colouredLabel(upper(QStringLiteral("books.fromThisPage")), textFont(11, QFont::Bold),
                                           ColorToken::TextSecondary, m_exampleBox));
    QFont serif = textFont(13.5, QFont::Normal, true);
    serif.setFamilies({QStringLiteral("serif")});
    // The hint lets font matching fall back to a serif face where no family goes by the name
    // "serif".
    serif.setStyleHint(QFont::Serif);
    m_example = colouredLabel({}, serif, ColorToken::TextPrimary, m_exampleBox);
    m_example->setObjectName(QStringLiteral("vocabExample"));
    exampleColumn->addWidget(m_example);
    column->addWidget(m_exampleBox);

    // Child widgets are not hidden by default, so without this call the spinner, the failure row
    // and the empty labels would all appear together until the first refresh.
    setState(VocabLookupEntry{}, false, false, false);
}

bool VocabRow::isFalseFriend() const
{
    // An empty optional compares unequal to a value, so an item without a category is not a false
    // friend.
    return m_item.category.value == books::VocabCategory::FalseFriend;
}

QAbstractButton *VocabRow::addButton() const
{
    return m_add;
}

// Brings the card in line with the values given. The card keeps none of them: its widgets are the
// only record, and statusText, isChecking and showsExample read the result back from their
// visibility.
void VocabRow::setState(const VocabLookupEntry &entry, bool added, bool adding, bool expanded)
{
    using Status = VocabLookupEntry::Status;
    // The cast relies on the constructor, which puts an AddButton in m_add.
    static_cast<AddButton *>(m_add)->setAdded(added);
    // Disabled from the moment an add starts, so a second click cannot send the same term again; a
    // failed add enables it once more.
    m_add->setEnabled(!added && !adding);
    m_spinner->setVisible(entry.status == Status::Checking);
    m_unknown->setVisible(entry.status == Status::Unknown);
    m_failed->setText(entry.status != Status::Failed ? QString()
                      : entry.unreachable ? localized(QStringLiteral("books.lookupUnreachable"))
                                          : localized(QStringLiteral("books.lookupFailed")));
    m_failedBox->setVisible(entry.status == Status::Failed);
    const bool available = entry.status == Status::Available;
    m_translation->setText(entry.translation);
    m_translation->setVisible(available);
    m_explain->setText(entry.explain);
    m_explain->setVisible(available && !entry.explain.isEmpty());
    // Needs all three: an available answer, a false friend and a contrast in the entry. The last
    // also guards the two dereferences below, which are skipped for an entry without one.
    const bool contrast = available && isFalseFriend() && entry.contrast;
    m_wrong->setText(contrast ? QStringLiteral("\u274C ") + entry.contrast->wrong : QString());
    m_right->setText(contrast ? QStringLiteral("\u2705 ") + entry.contrast->right : QString());
    m_wrong->setVisible(contrast);
    m_right->setVisible(contrast);
    // The quotes are added even around an empty example, so the visibility below must test
    // entry.example and not the label's text.
    m_example->setText(QLatin1Char('"') + entry.example + QLatin1Char('"'));
    m_exampleBox->setVisible(available && expanded && !entry.example.isEmpty());
}

// Joins the texts of the parts now switched on, one per line. It asks isHidden rather than
// isVisible because the latter is also false while a parent is hidden, which would leave the text
// empty before the sheet is shown.
QString VocabRow::statusText() const
{
    QStringList lines;
    for (QLabel *l : {m_unknown, m_translation, m_explain, m_wrong, m_right})
        if (!l->isHidden())
            lines.append(l->text());
    // The box is tested, not the label: hiding the box leaves m_failed's own hidden flag unset.
    if (!m_failedBox->isHidden())
        lines.append(m_failed->text());
    if (!m_exampleBox->isHidden())
        lines.append(m_example->text());
    return lines.join(QLatin1Char('\n'));
}

bool VocabRow::isChecking() const
{
    return !m_spinner->isHidden();
}

bool VocabRow::showsExample() const
{
    return !m_exampleBox->isHidden();
}

void VocabRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ff = isFalseFriend();
    // A false friend's card is warm in both appearances (the light values on a dark window
    // would hide its white text).
    vesk::ui::paintCard(p, QRectF(rect()),
                        {.radius = Style::cardRadius,
                         .fill = ThemeColor(ff ? ColorToken::FalseFriendFill : ColorToken::Surface),
                         .border = ThemeColor(ff ? ColorToken::FalseFriendStroke : ColorToken::Border)});
}

void VocabRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Counts as a click when the button is let go over the card, so a press dragged off the card
    // and released outside it does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

// ---- VocabSheet ----

namespace {

// Names an item across values of the page: its id, term and category.
QString itemIdentity(const books::BookVocabItem &item)
{
    // The separator keeps the parts from running together: without it, id "1" with term "2a" and
    // id "12" with term "a" would read the same. A missing category is written as -1.
    return item.id + QChar(0x1F) + item.term + QChar(0x1F)
        + QString::number(item.category.value ? int(*item.category.value) : -1);
}

} // namespace

VocabSheet::VocabSheet(books::BookPage page, ReaderServices services, QWidget *parent)
    : QWidget(parent)
    , m_page(std::move(page))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("vocabSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::padding, Style::padding, Style::padding, Style::padding);
    column->setSpacing(Style::spacing);

    auto *header = new QWidget(this);
    header->setFixedHeight(Style::headerHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    QFont caption = textFont(11, QFont::Bold);
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    headerRow->addWidget(colouredLabel(upper(QStringLiteral("books.vocabulary")), caption, ColorToken::TextSecondary, header));
    headerRow->addStretch(1);
    m_count = new CountBadge(header);
    m_count->setObjectName(QStringLiteral("vocabCount"));
    headerRow->addWidget(m_count);
    column->addWidget(header);

    m_limitNote = colouredLabel({}, textFont(12.5), ColorToken::TextSecondary, this);
    m_limitNote->setObjectName(QStringLiteral("vocabLimitNote"));
    column->addWidget(m_limitNote);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("vocabScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width, so cards wrap their text to it and no horizontal
    // scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget(m_scroll);
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 4);
    m_listLayout->setSpacing(Style::rowSpacing);
    // Cards scrolled far away are let go; spacers as high as they were keep their room.
    m_topSpacer = new QWidget(m_list);
    m_topSpacer->hide();
    // The layout's order is fixed: top spacer at 0, cards from 1 on, then the bottom spacer and
    // the stretch. The insertWidget calls in buildMoreRows count on it.
    m_listLayout->addWidget(m_topSpacer);
    m_bottomSpacer = new QWidget(m_list);
    m_bottomSpacer->hide();
    m_listLayout->addWidget(m_bottomSpacer);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);
    // Cards are built and looked up as they come near the viewport.
    m_list->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &VocabSheet::scheduleWork);

    if (m_services.words)
        connect(m_services.words, &words::WordsStore::wordsChanged, this, [this] {
            // Drops the cached translations, to be gathered again by the next storedTranslation
            // call. The reset must come before the refresh, or the cards would be marked from the
            // old words.
            m_stored.reset();
            refreshRows();
        });
    // The states have to exist before any card does, because makeRow and refreshRow take the item
    // and its state by index.
    resetStates({}, {});
    refreshHeader();
    buildMoreRows();
    // The coroutine runs at once until its first wait. Without a words store it has no wait and
    // finishes inside the constructor.
    runPass(this);
}

// A std::stop_source does not ask for a stop when it is destroyed, so this does it, through the
// tokens pump gave out. Adds carry no token: they run on and reach the sheet through a QPointer.
VocabSheet::~VocabSheet()
{
    // The look-ups belong to the panel.
    m_stop.request_stop();
}

void VocabSheet::setPage(books::BookPage page)
{
    // With the same vocabulary the cards, their answers and the open example stay as they are; the
    // new page is still stored, since addAt sends its id.
    if (page.vocab == m_page.vocab) {
        m_page = std::move(page);
        return;
    }
    // Old states and the items they belong to are copied before m_page is replaced, because
    // resetStates pairs them by index. The items are cut to the number of states, which is smaller
    // than the vocabulary on a page over the limit.
    const QList<ItemState> previous = m_states;
    const QList<books::BookVocabItem> previousItems = m_page.vocab.mid(0, previous.size());
    // The open card is remembered by key, since its index may differ on the new page. If its item
    // is gone, no card is open afterwards.
    const std::optional<quint64> expandedKey = m_expanded ? std::optional(m_states.at(*m_expanded).key) : std::nullopt;
    m_page = std::move(page);
    resetStates(previous, previousItems);
    m_expanded.reset();
    if (expandedKey && indexOfKey(*expandedKey) >= 0)
        m_expanded = indexOfKey(*expandedKey);
    if (m_wordsReady)
        answerFromWords(false);
    // A card copies its item when it is built, so the cards are made anew, after states and
    // m_expanded are settled, as refreshing them reads both.
    clearRows();
    refreshHeader();
    buildMoreRows();
    scheduleWork();
}

void VocabSheet::resetStates(const QList<ItemState> &previous, const QList<books::BookVocabItem> &previousItems)
{
    // An item still on the page keeps its answer; a new one starts unasked.
    QHash<QString, QList<qsizetype>> before;
    // Old indexes are kept in a list per identity, so duplicates stay apart. If an item stood at 0
    // and 3 and now appears three times, the first takes state 0, the second state 3 and the third
    // starts new; no two share a key.
    for (qsizetype i = 0; i < previous.size(); ++i)
        before[itemIdentity(previousItems.at(i))].append(i);
    // Items beyond kMaxItems get no state, and with it no card and no look-up. Loops over m_states
    // therefore stay within m_page.vocab.
    const qsizetype n = std::min<qsizetype>(m_page.vocab.size(), kMaxItems);
    QList<ItemState> states;
    states.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const auto it = before.find(itemIdentity(m_page.vocab.at(i)));
        if (it != before.end() && !it->isEmpty()) {
            states.append(previous.at(it->takeFirst()));
            continue;
        }
        ItemState state;
        // Keys are handed out in rising order and not reused, so a coroutine that finishes late
        // cannot hit an item that came after its own.
        state.key = m_nextKey++;
        states.append(state);
    }
    m_states = std::move(states);
}

// Fills in the items found among the learner's words and marks them answered, so pump passes over
// them. With all false, items answered before keep what they have; with true, a stored translation
// replaces it.
void VocabSheet::answerFromWords(bool all)
{
    for (qsizetype i = 0; i < m_states.size(); ++i) {
        ItemState &state = m_states[i];
        if (!all && state.answered)
            continue;
        if (const auto translation = storedTranslation(itemAt(int(i)).term)) {
            state.entry = VocabLookupEntry::available(*translation);
            state.answered = true;
        }
    }
}

void VocabSheet::refreshHeader()
{
    const qsizetype total = m_page.vocab.size();
    // The badge counts the whole page, even above the limit; the note below then tells how many of
    // them are shown.
    m_count->setText(QString::number(total));
    m_limitNote->setVisible(total > kMaxItems);
    if (total > kMaxItems)
        m_limitNote->setText(localized(QStringLiteral("books.vocabularyCut"),
                                       {{QStringLiteral("shown"), kMaxItems}, {QStringLiteral("total"), total}}));
}

// Gives -1 for an unknown id and for an item beyond the limit. When ids repeat, the first one
// wins, which is why the cards' own signals work with indexes instead.
int VocabSheet::indexOf(const QString &itemId) const
{
    for (qsizetype i = 0; i < m_states.size(); ++i)
        if (m_page.vocab.at(i).id == itemId)
            return int(i);
    return -1;
}

// Finds where a state stands now, or -1 if its item has left the page; the coroutines call it
// again after each wait.
int VocabSheet::indexOfKey(quint64 key) const
{
    for (qsizetype i = 0; i < m_states.size(); ++i)
        if (m_states.at(i).key == key)
            return int(i);
    return -1;
}

std::optional<QString> VocabSheet::storedTranslation(const QString &term) const
{
    if (!m_services.words)
        return std::nullopt;
    // An empty m_stored means the index has to be built; it is kept until the words change, so
    // asking for each card does not walk the whole list again.
    if (!m_stored) {
        QHash<QString, QString> stored;
        for (const words::Word &w : m_services.words->words()) {
            const QString key = lookupKey(w.word);
            // When several words share a key, the first in the list keeps it. Words with an empty
            // key are left out.
            if (!key.isEmpty() && !stored.contains(key))
                stored.insert(key, w.translation);
        }
        m_stored = std::move(stored);
    }
    const QString key = lookupKey(term);
    const auto it = m_stored->constFind(key);
    // An empty key counts as not stored. Both sides go through lookupKey, so a term and a word
    // match when their keys do, even if their spelling differs.
    if (key.isEmpty() || it == m_stored->cend())
        return std::nullopt;
    return *it;
}

// Accepts any index, including the -1 of a failed search, and answers with a default entry when
// there is no such item.
VocabLookupEntry VocabSheet::entryAt(int index) const
{
    return index >= 0 && index < m_states.size() ? m_states.at(index).entry : VocabLookupEntry{};
}

VocabLookupEntry VocabSheet::entry(const QString &itemId) const
{
    return entryAt(indexOf(itemId));
}

bool VocabSheet::isAddedAt(int index) const
{
    if (index < 0 || index >= m_states.size())
        return false;
    // justAdded covers the time between a successful add and the reload of the words, and the case
    // without a words store; otherwise the stored words decide.
    return m_states.at(index).justAdded || storedTranslation(itemAt(index).term).has_value();
}

bool VocabSheet::isAdding(const QString &itemId) const
{
    const int i = indexOf(itemId);
    return i >= 0 && m_states.at(i).adding;
}

VocabRow *VocabSheet::row(const QString &itemId) const
{
    return rowAt(indexOf(itemId));
}

VocabRow *VocabSheet::rowAt(int index) const
{
    // With m_first at 10 and five cards built, index 12 gives the card at position 2. Index 3
    // gives -7, for which value returns null, as it does past the end.
    return m_rows.value(index - m_first, nullptr);
}

// Deletes the cards and forgets the heights kept for dropped ones, so the next buildMoreRows
// starts with the first batch again. m_first must go back to 0 along with m_above, which holds one
// height for each item before it.
void VocabSheet::clearRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    m_first = 0;
    m_above.clear();
    m_below.clear();
    placeSpacers();
}

void VocabSheet::placeSpacers()
{
    // A spacer stands for its cards and the gaps after them, but for its own gap.
    auto place = [](QWidget *spacer, const QList<int> &heights) {
        int total = 0;
        for (int h : heights)
            total += h + Style::rowSpacing;
        // Heights of 60 and 80 with a gap of 10 add up to 160; the spacer gets 150, and the layout
        // puts its own gap of 10 after it.
        spacer->setFixedHeight(std::max(0, total - Style::rowSpacing));
        // Hidden when it stands for nothing, because the layout leaves out a hidden widget
        // together with its gap.
        spacer->setVisible(!heights.isEmpty());
    };
    place(m_topSpacer, m_above);
    place(m_bottomSpacer, m_below);
}

// Makes the card and connects it, but does not place it: the caller inserts it into the layout and
// into m_rows, and must do both before refreshRow can find it.
VocabRow *VocabSheet::makeRow(int index)
{
    auto *r = new VocabRow(itemAt(index), m_list);
    // The index is worked out at the click, since m_first moves as cards come and go. A card at
    // position 2 with m_first 10 is item 12; after two more are built above, it is at position 4
    // with m_first 8, still 12.
    auto indexOfRow = [this, r] { return m_first + int(m_rows.indexOf(r)); };
    connect(r, &VocabRow::clicked, this, [this, indexOfRow] { toggleExpandedAt(indexOfRow()); });
    connect(r, &VocabRow::addClicked, this, [this, indexOfRow] { addAt(indexOfRow()); });
    connect(r, &VocabRow::retryClicked, this, [this, indexOfRow] { retryAt(indexOfRow()); });
    return r;
}

bool VocabSheet::isPlaced(int built) const
{
    // A card the layout has not placed yet still sits at the top of the list.
    const VocabRow *r = m_rows.at(built);
    if (!r->isVisible())
        return false;
    // Compares with whatever stands directly above: the previous card, the top spacer, or -1 for
    // neither, so that a first card at 0 counts as placed.
    const int above = built > 0 ? m_rows.at(built - 1)->geometry().bottom()
                                : (m_topSpacer->isVisible() ? m_topSpacer->geometry().bottom() : -1);
    return r->geometry().top() > above;
}

void VocabSheet::buildMoreRows()
{
    const int n = int(m_states.size());
    // True for a new sheet and after clearRows. This batch needs no geometry, so it is also built
    // while the sheet is hidden.
    if (m_rows.isEmpty() && m_first == 0) {
        // The first cards at once, shown or not.
        for (int i = 0; i < std::min(n, kRowBatch); ++i) {
            VocabRow *r = makeRow(i);
            m_listLayout->insertWidget(1 + i, r);
            m_rows.append(r);
            refreshRow(i);
        }
        return;
    }
    // Then only while shown: cards from a screen above the viewport to three below it are
    // built, those more than two screens away let go.
    if (!isVisible() || m_rows.isEmpty())
        return;
    const int top = m_scroll->verticalScrollBar()->value();
    // With a viewport of 600 scrolled to 2000, cards are added above while the first starts below
    // 1400 and underneath while the last ends before 3800. They are dropped when they end before
    // 800 or start after 4400; the distance between the limits keeps a card from being built and
    // dropped in turn.
    const int screen = std::max(1, m_scroll->viewport()->height());
    // One card without a place makes the measurements below meaningless. The layout's later resize
    // or layout request on the list brings the sheet back here through eventFilter.
    for (int k = 0; k < m_rows.size(); ++k)
        if (!isPlaced(k))
            return; // wait for the layout
    bool changed = false;
    // Far above.
    while (m_rows.size() > 1 && m_rows.first()->geometry().bottom() < top - 2 * screen) {
        // At least one card stays, because later passes measure from the first and last card and
        // stop early when there is none.
        VocabRow *r = m_rows.takeFirst();
        // Read before the card is deleted. m_above keeps the nearest card last and has m_first
        // entries, while m_below keeps the nearest first; the cards coming back take them off at
        // those ends.
        m_above.append(r->height());
        delete r;
        ++m_first;
        changed = true;
    }
    // Far below.
    while (m_rows.size() > 1 && m_rows.last()->geometry().top() > top + 4 * screen) {
        VocabRow *r = m_rows.takeLast();
        m_below.prepend(r->height());
        delete r;
        changed = true;
    }
    // Coming near from above.
    for (int added = 0; m_first > 0 && added < kRowBatch && m_rows.first()->geometry().top() > top - screen; ++added) {
        // It takes the room its spacer kept, so nothing below it moves.
        m_above.removeLast();
        // m_first and m_rows have to change together before refreshRow, which finds the card from
        // both.
        --m_first;
        VocabRow *r = makeRow(m_first);
        m_listLayout->insertWidget(1, r);
        m_rows.prepend(r);
        refreshRow(m_first);
        changed = true;
    }
    // Coming near from below.
    for (int added = 0; m_first + m_rows.size() < n && added < kRowBatch
                        && m_rows.last()->geometry().bottom() < top + 3 * screen;
         ++added) {
        // A card just inserted still sits at the top of the list, so the height test usually goes
        // on passing and kRowBatch ends the loop. The next pass measures again once the cards are
        // placed.
        const int index = m_first + int(m_rows.size());
        // Empty when the items below have not been built before; there is then no kept room to
        // give back.
        if (!m_below.isEmpty())
            m_below.takeFirst();
        VocabRow *r = makeRow(index);
        m_listLayout->insertWidget(1 + int(m_rows.size()), r);
        m_rows.append(r);
        refreshRow(index);
        changed = true;
    }
    if (changed)
        placeSpacers();
}

// Gathers any number of requests into one pass on a later turn, so a burst of scroll signals does
// the work once. The call is tied to this object and is dropped if the sheet is destroyed first.
void VocabSheet::scheduleWork()
{
    if (m_workQueued)
        return;
    m_workQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a request made during the pass queues another one.
            // The cards come before the look-ups, because pump only considers built cards.
            m_workQueued = false;
            buildMoreRows();
            pump();
        },
        Qt::QueuedConnection);
}

bool VocabSheet::eventFilter(QObject *watched, QEvent *event)
{
    // These events tell that cards were placed or changed height, which is what buildMoreRows
    // waits for. The event itself goes on as usual.
    if (watched == m_list && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        scheduleWork();
    return QWidget::eventFilter(watched, event);
}

void VocabSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Neither more cards nor look-ups are started while hidden, so the work left over is picked up
    // here.
    scheduleWork();
}

// True when any part of the card lies in the viewport. An item whose card is not built or not
// placed yet does not count, as its position would mislead.
bool VocabSheet::onScreen(int index) const
{
    const int built = index - m_first;
    if (built < 0 || built >= m_rows.size() || !isPlaced(built))
        return false;
    const VocabRow *r = m_rows.at(built);
    const QRect area(r->mapTo(m_scroll->viewport(), QPoint()), r->size());
    return area.intersects(m_scroll->viewport()->rect());
}

// Starts look-ups for the built cards from top to bottom until kMaxInFlight are running; a
// finished one calls scheduleWork, which comes back here for the next.
void VocabSheet::pump()
{
    if (!m_wordsReady || !isVisible())
        return;
    APIClient *client = &m_services.apiClient();
    for (int i = m_first; i < m_first + m_rows.size() && m_inFlight < kMaxInFlight; ++i) {
        ItemState &state = m_states[i];
        // A retry the learner asked for goes ahead even if its card has been scrolled out of
        // sight, as long as the card is still built.
        if (state.answered || !(state.asked || onScreen(i)))
            continue;
        // Set when the question goes out, not when the reply comes, so later passes do not ask
        // twice. The flags come before the call because lookUpItem starts running inside it.
        state.answered = true;
        state.inFlight = true;
        ++m_inFlight;
        lookUpItem(this, client, itemAt(i), state.key, m_stop.get_token());
    }
}

void VocabSheet::refreshRows()
{
    for (int i = m_first; i < m_first + m_rows.size(); ++i)
        refreshRow(i);
}

void VocabSheet::refreshRow(int index)
{
    VocabRow *r = rowAt(index);
    // Nothing to do for an item without a card: its state is kept, and the card is given it when
    // built.
    if (!r)
        return;
    const ItemState &state = m_states.at(index);
    r->setState(state.entry, isAddedAt(index), state.adding, m_expanded == index);
}

void VocabSheet::toggleExpanded(const QString &itemId)
{
    toggleExpandedAt(indexOf(itemId));
}

void VocabSheet::toggleExpandedAt(int index)
{
    if (index < 0 || index >= m_states.size())
        return;
    // With card 2 open, a click on 5 closes 2 and opens 5; another click on 5 leaves none open.
    // The index outlives the card, so a card dropped while open comes back open.
    const std::optional<int> before = m_expanded;
    m_expanded = m_expanded == index ? std::nullopt : std::optional<int>(index);
    if (before)
        refreshRow(*before);
    refreshRow(index);
}

QCoro::Task<> VocabSheet::runPass(QPointer<VocabSheet> self)
{
    // The learner's words answer first; the dictionary is asked about the rest as they show.
    if (words::WordsStore *words = self->m_services.words)
        co_await words->load(false);
    // The sheet may have been closed while the words loaded.
    if (!self)
        co_return;
    self->answerFromWords(true);
    // Set after the stored words have answered, so that pump does not ask the dictionary about a
    // term the learner already has.
    self->m_wordsReady = true;
    self->refreshRows();
    self->scheduleWork();
}

// Asks the dictionary about one item and stores the answer. Item and key are copies, since the
// page may be replaced during the wait and the index would then point elsewhere.
QCoro::Task<> VocabSheet::lookUpItem(QPointer<VocabSheet> self, APIClient *client, books::BookVocabItem item, quint64 key,
                                     std::stop_token stop)
{
    VocabLookupEntry entry;
    try {
        ApiRequest request = books::BooksAPI::requests::fetchWordLookup(item.term, item.category.value);
        request.stop = std::move(stop);
        entry = VocabLookupEntry::fromLookup(co_await client->get<books::WordLookup>(std::move(request)));
    } catch (const TransportError &) {
        entry = VocabLookupEntry::failed(true);
    } catch (...) {
        // Every exception ends as a failed entry. If one left the coroutine, the count below would
        // not go down and its slot would stay taken.
        entry = VocabLookupEntry::failed(false);
    }
    if (!self)
        co_return;
    // Comes before the search for the item, because the slot is freed even when the item has left
    // the page.
    --self->m_inFlight;
    const int i = self->indexOfKey(key);
    if (i >= 0) {
        ItemState &state = self->m_states[i];
        state.inFlight = false;
        state.asked = false;
        // A failure never hides what an add has told meanwhile.
        if (entry.status != VocabLookupEntry::Status::Failed || state.entry.status != VocabLookupEntry::Status::Available)
            state.entry = entry;
        self->refreshRow(i);
    }
    self->scheduleWork();
}

// Clears answered and sets asked, so the next pump takes the item up again. A failed item
// otherwise stays answered and is not asked about by itself.
void VocabSheet::retryAt(int index)
{
    if (index < 0 || index >= m_states.size())
        return;
    ItemState &state = m_states[index];
    if (state.entry.status != VocabLookupEntry::Status::Failed || state.inFlight)
        return;
    state.entry = VocabLookupEntry{};
    state.answered = false;
    state.asked = true;
    refreshRow(index);
    scheduleWork();
}

void VocabSheet::add(const QString &itemId)
{
    addAt(indexOf(itemId));
}

void VocabSheet::addAt(int index)
{
    if (index < 0 || index >= m_states.size())
        return;
    ItemState &state = m_states[index];
    // An add under way or already done is not repeated, also when add is called from outside the
    // card's button.
    if (state.adding || isAddedAt(index))
        return;
    state.adding = true;
    refreshRow(index);
    addItem(this, m_services, itemAt(index), state.key, m_page.id);
}

// Adds one item and then reloads the learner's words. The services are a copy, so the toast and
// the reload still happen when the sheet is closed meanwhile; what concerns the sheet is done only
// while self is set.
QCoro::Task<> VocabSheet::addItem(QPointer<VocabSheet> self, ReaderServices services, books::BookVocabItem item, quint64 key,
                                  QString pageId)
{
    VocabLookupEntry entry;
    QString toast;
    try {
        // An item with a category is added as an expression of that kind, one without as a plain
        // word.
        if (const auto category = item.category.value) {
            const books::ExpressionResult result = co_await books::BooksAPI::addBookExpression(item.term, *category, pageId, services.apiClient());
            entry = VocabLookupEntry::fromExpression(result);
            toast = addedToWordsText(item.term);
        } else {
            const books::ReaderAddResponse answer = co_await books::BooksAPI::addReaderWord(item.term, std::nullopt, pageId, services.apiClient());
            entry = VocabLookupEntry::available(answer.data.translation);
            // A reply without alreadyExists is taken as a new word.
            toast = answer.alreadyExists.value_or(false) ? alreadyInWordsText(item.term) : addedToWordsText(item.term);
        }
    } catch (...) {
        if (services.toast)
            services.toast->show(QString::fromLatin1(kAddFailedText), true);
        if (self) {
            const int i = self->indexOfKey(key);
            if (i >= 0) {
                // The entry stays as it was; only the button becomes usable again.
                self->m_states[i].adding = false;
                self->refreshRow(i);
            }
        }
        co_return;
    }
    if (services.toast)
        services.toast->show(toast, false);
    if (self) {
        const int i = self->indexOfKey(key);
        if (i >= 0) {
            ItemState &state = self->m_states[i];
            // The reply brings the translation too, so it is shown at once and, with answered set,
            // no look-up follows.
            state.entry = entry;
            state.answered = true;
            state.justAdded = true;
            self->refreshRow(i);
        }
    }
    if (services.words)
        co_await services.words->load(true);
    if (self) {
        // Searched again, because the page may have changed while the words loaded.
        const int i = self->indexOfKey(key);
        if (i >= 0)
            self->m_states[i].adding = false;
        // All built cards, not just this one: another card with the same term may now count as
        // added.
        self->refreshRows();
    }
}

} // namespace vesk::reader::ui
