/*
 * Builds a word's card as one vertical column of named elements; apart from the header, an element
 * appears only when there is data for it. rebuild() empties the column and fills it from top to
 * bottom out of m_in. Later, updateInputs() and showAllExamples() swap single elements in place,
 * so the others keep their widgets and state. Both find elements by the "cardElement" property
 * that add() sets, and take an old one out of the layout before retire() marks it, hides it and
 * leaves its deletion to the event loop.
 */
#include "wordcard/ui/WordCardView.h"

#include "core/i18n/Localization.h"
#include "platform/Speech.h"
#include "ui/Capsule.h"
#include "ui/Divider.h"
#include "ui/FittedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/IconChip.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Pill.h"
#include "ui/PlainToolTip.h"
#include "ui/RoundIconButton.h"
#include "ui/SystemFont.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "wordcard/InlineMarkdown.h"
#include "wordcard/ui/SelectableText.h"
#include "wordcard/ui/WordOriginView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace vesk::wordcard::ui {

using vesk::ui::IconChip;
using vesk::ui::RoundIconButton;
using vesk::ui::Divider;
using vesk::ui::FittedLabel;
using vesk::ui::CircleText;
using vesk::ui::followTheme;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

// A chip of the detail row: the first one in the accent on the accent at 12 %.
class DetailChip : public QWidget
{
public:
    DetailChip(const QString &text, bool first, QWidget *parent)
        : QWidget(parent), m_text(text), m_first(first)
    {
        // The chip paints its text by hand, so a screen reader learns it from this name.
        setAccessibleName(text);
        setFont(vesk::ui::systemFont(11, QFont::DemiBold));
        vesk::ui::repaintOnThemeChange(this);
    }
    QString text() const { return m_text; }
    bool isFirst() const { return m_first; }
    QSize sizeHint() const override
    {
        // Leaves 10 px at each side and 4 px above and below, as the text is drawn centred: a text
        // 50 wide in a font 14 high asks for 70 by 22.
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(m_text) + 20, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Colours are read from the theme at each paint, so the repaint set up in the constructor
        // is enough to follow a theme change.
        const QColor fg = m_first ? Theme::accent() : Theme::textPrimary();
        vesk::ui::fillCapsule(p, QRectF(rect()), m_first ? vesk::ui::withAlpha(Theme::accent(), 0.12) : Theme::fill());
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_first;
};

// The accent bar beside an example, as tall as its row.
class AccentBar : public QWidget
{
public:
    AccentBar(int width, QWidget *parent) : QWidget(parent)
    {
        setFixedWidth(width);
        // The bar gives no size hint, so the texts beside it decide the row's height and the
        // expanding policy lets the bar fill it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        vesk::ui::repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        vesk::ui::fillCapsule(p, QRectF(rect()), Theme::accent());
    }
};

// Makes a widget with a marginless vertical layout and hands that layout back through `layout`,
// which must not be null. Without a parent the widget belongs to the caller until a layout adopts
// it or the caller deletes it, as buildTranslations() does when it stays empty.
QWidget *column(int spacing, QVBoxLayout **layout, QWidget *parent = nullptr)
{
    auto *w = new QWidget(parent);
    *layout = new QVBoxLayout(w);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return w;
}

// The wrapper becomes the parent of `content` but has none itself, so the caller must put it in a
// layout.
QWidget *indented(QWidget *content, int indent)
{
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(indent, 0, 0, 0);
    h->addWidget(content);
    return w;
}

// A missing value and an empty one count alike, here and in the list overload below, so neither
// leaves a blank line or a title with nothing under it.
bool present(const std::optional<QString> &s) { return s && !s->isEmpty(); }

// Takes an element out of sight; element() no longer finds it.
void retire(QWidget *element)
{
    // Until the event loop deletes it, the widget is still a direct child of the card under its
    // old name; without this mark element() could return it instead of its replacement. The caller
    // has to take it out of the layout first, as nothing here does.
    element->setProperty("retired", true);
    element->hide();
    element->deleteLater();
}
template<typename T>
bool present(const std::optional<QList<T>> &l)
{
    return l && !l->isEmpty();
}

} // namespace

// ---- FittedLabel ----

// ---- WordCardView ----

WordCardView::WordCardView(WordCardInputs inputs, SectionServices services, QWidget *parent)
    : QWidget(parent), m_in(std::move(inputs)), m_services(std::move(services)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("WordCardView"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    // Comes last because it fills the column with the inputs and services stored above.
    rebuild();
}

void WordCardView::showAllExamples()
{
    // rebuild() does not reset the flag, so once the full list has been asked for it stays shown
    // through later rebuilds.
    if (m_showAllExamples)
        return;
    m_showAllExamples = true;
    // Only the examples change; the rest of the card (an open origin editor too) stays.
    if (QWidget *old = element(QStringLiteral("examples"))) {
        // The place must be read before the removal: afterwards indexOf() gives -1, and the new
        // section would land at the end of the card.
        const int index = m_column->indexOf(old);
        m_column->removeWidget(old);
        retire(old);
        // The button goes with the retired section, and with all examples shown examplesContent()
        // makes no new one.
        m_more = nullptr;
        if (QWidget *examples = buildExamples())
            add(QStringLiteral("examples"), examples, index);
    }
}

// Covers the examples after the first, which buildFirstExample() shows higher up, so fewer than
// two give null and no section. The count in the title leaves the first out too: five examples are
// titled with 4.
QWidget *WordCardView::buildExamples()
{
    const WordChat &chat = m_in.chat;
    if (!chat.examples || chat.examples->size() < 2)
        return nullptr;
    const QList<ExampleSentence> rest = chat.examples->mid(1);
    return section(localized(QStringLiteral("wordCard.examples"), {{QStringLiteral("count"), rest.size()}}),
                   examplesContent(rest));
}

// Searching direct children is enough because add() puts each element into the card's own layout,
// which makes it a child of the card even when it was built without a parent. Gives null when
// there is no such element.
QWidget *WordCardView::element(const QString &name) const
{
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->property("cardElement").toString() == name && !w->property("retired").toBool())
            return w;
    return nullptr;
}

// Goes by the layout, not the child list, so the names come in the order shown and retired
// elements, already taken out of the layout, are left out.
QStringList WordCardView::elementNames() const
{
    QStringList names;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *w = m_column->itemAt(i)->widget())
            names << w->property("cardElement").toString();
    return names;
}

// A negative index appends, as insertWidget() defines it; rebuild() relies on appending, so the
// order of its calls is the order on the card. The card takes ownership of `element`.
void WordCardView::add(const QString &name, QWidget *element, int index)
{
    element->setProperty("cardElement", name);
    element->setObjectName(name);
    m_column->insertWidget(index, element);
}

void WordCardView::updateInputs(const WordCardInputs &inputs)
{
    // The old inputs are kept for comparison while m_in already holds the new ones, which the
    // builders called below read. Only the saved word and its translation refresh anything here;
    // other changes are stored and show when an element is next built.
    const WordCardInputs before = std::exchange(m_in, inputs);
    // The origin section follows the word itself; it is only made or dropped when the term
    // becomes, or stops being, a saved word (or another saved word takes its place).
    QWidget *origin = element(QStringLiteral("origin"));
    // The same saved word keeps its widget, and with it an editor that is open, and just receives
    // the new data. The cast holds because both places that add "origin" make a WordOriginView.
    if (origin && m_in.savedWord && before.savedWord && before.savedWord->id == m_in.savedWord->id) {
        static_cast<WordOriginView *>(origin)->setWord(*m_in.savedWord);
    } else if (origin || m_in.savedWord) {
        // Reached when the word was just saved, is no longer saved, or has a different id. The old
        // section goes if there was one, and a new one is made if a saved word remains, so a
        // changed id does both.
        if (origin) {
            m_column->removeWidget(origin);
            retire(origin);
        }
        // Index 1 is the place right under the header, which rebuild() puts at 0.
        if (m_in.savedWord)
            add(QStringLiteral("origin"), new WordOriginView(*m_in.savedWord, m_services), 1);
    }
    // Runs after the origin step, so the indexes below already count an origin section that was
    // just added or dropped.
    if (before.savedTranslation != m_in.savedTranslation) {
        int index = 1;
        // Finds the place for lines that were not there before, below whichever of these two
        // exist: with header 0, origin 1 and details 2 the index becomes 3, with the header alone
        // it stays 1. Lines that are being replaced take their old place instead.
        for (const char *above : {"origin", "details"})
            if (QWidget *w = element(QString::fromLatin1(above)))
                index = std::max(index, m_column->indexOf(w) + 1);
        if (QWidget *old = element(QStringLiteral("translations"))) {
            index = m_column->indexOf(old);
            m_column->removeWidget(old);
            retire(old);
        }
        if (QWidget *lines = buildTranslations())
            add(QStringLiteral("translations"), lines, index);
    }
}

QWidget *WordCardView::buildTranslations()
{
    QVBoxLayout *lines = nullptr;
    QWidget *translations = column(10, &lines);
    if (auto headline = headlineTranslation(m_in.chat, m_in.savedTranslation); present(headline))
        lines->addWidget(selectable(*headline, 24, QFont::ExtraBold, ColorToken::TextPrimary));
    if (auto gloss = translationGloss(m_in.savedTranslation))
        lines->addWidget(selectable(*gloss, 15, QFont::Normal, ColorToken::TextSecondary));
    if (present(m_in.chat.shortDefinition))
        lines->addWidget(selectable(*m_in.chat.shortDefinition, 15, QFont::Normal, ColorToken::TextSecondary));
    // An empty row would still cost the card's spacing of 10, so null tells the caller to add
    // nothing. The column has no parent yet and must be deleted here.
    if (lines->count() > 0)
        return translations;
    delete translations;
    return nullptr;
}

QWidget *WordCardView::selectable(const QString &text, qreal px, QFont::Weight weight, ColorToken color, bool italic)
{
    // Italic text ignores `weight` and is set in the normal weight.
    QFont font = vesk::ui::systemFont(px, italic ? QFont::Normal : weight);
    font.setItalic(italic);
    // The text keeps its own copy of the add action, so one that arrives later through
    // updateInputs() reaches only the texts built after it.
    auto *t = new SelectableText(text, font, Theme::color(color), m_in.onAddWord);
    followTheme(t, [t, color] { t->setTextColor(Theme::color(color)); });
    return t;
}

void WordCardView::rebuild()
{
    // takeAt() hands over the layout item but not the widget in it, so the two are disposed of
    // separately: the item at once, the widget through retire().
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            retire(w);
        delete item;
    }
    // These point into the elements just retired; the builders below set them again where their
    // buttons are made.
    m_speak = m_listen = m_more = nullptr;
    const WordChat &chat = m_in.chat;
    // Null when the chat has no extras, so each use below tests `x` before reading a field.
    const WordExtras *x = chat.extras ? &*chat.extras : nullptr;

    // The header is added unconditionally and first; updateInputs() counts on it being at index 0.
    add(QStringLiteral("header"), buildHeader());
    if (m_in.savedWord)
        add(QStringLiteral("origin"), new WordOriginView(*m_in.savedWord, m_services));
    // The same two sources that buildDetails() reads, tested here so that no empty row is added.
    if (!detailChips(chat).isEmpty() || cardPronunciation(chat))
        add(QStringLiteral("details"), buildDetails());

    // Translation lines: each its own row.
    if (QWidget *translations = buildTranslations())
        add(QStringLiteral("translations"), translations);

    if (present(chat.examples))
        add(QStringLiteral("firstExample"), buildFirstExample(chat.examples->first()));
    if (x && present(x->pronunciationTip))
        add(QStringLiteral("pronunciationTip"),
            selectable(*x->pronunciationTip, 12, QFont::Normal, ColorToken::TextSecondary, true));

    if (const QList<WordSense> others = otherSenses(chat); !others.isEmpty())
        add(QStringLiteral("otherMeanings"),
            section(localized(QStringLiteral("wordCard.otherMeanings")), meaningsContent(others)));
    if (QWidget *examples = buildExamples())
        add(QStringLiteral("examples"), examples);
    auto pairs = [this](const QString &name, const QString &key, const QList<PairItem> &items) {
        add(name, section(localized(key), pairsContent(items)));
    };
    // Takes a finished title, where `pairs` takes a key and looks it up, so that the related forms
    // can pass a fixed title.
    auto text = [this](const QString &name, const QString &title, const QString &body) {
        add(name, section(title, selectable(body, 14, QFont::Normal, ColorToken::TextPrimary)));
    };
    if (x && present(x->collocations))
        pairs(QStringLiteral("commonCombinations"), QStringLiteral("wordCard.commonCombinations"), pairItems(*x->collocations));
    if (x && present(x->synonyms))
        pairs(QStringLiteral("synonyms"), QStringLiteral("wordCard.synonyms"), pairItems(*x->synonyms));
    if (x && present(x->commonMistakes))
        text(QStringLiteral("commonMistakes"), localized(QStringLiteral("wordCard.commonMistakes")), *x->commonMistakes);
    if (present(chat.explainLikeChild))
        text(QStringLiteral("explainLikeChild"), localized(QStringLiteral("wordCard.explainLikeChild")),
             *chat.explainLikeChild);
    if (x && present(x->plural))
        text(QStringLiteral("plural"), localized(QStringLiteral("wordCard.plural")), *x->plural);
    if (present(chat.relatedWords))
        // The same English title in every interface language.
        text(QStringLiteral("relatedForms"), QStringLiteral("Related forms"), relatedFormsText(*chat.relatedWords));
    if (x && present(x->antonyms))
        pairs(QStringLiteral("antonyms"), QStringLiteral("wordCard.antonyms"), pairItems(*x->antonyms));
    if (x && present(x->idioms))
        pairs(QStringLiteral("idioms"), QStringLiteral("wordCard.idioms"), pairItems(*x->idioms));
    // formsContent() asks for the same rows again; this test keeps the title from standing over an
    // empty section.
    if (!formRows(chat, m_in.typedForm).isEmpty())
        add(QStringLiteral("forms"), section(localized(QStringLiteral("wordCard.forms.title")), formsContent()));
    if (x && present(x->falseFriends))
        pairs(QStringLiteral("falseFriends"), QStringLiteral("wordCard.falseFriends"), pairItems(*x->falseFriends));
}

QWidget *WordCardView::buildHeader()
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    QFont font = vesk::ui::systemFont(40, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    auto *term = new FittedLabel(m_in.chat.word, font, 0.4, row);
    term->setObjectName(QStringLiteral("term"));
    followTheme(term, [term] {
        QPalette p = term->palette();
        p.setColor(QPalette::WindowText, Theme::textPrimary());
        term->setPalette(p);
    });
    h->addWidget(term, 0, Qt::AlignVCenter);
    auto *speakButton = new RoundIconButton(QStringLiteral("speaker.wave.3.fill"), 40, 18, row);
    speakButton->setColors(ColorToken::Fill, ColorToken::Accent);
    speakButton->setAccessibleName(m_in.chat.word);
    vesk::ui::setPlainToolTip(speakButton, m_in.chat.word);
    // The button speaks the word and language it was built with: both are copied into the handler,
    // so a later change of m_in does not alter them.
    const QString word = m_in.chat.word;
    const auto language = m_in.chat.languageCode;
    connect(speakButton, &QAbstractButton::clicked, this, [this, word, language] { m_services.speak(word, language); });
    h->addWidget(speakButton, 0, Qt::AlignVCenter);
    h->addStretch(1);
    m_speak = speakButton;
    return row;
}

QWidget *WordCardView::buildDetails()
{
    auto *box = new QWidget;
    auto *flow = new vesk::ui::FlowLayout(6, box);
    flow->setContentsMargins(0, 0, 0, 0);
    const QStringList chips = detailChips(m_in.chat);
    for (int i = 0; i < chips.size(); ++i)
        flow->addWidget(new DetailChip(chips[i], i == 0, box));
    if (auto pron = cardPronunciation(m_in.chat)) {
        auto *l = label(*pron, 13, QFont::Normal, ColorToken::TextSecondary, box);
        l->setObjectName(QStringLiteral("pronunciation"));
        // Kept on one line, so it flows after the last chip as a single item.
        l->setWordWrap(false);
        flow->addWidget(l);
    }
    return box;
}

QWidget *WordCardView::buildFirstExample(const ExampleSentence &example)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(new AccentBar(3, row));
    QVBoxLayout *texts = nullptr;
    QWidget *stack = column(4, &texts, row);
    auto *sentence = new QLabel(stack);
    sentence->setObjectName(QStringLiteral("exampleText"));
    sentence->setTextFormat(Qt::RichText); // built from escaped pieces only
    sentence->setTextInteractionFlags(Qt::NoTextInteraction);
    sentence->setWordWrap(true);
    sentence->setFont(vesk::ui::systemFont(17, QFont::Medium));
    // A copy, because the theme callback can run long after `example`, a reference into m_in, has
    // been replaced.
    const QString raw = example.text;
    // The accent's name is written into the HTML itself, so a palette change alone would leave the
    // marked pieces in the old colour; the text has to be made again for each theme.
    followTheme(sentence, [sentence, raw] {
        QPalette p = sentence->palette();
        p.setColor(QPalette::WindowText, Theme::textPrimary());
        sentence->setPalette(p);
        // The marked pieces in the accent, bold, and without the marks.
        sentence->setText(markedRunsHtml(raw, Theme::accent().name()));
    });
    texts->addWidget(sentence);
    if (example.translation)
        texts->addWidget(label(*example.translation, 14, QFont::Normal, ColorToken::TextSecondary, stack));
    // The stretch gives the texts all the width that the bar and the button leave.
    h->addWidget(stack, 1);
    auto *listen = new RoundIconButton(QStringLiteral("speaker.wave.2"), 28, 16, row);
    listen->setColors(ColorToken::Background, ColorToken::TextSecondary);
    listen->setAccessibleName(QStringLiteral("Listen"));
    listen->setToolTip(QStringLiteral("Listen"));
    // The marks serve the display alone, so the voice gets the sentence without them.
    const QString spoken = stripStrongMarks(example.text);
    const auto language = m_in.chat.languageCode;
    connect(listen, &QAbstractButton::clicked, this, [this, spoken, language] { m_services.speak(spoken, language); });
    h->addWidget(listen, 0, Qt::AlignTop);
    m_listen = listen;
    return row;
}

// Takes over `content`, which must not be null, and returns a box without a parent, to be passed
// on to add(). Titles come in ordinary case and are put in capitals here.
QWidget *WordCardView::section(const QString &title, QWidget *content)
{
    QVBoxLayout *l = nullptr;
    QWidget *box = column(8, &l);
    l->setContentsMargins(0, 4, 0, 0);
    l->addWidget(new Divider(box));
    auto *heading = label(title.toUpper(), 13, QFont::Bold, ColorToken::TextSecondary, box);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    l->addWidget(heading);
    content->setParent(box);
    l->addWidget(content);
    return box;
}

QWidget *WordCardView::meaningsContent(const QList<WordSense> &others)
{
    QVBoxLayout *l = nullptr;
    QWidget *box = column(12, &l);
    for (int i = 0; i < others.size(); ++i) {
        const WordSense &sense = others[i];
        QVBoxLayout *rowLayout = nullptr;
        QWidget *row = column(4, &rowLayout, box);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        // Numbers start at 2, leaving 1 to the meaning at the top of the card: others[0] shows 2
        // and others[1] shows 3.
        line->addWidget(new CircleText(QString::number(i + 2), 20, vesk::ui::systemFont(11, QFont::Bold), ColorToken::Accent, 1.0,
                                       std::nullopt, row));
        if (sense.partOfSpeech) {
            auto *pos = label(sense.partOfSpeech->toUpper(), 11, QFont::DemiBold, ColorToken::Accent, row);
            pos->setWordWrap(false);
            line->addWidget(pos);
        }
        // Either the translation or an empty stretch takes the spare width, so the number and the
        // part of speech stay at the left in both cases.
        if (sense.translation)
            line->addWidget(label(*sense.translation, 14, QFont::Bold, ColorToken::TextPrimary, row), 1);
        else
            line->addStretch(1);
        rowLayout->addLayout(line);
        // The indent of 28 is the circle's 20 plus the line's spacing of 8, which lines the
        // definition and the examples up with the text after the number.
        if (sense.definition)
            rowLayout->addWidget(indented(selectable(*sense.definition, 14, QFont::Normal, ColorToken::TextPrimary), 28));
        // A sense without examples gives an empty list and the loop does nothing. The marks are
        // stripped because SelectableText shows plain text and would print them.
        for (const QString &e : sense.examples.value_or(QStringList()))
            rowLayout->addWidget(indented(selectable(QStringLiteral("— ") + stripStrongMarks(e), 13, QFont::Normal,
                                                     ColorToken::TextSecondary),
                                          28));
        l->addWidget(row);
    }
    return box;
}

QWidget *WordCardView::examplesContent(const QList<ExampleSentence> &rest)
{
    QVBoxLayout *l = nullptr;
    QWidget *box = column(10, &l);
    // mid() stops at the end of a shorter list, so a single remaining example is simply shown.
    const QList<ExampleSentence> shown = m_showAllExamples ? rest : rest.mid(0, 2);
    for (const ExampleSentence &e : shown) {
        auto *row = new QWidget(box);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new AccentBar(2, row));
        QVBoxLayout *texts = nullptr;
        QWidget *stack = column(2, &texts, row);
        texts->addWidget(selectable(stripStrongMarks(e.text), 14, QFont::Normal, ColorToken::TextPrimary));
        if (e.translation)
            texts->addWidget(selectable(*e.translation, 13, QFont::Normal, ColorToken::TextSecondary, true));
        h->addWidget(stack, 1);
        l->addWidget(row);
    }
    // With five examples in the chat `rest` has 4 and two are shown, so the button offers 2 more.
    // With three or fewer, or once all are shown, the sizes are equal and there is no button.
    if (shown.size() < rest.size()) {
        auto *more = new QPushButton(
            localized(QStringLiteral("wordCard.moreExamples"), {{QStringLiteral("count"), rest.size() - shown.size()}}),
            box);
        more->setObjectName(QStringLiteral("moreExamples"));
        more->setFont(vesk::ui::systemFont(13));
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        followTheme(more, [more] {
            // The icon is a pixmap already drawn in its colour, so it has to be drawn again for
            // each theme, at the pixel ratio of the button's screen to stay sharp.
            more->setIcon(QIcon(vesk::ui::icons::pixmap(QStringLiteral("arrow.down"), Theme::textSecondary(), 13,
                                           more->devicePixelRatioF())));
            QPalette p = more->palette();
            p.setColor(QPalette::ButtonText, Theme::textSecondary());
            more->setPalette(p);
        });
        // Queued, because showAllExamples() retires the section that holds this button: the button
        // finishes handling its click first.
        connect(more, &QPushButton::clicked, this, &WordCardView::showAllExamples, Qt::QueuedConnection);
        l->addWidget(more, 0, Qt::AlignLeft);
        m_more = more;
    }
    return box;
}

// Each pair has its own tight column, 1 px between its lines against 8 px between pairs, so the
// two lines read as one entry. A missing or empty second line takes no room.
QWidget *WordCardView::pairsContent(const QList<PairItem> &items)
{
    QVBoxLayout *l = nullptr;
    QWidget *box = column(8, &l);
    for (const PairItem &item : items) {
        QVBoxLayout *pair = nullptr;
        QWidget *w = column(1, &pair, box);
        pair->addWidget(selectable(item.main, 14, QFont::DemiBold, ColorToken::TextPrimary));
        if (present(item.secondary))
            pair->addWidget(selectable(*item.secondary, 13, QFont::Normal, ColorToken::TextSecondary));
        l->addWidget(w);
    }
    return box;
}

QWidget *WordCardView::formsContent()
{
    QVBoxLayout *l = nullptr;
    QWidget *box = column(6, &l);
    for (const FormRow &row : formRows(m_in.chat, m_in.typedForm)) {
        auto *line = new QHBoxLayout;
        // The row's key completes the name of the text to look up, so a new kind of form needs a
        // matching "wordCard.forms." entry.
        auto *name = label(localized(QStringLiteral("wordCard.forms.") + row.key), 13, QFont::Normal,
                           ColorToken::TextSecondary, box);
        // Each row is a layout of its own, and nothing but this shared fixed width makes the
        // values start at the same place.
        name->setFixedWidth(150);
        line->addWidget(name, 0, Qt::AlignBaseline);
        // The form the learner met is set apart three ways: the accent colour, its own object name
        // and the pill added after it.
        auto *value = label(row.value, 15, QFont::DemiBold, row.youMet ? ColorToken::Accent : ColorToken::TextPrimary, box);
        value->setObjectName(row.youMet ? QStringLiteral("formYouMet") : QStringLiteral("formValue"));
        value->setWordWrap(false);
        line->addWidget(value, 0, Qt::AlignBaseline);
        if (row.youMet)
            line->addWidget(new vesk::ui::Pill(localized(QStringLiteral("wordCard.forms.youMet")).toUpper(), ColorToken::Accent, box),
                            0, Qt::AlignVCenter);
        // Takes the spare width, so the value and the pill stay next to the name.
        line->addStretch(1);
        l->addLayout(line);
    }
    return box;
}

} // namespace vesk::wordcard::ui
