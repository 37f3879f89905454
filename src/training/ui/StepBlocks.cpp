/*
 * Gives the step views their shared building blocks: free helpers for tints, speech, margins and
 * scrolling, and the widgets that show a prompt, a feedback banner and answer cells. The widgets
 * hold display state only. A setter stores a value, updates a child label or asks for a repaint,
 * and paintEvent draws the box from the theme's current colours. Tints pass through tintColor(),
 * where each caller picks its own fallback for Tint::None. Neither the cells nor the prompt card
 * act on a click themselves, so the step view that owns them has to connect to their signals.
 */
#include "training/ui/StepBlocks.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "platform/Speech.h"
#include "ui/Card.h"
#include "ui/FittedLabel.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Pill.h"
#include "ui/RoundIconButton.h"
#include "ui/ScrollBarStyle.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <optional>

namespace vesk::training::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

// The switch has no default: None, or a value outside the enum, reaches the last return and gives
// the caller's fallback.
ColorToken tintColor(Tint tint, ColorToken otherwise)
{
    switch (tint) {
    case Tint::Accent: return ColorToken::Accent;
    case Tint::Success: return ColorToken::Success;
    case Tint::Warning: return ColorToken::Warning;
    case Tint::Danger: return ColorToken::Danger;
    case Tint::None: break;
    }
    return otherwise;
}

// Without a speaker this does nothing, so callers need no check of their own. The language is
// fixed to "en", whatever language the interface is in.
void speakWord(const StepServices &services, const words::Word &word)
{
    if (services.speaker)
        services.speaker->speak(word.word, QStringLiteral("en"), platform::Speaker::trainingRate);
}

// The layout makes `widget` a child of the new box. The box itself has no parent, so the caller
// must put it in a layout or give it an owner.
QWidget *withMargins(QWidget *widget, int left, int top, int right, int bottom)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(widget);
    return box;
}

// The scroll area belongs to `owner`, and setWidget() passes `content` on to the scroll area. With
// the horizontal bar off, the resizable setting is what makes the content take the viewport's
// width and wrap instead of being cut off.
QScrollArea *stepScrollArea(QWidget *content, QWidget *owner)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the content's background fill on. Set earlier, it
    // would be undone and the content would cover the background behind it.
    content->setAutoFillBackground(false);
    vesk::ui::styleScrollBar(scroll->verticalScrollBar());
    return scroll;
}

// ---- prompt card ----

namespace {

QFont promptFont(const QString &word)
{
    const bool large = text::graphemeCount(word) <= PromptCard::Style::shortWord;
    QFont font = vesk::ui::systemFont(large ? PromptCard::Style::largeSize : PromptCard::Style::smallSize, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, large ? -1.4 : -0.6);
    return font;
}

} // namespace

PromptCard::PromptCard(const QString &word, QWidget *parent)
    : ThemedWidget(parent)
    , m_wordText(word)
    , m_label(vesk::ui::label(QString(), 10, QFont::Bold, ColorToken::Accent))
    , m_word(new vesk::ui::FittedLabel(word, promptFont(word), 0.5))
    , m_subtitle(vesk::ui::label(QString(), 13, QFont::Normal, ColorToken::TextSecondary))
    , m_pos(new vesk::ui::Pill(QString(), ColorToken::Accent))
    , m_ipa(vesk::ui::label(QString(), 13, QFont::Normal, ColorToken::TextSecondary))
    , m_speak(new vesk::ui::RoundIconButton(QStringLiteral("speaker.wave.2"), 44, 20))
{
    setObjectName(QStringLiteral("promptCard"));
    QFont labelFont = m_label->font();
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_label->setFont(labelFont);
    m_label->setWordWrap(false);
    // The word is given no colour token, unlike the labels beside it, so its colour is written to
    // the palette here. Changing a copy of the palette leaves its other roles alone.
    vesk::ui::followTheme(m_word, [this] {
        QPalette p = m_word->palette();
        p.setColor(QPalette::WindowText, Theme::textPrimary());
        m_word->setPalette(p);
    });
    m_speak->setColors(ColorToken::Fill, ColorToken::Accent);
    m_speak->setAccessibleName(word);
    // Signal to signal: the card plays nothing itself, and whoever shows it must answer speak().
    connect(m_speak, &QAbstractButton::clicked, this, &PromptCard::speak);

    auto *sparkle = new QLabel;
    // A pixmap has its colour fixed when it is made, so it is rendered anew in the callback rather
    // than once.
    vesk::ui::followTheme(sparkle, [sparkle] { sparkle->setPixmap(vesk::ui::icons::pixmap(QStringLiteral("sparkles"), Theme::accent(), 12, sparkle->devicePixelRatioF())); });
    auto *labelRow = new QHBoxLayout;
    labelRow->setSpacing(4);
    labelRow->addWidget(m_label);
    labelRow->addWidget(sparkle);
    labelRow->addStretch(1);

    auto *details = new QHBoxLayout;
    details->setSpacing(10);
    details->addWidget(m_pos);
    details->addWidget(m_ipa);
    details->addStretch(1);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    column->addLayout(labelRow);
    column->addWidget(m_word);
    column->addWidget(m_subtitle);
    column->addLayout(details);

    // Installed on the card itself, so the widgets made above without a parent become its children
    // once their layouts are added to this row.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Style::padding, Style::padding, Style::padding, Style::padding);
    row->setSpacing(12);
    row->addLayout(column, 1);
    row->addWidget(m_speak, 0, Qt::AlignTop);

    // The start state goes through the public setters: default label, all else hidden. Widgets
    // hidden explicitly stay hidden when the card is shown, until a setter shows them.
    setLabel(std::nullopt);
    setSubtitle(std::nullopt);
    setDetails(std::nullopt, std::nullopt);
    setSpeakable(false);
}

QString PromptCard::word() const
{
    return m_wordText;
}

// Worked out again from the word, not read from m_word, so it is the size chosen by length.
qreal PromptCard::wordPixelSize() const
{
    return promptFont(m_wordText).pixelSize();
}

void PromptCard::setLabel(const std::optional<QString> &label)
{
    m_label->setText((label ? *label : localized(QStringLiteral("training.translateThisWord"))).toUpper());
}

QString PromptCard::labelText() const
{
    return m_label->text();
}

// No value and an empty string both hide the line, so it takes no room in the column. The text is
// cleared too, leaving no old subtitle in the hidden label.
void PromptCard::setSubtitle(const std::optional<QString> &subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle && !subtitle->isEmpty());
}

// The two parts are independent: either can show without the other, and one left out is cleared
// and hidden.
void PromptCard::setDetails(const std::optional<QString> &pos, const std::optional<QString> &ipa)
{
    m_pos->setText(pos.value_or(QString()));
    m_pos->setVisible(pos && !pos->isEmpty());
    m_ipa->setText(ipa.value_or(QString()));
    m_ipa->setVisible(ipa && !ipa->isEmpty());
}

void PromptCard::setSpeakable(bool speakable)
{
    m_speak->setVisible(speakable);
}

QAbstractButton *PromptCard::speakButton() const
{
    return m_speak;
}

void PromptCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves room at the bottom for the shadow. In a widget 100 high the card spans 0.5 to 95.5,
    // and the shadow, moved down by 4, spans 4.5 to 99.5, so neither is clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5);
    // A soft accent shadow under the card.
    vesk::ui::paintCard(p, r.translated(0, 4),
                        {.radius = Style::radius, .fill = vesk::ui::withAlpha(Theme::accent(), 0.08), .inset = 0});
    vesk::ui::paintCard(p, r,
                        {.radius = Style::radius, .fill = ColorToken::Background, .border = ColorToken::Border, .inset = 0});
}

// ---- feedback banner ----

FeedbackBanner::FeedbackBanner(QWidget *parent)
    : ThemedWidget(parent)
    , m_title(new QLabel)
{
    setObjectName(QStringLiteral("feedbackBanner"));
    QFont font = vesk::ui::systemFont(10, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_title->setFont(font);
    m_title->setAlignment(Qt::AlignCenter);
    // Markup characters in a title are shown as they are, not interpreted.
    m_title->setTextFormat(Qt::PlainText);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setSpacing(4);
    column->addLayout(m_content);
    // Last, because it colours the title's palette.
    setTone(Tint::Success);
}

// The title takes its colour from the palette and the box from m_tone in paintEvent, so a change
// of tone needs both the palette and the repaint. None falls back to the accent in both.
void FeedbackBanner::setTone(Tint tone)
{
    m_tone = tone;
    QPalette p = m_title->palette();
    p.setColor(QPalette::WindowText, Theme::color(tintColor(tone, ColorToken::Accent)));
    m_title->setPalette(p);
    update();
}

void FeedbackBanner::setTitle(const QString &title)
{
    m_title->setText(title.toUpper());
}

QString FeedbackBanner::title() const
{
    return m_title->text();
}

void FeedbackBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tone = Theme::color(tintColor(m_tone, ColorToken::Accent));
    vesk::ui::paintCard(p, QRectF(rect()),
                        {.radius = 14, .fill = vesk::ui::withAlpha(tone, 0.09), .border = vesk::ui::withAlpha(tone, 0.33)});
}

// ---- tinted cell ----

namespace {
constexpr int kMark = 20;      // the check or cross
constexpr int kMarkGap = 8;
constexpr qreal kCellRadius = 16;
} // namespace

TintedCell::TintedCell(const QString &text, Style style, QWidget *parent)
    : HoverButton(parent)
    , m_style(style)
{
    setText(text);
    setFont(vesk::ui::systemFont(style.fontSize, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TintedCell::setState(Tint tint, bool faded)
{
    if (tint == m_tint && faded == m_faded)
        return;
    m_tint = tint;
    m_faded = faded;
    update();
}

// Depends on the style, not on the tint: the 28 pixels are set aside before an answer is given, so
// the cell keeps its height when the mark appears.
int TintedCell::markWidth() const
{
    return m_style.marks ? kMark + kMarkGap : 0;
}

QSize TintedCell::sizeHint() const
{
    return {200, heightForWidth(200)};
}

QSize TintedCell::minimumSizeHint() const
{
    return {60, m_style.minHeight};
}

// With padX 16 and marks, a width of 200 leaves 200 - 32 - 28 = 140 for the text. The floor of 20
// keeps the wrap width positive in very narrow cells, and the height of 10000 leaves the wrapped
// text unbounded.
int TintedCell::heightForWidth(int width) const
{
    const int textWidth = std::max(20, width - 2 * m_style.padX - markWidth());
    const QRect r = QFontMetrics(font()).boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap | m_style.alignment, text());
    return std::max(m_style.minHeight, r.height() + 2 * m_style.padY);
}

void TintedCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(cellOpacity());
    const bool tinted = m_tint != Tint::None;
    const QColor tone = Theme::color(tintColor(m_tint, ColorToken::Border));
    vesk::ui::paintCard(p, QRectF(rect()),
                        {.radius = kCellRadius, .fill = tinted ? vesk::ui::withAlpha(tone, 0.10) : Theme::background(), .inset = 0.75});
    // The hover wash lies over the fill, under the outline.
    vesk::ui::CardStyle outline{.radius = kCellRadius, .fill = std::nullopt, .border = tone, .borderWidth = 1.5};
    // A tinted or disabled cell shows no hover, so a given result is not mixed with the accent.
    if (isHovered() && isEnabled() && !tinted)
        outline.fill = vesk::ui::withAlpha(Theme::accent(), 0.05);
    vesk::ui::paintCard(p, QRectF(rect()), outline);

    // Only the box fades: the text and its mark stay whole, the success colour darkened for text
    // on its pale tint.
    p.setOpacity(1.0);
    const QColor ink = m_tint == Tint::Success ? Theme::color(ColorToken::SuccessInk) : tone;
    QRect textRect = rect().adjusted(m_style.padX, m_style.padY, -m_style.padX, -m_style.padY);
    if (m_style.marks && (m_tint == Tint::Success || m_tint == Tint::Danger)) {
        // In a cell 200 wide with padX 16 the text's right edge is 183, so the mark starts at 163
        // and the text then ends at 155. That is the same 140 pixels heightForWidth() measured
        // with.
        const QRectF mark(textRect.right() - kMark, rect().center().y() - kMark / 2.0, kMark, kMark);
        vesk::ui::icons::paint(p, mark, m_tint == Tint::Success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), ink);
        textRect.setRight(textRect.right() - kMark - kMarkGap);
    }
    p.setFont(font());
    // Without a tint, `ink` holds the border colour, so the text takes the primary colour instead.
    p.setPen(tinted ? ink : Theme::textPrimary());
    p.drawText(textRect, int(m_style.alignment | Qt::AlignVCenter) | Qt::TextWordWrap, text());
}

// ---- next ----

NextButton::NextButton(QWidget *parent)
    : PrimaryButton(localized(QStringLiteral("training.actionNext")), parent)
{
    setObjectName(QStringLiteral("nextButton"));
}

} // namespace vesk::training::ui
