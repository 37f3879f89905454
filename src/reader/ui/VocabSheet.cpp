#include "reader/ui/VocabSheet.h"

#include "books/BooksAPI.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "ui/FlowLayout.h"
#include "ui/Paint.h"
#include "ui/SmallViews.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/Toasts.h"
#include "ui/Widgets.h"
#include "words/WordsStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::reader::ui {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

APIClient &ReaderServices::apiClient() const
{
    return client ? *client : APIClient::shared();
}

namespace {

struct Style
{
    static constexpr int padding = 20;
    static constexpr int spacing = 16;
    static constexpr int headerHeight = 28;
    static constexpr int rowSpacing = 10;
    static constexpr int cardPadX = 16;
    static constexpr int cardPadY = 14;
    static constexpr qreal cardRadius = 18;
    // A false friend's card is warm in both appearances (the light values on a dark window
    // would hide its white text).
    static inline const ThemeColor falseFriendFill = ThemeColor::pair(qRgb(255, 248, 236), qRgb(58, 47, 30));
    static inline const ThemeColor falseFriendStroke = ThemeColor::pair(qRgb(245, 216, 154), qRgb(112, 88, 42));
    static inline const QColor wrongColor{192, 57, 43};
    static inline const QColor rightColor{30, 142, 79};
};

// A label whose colour follows the appearance.
QLabel *colouredLabel(const QString &text, const QFont &font, ThemeColor colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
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

QString categoryLabel(std::optional<VocabCategory> category)
{
    if (!category)
        return localized(QStringLiteral("books.wordType"));
    switch (*category) {
    case VocabCategory::PhrasalVerb:
        return localized(QStringLiteral("books.phrasalVerbType"));
    case VocabCategory::Idiom:
        return localized(QStringLiteral("books.idiomType"));
    case VocabCategory::Collocation:
        return localized(QStringLiteral("books.collocationType"));
    case VocabCategory::FalseFriend:
        return localized(QStringLiteral("books.falseFriendType"));
    case VocabCategory::Academic:
        return localized(QStringLiteral("books.academicType"));
    case VocabCategory::LinkingWord:
        return localized(QStringLiteral("books.linkingWordType"));
    case VocabCategory::Figurative:
        return localized(QStringLiteral("wordType.figurative"));
    }
    return localized(QStringLiteral("books.wordType"));
}

// ---- VocabRow ----

VocabRow::VocabRow(const BookVocabItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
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
        vesk::ui::followTheme(warn, [warn] {
            warn->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), vesk::ui::Theme::warning(),
                                                    13, warn->devicePixelRatioF()));
        });
        headingWidgets.append(warn);
    }
    auto *term = colouredLabel(item.term, textFont(15.5, QFont::Black), ColorToken::TextPrimary, this);
    term->setObjectName(QStringLiteral("vocabTerm"));
    term->setWordWrap(false);
    headingWidgets.append(term);
    auto *pill = new vesk::ui::Pill(categoryLabel(item.category.value).toUpper(), accent, this);
    pill->setObjectName(QStringLiteral("vocabCategory"));
    headingWidgets.append(pill);
    int lineHeight = m_add->sizeHint().height();
    for (QWidget *w : std::as_const(headingWidgets))
        lineHeight = std::max(lineHeight, w->sizeHint().height());
    for (QWidget *w : std::as_const(headingWidgets)) {
        auto *box = new QWidget(this);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->addWidget(w, 0, Qt::AlignVCenter);
        box->setFixedHeight(lineHeight);
        heading->addWidget(box);
    }
    auto *top = new QHBoxLayout();
    top->setSpacing(6);
    top->addLayout(heading, 1);
    top->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(top);

    m_spinner = new vesk::ui::Spinner(this, 14);
    column->addWidget(m_spinner, 0, Qt::AlignLeft);
    m_unknown = colouredLabel(localized(QStringLiteral("books.wordNotInDictionary")), textFont(13.5), ColorToken::TextSecondary, this);
    column->addWidget(m_unknown);
    m_translation = colouredLabel({}, textFont(13.5, QFont::Normal, true), ColorToken::Accent, this);
    m_translation->setObjectName(QStringLiteral("vocabTranslation"));
    column->addWidget(m_translation);
    m_explain = colouredLabel({}, textFont(13), ColorToken::TextSecondary, this);
    column->addWidget(m_explain);
    m_wrong = colouredLabel({}, textFont(13), ThemeColor(Style::wrongColor), this);
    m_wrong->setObjectName(QStringLiteral("vocabWrong"));
    column->addWidget(m_wrong);
    m_right = colouredLabel({}, textFont(13), ThemeColor(Style::rightColor), this);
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
    serif.setStyleHint(QFont::Serif);
    m_example = colouredLabel({}, serif, ColorToken::TextPrimary, m_exampleBox);
    m_example->setObjectName(QStringLiteral("vocabExample"));
    exampleColumn->addWidget(m_example);
    column->addWidget(m_exampleBox);

    setState(VocabLookupEntry{}, false, false, false);
}

bool VocabRow::isFalseFriend() const
{
    return m_item.category.value == VocabCategory::FalseFriend;
}

QAbstractButton *VocabRow::addButton() const
{
    return m_add;
}

void VocabRow::setState(const VocabLookupEntry &entry, bool added, bool adding, bool expanded)
{
    using Status = VocabLookupEntry::Status;
    static_cast<AddButton *>(m_add)->setAdded(added);
    m_add->setEnabled(!added && !adding);
    m_spinner->setVisible(entry.status == Status::Checking);
    m_unknown->setVisible(entry.status == Status::Unknown);
    const bool available = entry.status == Status::Available;
    m_translation->setText(entry.translation);
    m_translation->setVisible(available);
    m_explain->setText(entry.explain);
    m_explain->setVisible(available && !entry.explain.isEmpty());
    const bool contrast = available && isFalseFriend() && entry.contrast;
    m_wrong->setText(contrast ? QStringLiteral("\u274C ") + entry.contrast->wrong : QString());
    m_right->setText(contrast ? QStringLiteral("\u2705 ") + entry.contrast->right : QString());
    m_wrong->setVisible(contrast);
    m_right->setVisible(contrast);
    m_example->setText(QLatin1Char('"') + entry.example + QLatin1Char('"'));
    m_exampleBox->setVisible(available && expanded && !entry.example.isEmpty());
}

QString VocabRow::statusText() const
{
    QStringList lines;
    for (QLabel *l : {m_unknown, m_translation, m_explain, m_wrong, m_right})
        if (!l->isHidden())
            lines.append(l->text());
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
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool ff = isFalseFriend();
    p.setPen(QPen(ff ? Style::falseFriendStroke.resolve() : vesk::ui::Theme::border(), 1));
    p.setBrush(ff ? Style::falseFriendFill.resolve() : vesk::ui::Theme::surface());
    p.drawRoundedRect(r, Style::cardRadius, Style::cardRadius);
}

void VocabRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

// ---- VocabSheet ----

VocabSheet::VocabSheet(BookPage page, ReaderServices services, QWidget *parent)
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

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("vocabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget(scroll);
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 4);
    m_listLayout->setSpacing(Style::rowSpacing);
    m_listLayout->addStretch(1);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    if (m_services.words)
        connect(m_services.words, &WordsStore::wordsChanged, this, [this] { refreshRows(); });
    rebuildRows();
    loadLookups(false);
}

VocabSheet::~VocabSheet() = default;

void VocabSheet::setPage(BookPage page)
{
    const bool sameItems = page.vocab == m_page.vocab;
    m_page = std::move(page);
    if (sameItems)
        return;
    rebuildRows();
    loadLookups(true);
}

VocabLookupEntry VocabSheet::entry(const QString &itemId) const
{
    return m_lookups.value(itemId);
}

bool VocabSheet::isAdded(const BookVocabItem &item) const
{
    if (m_justAdded.contains(item.id))
        return true;
    return m_services.words && storedWordFor(m_services.words->words(), item.term);
}

VocabRow *VocabSheet::row(const QString &itemId) const
{
    for (VocabRow *r : m_rows)
        if (r->item().id == itemId)
            return r;
    return nullptr;
}

void VocabSheet::rebuildRows()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    m_count->setText(QString::number(m_page.vocab.size()));
    for (const BookVocabItem &item : std::as_const(m_page.vocab)) {
        auto *r = new VocabRow(item, m_list);
        const QString id = item.id;
        connect(r, &VocabRow::clicked, this, [this, id] { toggleExpanded(id); });
        connect(r, &VocabRow::addClicked, this, [this, id] { add(id); });
        m_listLayout->insertWidget(m_listLayout->count() - 1, r);
        m_rows.append(r);
    }
    refreshRows();
}

void VocabSheet::refreshRows()
{
    for (VocabRow *r : std::as_const(m_rows)) {
        const QString &id = r->item().id;
        r->setState(m_lookups.value(id), isAdded(r->item()), m_adding.contains(id), m_expanded == id);
    }
}

void VocabSheet::refreshRow(const QString &itemId)
{
    if (VocabRow *r = row(itemId))
        r->setState(m_lookups.value(itemId), isAdded(r->item()), m_adding.contains(itemId), m_expanded == itemId);
}

void VocabSheet::toggleExpanded(const QString &itemId)
{
    const std::optional<QString> before = m_expanded;
    m_expanded = m_expanded == itemId ? std::nullopt : std::optional<QString>(itemId);
    if (before)
        refreshRow(*before);
    refreshRow(itemId);
}

void VocabSheet::loadLookups(bool onlyNew)
{
    runPass(this, m_page.vocab, onlyNew);
}

QCoro::Task<> VocabSheet::runPass(QPointer<VocabSheet> self, QList<BookVocabItem> items, bool onlyNew)
{
    // The pass runs to its end once started; only its writes need the panel.
    WordsStore *words = self->m_services.words;
    APIClient *client = &self->m_services.apiClient();
    if (words)
        co_await words->load(false);
    if (!self)
        co_return;
    for (const BookVocabItem &item : std::as_const(items)) {
        if (const Word *stored = words ? storedWordFor(words->words(), item.term) : nullptr) {
            self->m_lookups.insert(item.id, VocabLookupEntry::available(stored->translation));
            self->refreshRow(item.id);
            continue;
        }
        if (onlyNew && self->m_lookups.contains(item.id))
            continue;
        if (!self->m_lookups.contains(item.id)) {
            self->m_lookups.insert(item.id, VocabLookupEntry{});
            self->refreshRow(item.id);
        }
        lookUpItem(self, client, item);
        if (!self)
            co_return;
    }
}

QCoro::Task<> VocabSheet::lookUpItem(QPointer<VocabSheet> self, APIClient *client, BookVocabItem item)
{
    VocabLookupEntry entry = VocabLookupEntry::unknown();
    try {
        const WordLookup answer = co_await BooksAPI::fetchWordLookup(item.term, item.category.value, *client);
        entry = VocabLookupEntry::fromLookup(answer);
    } catch (...) {
        // A failed look-up reads as a term the dictionary does not know.
    }
    if (!self)
        co_return;
    self->m_lookups.insert(item.id, entry);
    self->refreshRow(item.id);
}

void VocabSheet::add(const QString &itemId)
{
    VocabRow *r = row(itemId);
    if (!r || m_adding.contains(itemId) || isAdded(r->item()))
        return;
    m_adding.insert(itemId);
    refreshRow(itemId);
    addItem(this, m_services, r->item(), m_page.id);
}

QCoro::Task<> VocabSheet::addItem(QPointer<VocabSheet> self, ReaderServices services, BookVocabItem item, QString pageId)
{
    VocabLookupEntry entry;
    QString toast;
    try {
        if (const auto category = item.category.value) {
            const ExpressionResult result = co_await BooksAPI::addBookExpression(item.term, *category, pageId, services.apiClient());
            entry = VocabLookupEntry::fromExpression(result);
            toast = addedToWordsText(item.term);
        } else {
            const ReaderAddResponse answer = co_await BooksAPI::addReaderWord(item.term, std::nullopt, pageId, services.apiClient());
            entry = VocabLookupEntry::available(answer.data.translation);
            toast = answer.alreadyExists.value_or(false) ? alreadyInWordsText(item.term) : addedToWordsText(item.term);
        }
    } catch (...) {
        if (services.toast)
            services.toast->show(QString::fromLatin1(kAddFailedText), true);
        if (self) {
            self->m_adding.remove(item.id);
            self->refreshRow(item.id);
        }
        co_return;
    }
    if (services.toast)
        services.toast->show(toast, false);
    if (self) {
        self->m_lookups.insert(item.id, entry);
        self->m_justAdded.insert(item.id);
        self->refreshRow(item.id);
    }
    if (services.words)
        co_await services.words->load(true);
    if (self) {
        self->m_adding.remove(item.id);
        self->refreshRows();
    }
}

} // namespace vesk::reader::ui
