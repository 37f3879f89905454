/*
 * Draws and runs the comparison sheet: a panel with the fixed word, a search field and two lists,
 * which gives way to a result card once an answer is in. Clicks and Enter start coroutines that
 * change the state members, then refresh() sets what is visible and rebuildLists() makes the rows
 * anew. m_comparing and m_deleting each bar a second request of their kind. After each wait a
 * coroutine tests its guarded pointer before it touches the sheet, which may have been closed
 * meanwhile.
 */
#include "compare/CompareSheet.h"

#include "compare/CompareAPI.h"
#include "compare/CompareRules.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/net/APIError.h"
#include "ui/Buttons.h"
#include "ui/Components.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/Widgets.h"
#include "words/WordsStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

namespace vesk::compare {

using ui::ColorToken;
using ui::Theme;

namespace {

// The sheet's look, in logical pixels.
struct Style
{
    static constexpr int headerHeight = 56;
    static constexpr int headerSide = 120; // room for Back on the left, Done and the close button on the right
    // The header's right margin. The width of the right block is worked out from it, so that the
    // title stays centred.
    static constexpr int closeRoom = 50;
    static constexpr int padX = 20;
    static constexpr int padTop = 4;
    static constexpr int padBottom = 24;
    static constexpr int spacing = 16;
    static constexpr int fieldHeight = 44;
    static constexpr int fieldRadius = 12;
    static constexpr int rowPadY = 10;
    static constexpr int rowSpacing = 12;
    static constexpr int iconSize = 18;
};

QString t(const char *key)
{
    return localized(QString::fromLatin1(key));
}

// The text format is fixed to plain because a label left to itself guesses, and would read text
// from the back end that looks like markup as rich text.
QLabel *plainLabel(const QString &text, qreal px, QFont::Weight weight, ColorToken color, QWidget *parent = nullptr)
{
    QLabel *l = ui::themedLabel(text, px, weight, color, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// A label whose text is selectable and copyable.
QLabel *selectable(QLabel *l)
{
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setCursor(Qt::IBeamCursor);
    return l;
}

// The escaping comes first and the line breaks second; the other way round, the inserted break
// elements would be escaped and shown as text.
QString escaped(const QString &s)
{
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The text must already be escaped, as it goes into the markup unchanged. Both arguments are
// filled in by one call, so a "%1" inside the text is left alone.
QString colored(const QString &escapedText, ColorToken token)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Theme::color(token).name(), escapedText);
}

// A label of rich text made only of escaped fragments, so nothing the back end sent is read as
// markup; rebuilt when the appearance changes (the fragments may carry theme colours).
QLabel *mixedLabel(std::function<QString()> html, qreal px, QWidget *parent = nullptr)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    l->setFont(ui::systemFont(px));
    // The colours inside the text are fixed hex values from the moment html() ran. A change of
    // appearance therefore has to rebuild the text as well as the palette, or coloured fragments
    // would keep the old theme's colour.
    ui::followTheme(l, [l, html = std::move(html)] {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Theme::textPrimary());
        l->setPalette(p);
        l->setText(html());
    });
    return selectable(l);
}

QWidget *iconWidget(const QString &name, ColorToken color, int size, QWidget *parent = nullptr)
{
    auto *w = new QLabel(parent);
    w->setFixedSize(size, size);
    // The pixmap has its colour painted in, so it is drawn again for each appearance.
    ui::followTheme(w, [w, name, color, size] {
        w->setPixmap(ui::icons::pixmap(name, Theme::color(color), size, w->devicePixelRatioF()));
    });
    return w;
}

// A rounded rectangle on Theme.surface, outlined in Theme.border when asked.
class Card : public ui::ThemedWidget
{
public:
    Card(int radius, bool outlined, QWidget *parent = nullptr) : ThemedWidget(parent), m_radius(radius), m_outlined(outlined) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen of 1 px is centred on its path. Inset by half a pixel, the outline of a card 100
        // px wide runs along 0.5 and 99.5 and covers whole pixels inside the widget instead of
        // being cut at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(m_outlined ? QPen(Theme::border(), 1) : Qt::NoPen);
        p.setBrush(Theme::surface());
        p.drawRoundedRect(r, m_radius, m_radius);
    }

private:
    int m_radius;
    bool m_outlined;
};

// The emoji on a square tinted with the side's colour at 12 %.
class EmojiTile : public ui::ThemedWidget
{
public:
    EmojiTile(QString emoji, ColorToken tint, QWidget *parent = nullptr)
        : ThemedWidget(parent), m_emoji(std::move(emoji)), m_tint(tint)
    {
        setFixedSize(48, 48);
        // The emoji is painted and not set as a label's text, so assistive tools learn it only
        // from this name.
        setAccessibleName(m_emoji);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::withAlpha(Theme::color(m_tint), 0.12));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setFont(ui::systemFont(24));
        p.setPen(Theme::textPrimary());
        p.drawText(rect(), Qt::AlignCenter, m_emoji);
    }

private:
    QString m_emoji;
    ColorToken m_tint;
};

// The plain destructive button under the result: the trash can and the label in the danger
// colour, no chrome.
class DeleteButton : public ui::HoverButton
{
public:
    explicit DeleteButton(const QString &text, QWidget *parent = nullptr) : HoverButton(parent)
    {
        setText(text);
        setFont(ui::systemFont(14, QFont::DemiBold));
        setAccessibleName(text);
    }
    QSize sizeHint() const override
    {
        // The text begins at 22 px (see paintEvent), so a label 60 px wide gives 18 + 6 + 60 + 2 =
        // 86 px and ends at 82, with 4 px to spare.
        return {Style::iconSize + 6 + QFontMetrics(font()).horizontalAdvance(text()) + 2, 30};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The first state that applies wins: disabled, then pressed, then hovered. While a
        // deletion runs the button is disabled and so is drawn at 40 %.
        p.setOpacity(!isEnabled() ? 0.4 : isDown() ? 0.7 : isHovered() ? 0.85 : 1.0);
        const QColor color = Theme::danger();
        ui::icons::paint(p, QRectF(0, (height() - 16) / 2.0, 16, 16), QStringLiteral("trash"), color);
        p.setFont(font());
        p.setPen(color);
        // The text starts at 18 + 6 - 2 = 22 px, which leaves a gap of 6 px after the 16 px icon.
        // sizeHint() counts on the same numbers.
        p.drawText(rect().adjusted(Style::iconSize + 6 - 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The accent dot before a meaning line.
class Dot : public ui::ThemedWidget
{
public:
    explicit Dot(QWidget *parent = nullptr) : ThemedWidget(parent) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawEllipse(QRectF(rect()));
    }
};

// A term that takes at most two lines: its font shrinks down to 60 % before the second line is
// cut with an ellipsis. The whole term stays in the tool tip and is what a copy takes.
class TermLabel : public QLabel
{
public:
    // The font must be sized in pixels: fit() scales pixelSize(), which is -1 for a font sized in
    // points.
    TermLabel(QString text, QFont font, QWidget *parent = nullptr)
        : QLabel(parent), m_full(std::move(text)), m_base(std::move(font))
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(m_base);
        setText(m_full);
        // With the width ignored, the layout alone decides how wide the label is. Otherwise the
        // font and text that fit() sets would change the width they were fitted to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
        selectable(this);
    }
    qreal scale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Lays the text out at the given width and returns the number of lines; `fits` turns false
    // when a line ends inside a word. If "unbelievable" breaks after "unbeliev", the units on both
    // sides of the break are letters, so it does not fit. If "look up" breaks after "look ", the
    // unit before the break is a space, so it does.
    static int linesAt(const QString &text, const QFont &font, int width, bool *fits)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        // Breaking anywhere as a last resort makes an overlong word run on to a further line,
        // where the test below can see the break; with word breaks alone it would stay on one line
        // and stick out.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int lines = 0;
        *fits = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A single word wider than the line would be broken inside: that does not fit.
            const int end = line.textStart() + line.textLength();
            if (end < text.size() && !text.at(end - 1).isSpace() && !text.at(end).isSpace())
                *fits = false;
            ++lines;
        }
        layout.endLayout();
        return lines;
    }

    // Starts from m_full and m_base each time, not from what is shown, so a label that has grown
    // wider gets its large font and whole text back.
    void fit()
    {
        const int width = contentsRect().width();
        // Before the first layout there may be no width to fit to; a later resize brings one.
        if (width <= 0 || m_fitting)
            return;
        // setFont() and setText() below can bring about another resize; the flag keeps a nested
        // resizeEvent() from starting over in the middle.
        m_fitting = true;
        QFont font = m_base;
        QString shown = m_full;
        m_scale = 1.0;
        // Tries nine sizes from 100 % down to 60 % in steps of 5 %; a 20 px font goes 20, 19, 18
        // and so on to 12. The tiny allowance makes up for rounding in the repeated subtraction,
        // which could otherwise skip the 60 % step.
        for (qreal scale = 1.0; scale >= 0.6 - 1e-9; scale -= 0.05) {
            font.setPixelSize(std::max(1, int(std::lround(m_base.pixelSize() * scale))));
            bool fits = true;
            if (linesAt(m_full, font, width, &fits) <= 2 && fits) {
                m_scale = scale;
                break;
            }
            // When nothing fits, m_scale and the font are left at the smallest size tried.
            m_scale = scale;
        }
        bool fits = true;
        // The loop ends alike whether a size fitted or the sizes ran out, so the last font is
        // measured once more to tell the two apart.
        if (linesAt(m_full, font, width, &fits) > 2 || !fits) {
            // Still too long at 60 %: the first line as it breaks, the rest cut on the second.
            QTextLayout layout(m_full, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine first = layout.createLine();
            first.setLineWidth(width);
            layout.endLayout();
            const QString head = m_full.left(first.textLength());
            const QString rest = m_full.mid(first.textLength());
            // The hard line break holds the first line where the layout broke it, and the
            // remainder is shortened to the same width, so the outcome is two lines. Trimming
            // removes the space left at the break.
            shown = head.trimmed() + QLatin1Char('\n') + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
        }
        setFont(font);
        setText(shown);
        // The tool tip gets the term only when the label shows something else than the whole of
        // it.
        ui::setPlainToolTip(this, shown == m_full ? QString() : m_full);
        m_fitting = false;
    }

    QString m_full;
    QFont m_base;
    qreal m_scale = 1.0;
    bool m_fitting = false;
};

} // namespace

// ---- the list row ----

CompareRow::CompareRow(QString icon, QString title, QString subtitle, bool checked, QWidget *parent)
    : HoverButton(parent)
    , m_icon(std::move(icon))
    , m_title(std::move(title))
    , m_subtitle(std::move(subtitle))
    , m_checked(checked)
{
    setAccessibleName(m_title);
    // The row takes the full width but just the height of sizeHint(), so paintEvent() has to use
    // the same fonts, padding and gap or the text is clipped.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CompareRow::sizeHint() const
{
    // With font heights of 20 and 16 a row with a subtitle is 2 * 10 + 20 + 2 + 16 = 58 px high,
    // and one without is 40.
    const int title = QFontMetrics(ui::systemFont(16, QFont::DemiBold)).height();
    const int subtitle = m_subtitle.isEmpty() ? 0 : 2 + QFontMetrics(ui::systemFont(13.5)).height();
    return {200, 2 * Style::rowPadY + title + subtitle};
}

void CompareRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isHovered() || isDown())
        p.fillRect(rect(), ui::withAlpha(Theme::fill(), isDown() ? 1.0 : 0.6));
    // What is left for the text. The icon and the check mark each take their share first, so the
    // text must be drawn after both: a row 300 px wide loses 18 + 12 px on each side and keeps
    // 240.
    QRect area = rect().adjusted(0, Style::rowPadY, 0, -Style::rowPadY);
    if (!m_icon.isEmpty()) {
        ui::icons::paint(p, QRectF(area.left(), area.center().y() - Style::iconSize / 2.0, Style::iconSize, Style::iconSize),
                         m_icon, Theme::accent());
        area.setLeft(area.left() + Style::iconSize + Style::rowSpacing);
    }
    if (m_checked) {
        ui::icons::paint(p, QRectF(area.right() - Style::iconSize, area.center().y() - Style::iconSize / 2.0,
                                   Style::iconSize, Style::iconSize),
                         QStringLiteral("checkmark.circle.fill"), Theme::accent());
        area.setRight(area.right() - Style::iconSize - Style::rowSpacing);
    }
    const QFont titleFont = ui::systemFont(16, QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    p.setFont(titleFont);
    p.setPen(isEnabled() ? Theme::textPrimary() : Theme::textSecondary());
    // The row's height allows one line for the title, so a long one is cut with an ellipsis
    // instead of wrapping.
    p.drawText(QRect(area.left(), area.top(), area.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(m_title, Qt::ElideRight, area.width()));
    if (!m_subtitle.isEmpty()) {
        const QFont subFont = ui::systemFont(13.5);
        const QFontMetrics subMetrics(subFont);
        p.setFont(subFont);
        p.setPen(Theme::textSecondary());
        p.drawText(QRect(area.left(), area.top() + titleMetrics.height() + 2, area.width(), subMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(m_subtitle, Qt::ElideRight, area.width()));
    }
}

// ---- the result card ----

CompareResultCard::CompareResultCard(const CompareResult &result, QWidget *parent)
    : QWidget(parent)
    , m_result(result)
{
    setObjectName(QStringLiteral("compareResult"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (isDetailed())
        buildDetailed(column);
    else
        buildPlain(column);

    auto *button = new DeleteButton(t("compare.delete"));
    button->setObjectName(QStringLiteral("deleteComparison"));
    column->addSpacing(8);
    column->addWidget(button, 0, Qt::AlignLeft);
    m_delete = button;
    m_deleteError = selectable(plainLabel({}, 13.5, QFont::Normal, ColorToken::Danger));
    m_deleteError->setObjectName(QStringLiteral("deleteError"));
    // Hidden until setDeleteError() brings a text.
    m_deleteError->hide();
    column->addWidget(m_deleteError);
    column->addStretch(1);
    // The card deletes nothing itself. The sheet sends the request and answers through
    // setDeleting() and setDeleteError().
    connect(button, &QAbstractButton::clicked, this, &CompareResultCard::deleteRequested);
}

void CompareResultCard::buildDetailed(QVBoxLayout *column)
{
    column->setSpacing(16);
    // Read without a test, because the constructor comes here only when isDetailed() holds.
    const CompareDetails &d = *m_result.details;
    // Decides three things below: the heading, the grey tiles in place of coloured ones, and the
    // form of the memory tip.
    const bool unrelated = m_result.isUnrelated();
    auto *heading = selectable(plainLabel(t(unrelated ? "compare.nothingToCompare" : "compare.mainDifference"), 24,
                                     QFont::Bold, ColorToken::TextPrimary));
    heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(heading);

    auto *card = new Card(22, true);
    card->setObjectName(QStringLiteral("sides"));
    auto *sides = new QVBoxLayout(card);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(0);
    const auto sideRow = [&](const QString &term, const CompareSide &side, ColorToken tint) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(14);
        auto *tile = new EmojiTile(side.emoji, unrelated ? ColorToken::TextSecondary : tint);
        tile->setObjectName(QStringLiteral("emojiTile"));
        row->addWidget(tile, 0, Qt::AlignTop);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(6);
        auto *word = selectable(plainLabel(upperFirst(term), 18, QFont::Bold, ColorToken::TextPrimary));
        word->setObjectName(QStringLiteral("term"));
        lines->addWidget(word);
        lines->addWidget(selectable(plainLabel(side.meaning, 15, QFont::Normal, ColorToken::TextSecondary)));
        if (!side.example.isEmpty()) {
            // Copies, because the label keeps the function and runs it again when the appearance
            // changes, long after this call has returned.
            const QString example = side.example, translation = side.exampleTranslation;
            auto *line = mixedLabel(
                [example, translation]() -> QString {
                    // Each piece from the back end is escaped by itself and the tags are added
                    // around it; escaping the finished line would show the tags as text.
                    QString html = QStringLiteral("<i>") + escaped(example) + QStringLiteral("</i>");
                    if (!translation.isEmpty())
                        html += escaped(QStringLiteral(" — ") + translation);
                    return html;
                },
                15);
            line->setObjectName(QStringLiteral("example"));
            lines->addWidget(line);
        }
        row->addLayout(lines, 1);
        sides->addLayout(row);
    };
    // Side `a` goes with the `from` term and `b` with the `to` term; mixing them would put each
    // meaning under the wrong word.
    sideRow(m_result.from.word, d.a, ColorToken::Danger);
    auto *divider = new QHBoxLayout;
    divider->setContentsMargins(16, 0, 16, 0);
    divider->addWidget(new ui::Divider);
    sides->addLayout(divider);
    sideRow(m_result.to.word, d.b, ColorToken::Accent);
    column->addWidget(card);

    if (!d.memoryTip.isEmpty()) {
        QWidget *tip = nullptr;
        // For unrelated terms the tip is a plain remark beside an info icon; otherwise it is one
        // rich line that opens with the bold "remember" label.
        if (unrelated) {
            tip = new QWidget;
            auto *row = new QHBoxLayout(tip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(iconWidget(QStringLiteral("info.circle"), ColorToken::TextPrimary, 18), 0, Qt::AlignTop);
            row->addWidget(selectable(plainLabel(d.memoryTip, 16, QFont::Normal, ColorToken::TextPrimary)), 1);
        } else {
            const QString memoryTip = d.memoryTip;
            tip = mixedLabel(
                [memoryTip]() -> QString {
                    return QStringLiteral("<b>") + escaped(localized(QStringLiteral("compare.remember")) + QStringLiteral(": "))
                           + QStringLiteral("</b>") + escaped(memoryTip);
                },
                16);
        }
        // Both forms carry the same name, so a search by object name finds the tip either way.
        tip->setObjectName(QStringLiteral("memoryTip"));
        column->addWidget(tip);
    }
}

void CompareResultCard::buildPlain(QVBoxLayout *column)
{
    column->setSpacing(18);
    auto *terms = new QHBoxLayout;
    terms->setSpacing(10);
    const auto termCard = [](const CompareTerm &term) {
        auto *card = new Card(16, false);
        card->setObjectName(QStringLiteral("termCard"));
        card->setMinimumHeight(88);
        // The height may grow beyond what the text needs, so the two cards can be equally tall
        // when one term takes more lines.
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(14, 14, 14, 14);
        lines->setSpacing(4);
        auto *word = new TermLabel(term.word, ui::systemFont(20, QFont::Black));
        word->setObjectName(QStringLiteral("term"));
        // The label sets its font and text itself, but its colour has to be renewed here for each
        // appearance.
        ui::followTheme(word, [word] {
            QPalette p = word->palette();
            p.setColor(QPalette::WindowText, Theme::textPrimary());
            word->setPalette(p);
        });
        lines->addWidget(word);
        if (!term.translation.isEmpty()) {
            auto *translation = new TermLabel(term.translation, ui::systemFont(13.5));
            ui::followTheme(translation, [translation] {
                QPalette p = translation->palette();
                p.setColor(QPalette::WindowText, Theme::textSecondary());
                translation->setPalette(p);
            });
            lines->addWidget(translation);
        }
        // Keeps the texts at the top when the other card makes this one taller.
        lines->addStretch(1);
        return card;
    };
    // Equal stretch gives both cards the same width whatever their terms, as the labels inside put
    // forward no width of their own.
    terms->addWidget(termCard(m_result.from), 1);
    terms->addWidget(iconWidget(QStringLiteral("arrow.left.arrow.right"), ColorToken::TextSecondary, 18));
    terms->addWidget(termCard(m_result.to), 1);
    // The cards were made without a parent. Adding their row to a column already installed on this
    // widget makes them its children, and so deleted with it.
    column->addLayout(terms);

    if (!m_result.intro.isEmpty()) {
        auto *intro = selectable(plainLabel(m_result.intro, 16, QFont::Normal, ColorToken::TextPrimary));
        intro->setObjectName(QStringLiteral("intro"));
        column->addWidget(intro);
    }
    auto *meanings = new QVBoxLayout;
    meanings->setSpacing(12);
    const auto meaningLine = [&](const QString &term, const QString &text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *bullet = new Dot;
        bullet->setObjectName(QStringLiteral("bullet"));
        auto *bulletColumn = new QVBoxLayout;
        // With 9 px above it, the centre of the 6 px dot lies 12 px down, about the middle of the
        // first line of 16 px text. The stretch below keeps it there when the meaning wraps.
        bulletColumn->setContentsMargins(0, 9, 0, 0);
        bulletColumn->addWidget(bullet);
        bulletColumn->addStretch(1);
        row->addLayout(bulletColumn);
        // `term` and `text` are captured by value, since the function runs again after this call
        // has ended.
        auto *line = mixedLabel(
            [term, text]() -> QString {
                return QStringLiteral("<b>") + escaped(term) + QStringLiteral("</b>")
                       + colored(escaped(QStringLiteral(" = ")), ColorToken::TextSecondary) + escaped(text);
            },
            16);
        line->setObjectName(QStringLiteral("meaningLine"));
        row->addWidget(line, 1);
        meanings->addLayout(row);
    };
    // These are the result's own texts `a` and `b`, not the sides of the details, which this form
    // does not use.
    meaningLine(m_result.from.word, m_result.a);
    meaningLine(m_result.to.word, m_result.b);
    column->addLayout(meanings);
}

void CompareResultCard::setDeleting(bool deleting)
{
    m_delete->setEnabled(!deleting);
}

void CompareResultCard::setDeleteError(const QString &text)
{
    m_deleteError->setText(text);
    // An empty text hides the label, so it takes no room in the column.
    m_deleteError->setVisible(!text.isEmpty());
}

QString CompareResultCard::deleteError() const
{
    // isVisible() also needs the card itself to be on screen, so a card whose window is not shown
    // reports no error.
    return m_deleteError->isVisible() ? m_deleteError->text() : QString();
}

// ---- the sheet ----

CompareSheet::CompareSheet(words::Word word, words::WordsStore *store, APIClient &client, QWidget *parent)
    : QWidget(parent)
    , m_word(std::move(word))
    , m_store(store)
    , m_client(client)
{
    setObjectName(QStringLiteral("compareSheet"));
    setFixedSize(kSize);
    ui::fillBackground(this, ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The header: Back (while a result shows), the title, Done, and room for the close button.
    auto *header = new QWidget;
    header->setFixedHeight(Style::headerHeight);
    auto *bar = new QHBoxLayout(header);
    // The left margin of 16 and the right one of closeRoom differ; the width of the right block
    // makes up for it.
    bar->setContentsMargins(16, 0, Style::closeRoom, 0);
    auto *left = new QWidget;
    left->setFixedWidth(Style::headerSide);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    m_back = new ui::LinkButton(QStringLiteral("‹ ") + t("common.back"), ui::systemFont(14, QFont::DemiBold));
    m_back->setObjectName(QStringLiteral("back"));
    leftRow->addWidget(m_back);
    leftRow->addStretch(1);
    auto *title = ui::themedLabel(t("compare.title"), 16, QFont::DemiBold, ColorToken::TextPrimary);
    title->setAlignment(Qt::AlignCenter);
    auto *right = new QWidget;
    // Gives the title equal room on both sides: 16 + 120 = 136 px on the left, and 50 + (120 - 34)
    // = 136 on the right.
    right->setFixedWidth(Style::headerSide - (Style::closeRoom - 16));
    auto *rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->addStretch(1);
    m_done = new ui::LinkButton(t("common.done"), ui::systemFont(14, QFont::DemiBold));
    m_done->setObjectName(QStringLiteral("done"));
    rightRow->addWidget(m_done);
    bar->addWidget(left);
    bar->addWidget(title, 1);
    bar->addWidget(right);
    outer->addWidget(header);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the view, so wrapped labels break at it; height alone
    // scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::styleScrollBar(m_scroll->verticalScrollBar());
    auto *content = new QWidget;
    ui::fillBackground(content, ColorToken::Background);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Style::padX, Style::padTop, Style::padX, Style::padBottom);
    column->setSpacing(Style::spacing);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);

    // Has to come before the connections and the first rebuild, which use the search field and the
    // row layouts made in it.
    buildPanel();
    // The panel is item 0 and the stretch follows it; refresh() relies on this when it inserts the
    // card at index 1.
    column->addWidget(m_panel);
    column->addStretch(1);

    connect(m_back, &QAbstractButton::clicked, this, &CompareSheet::goBack);
    // Done closes at once, also while a request runs; its answer is dropped.
    connect(m_done, &QAbstractButton::clicked, this, [this] { ui::dismiss(this); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildLists(); });
    connect(m_search, &QLineEdit::returnPressed, this, &CompareSheet::submit);
    if (m_store)
        connect(m_store, &words::WordsStore::wordsChanged, this, [this] { rebuildLists(); });
    // Brings the fresh widgets into line with a state that has no result, error or running
    // request, so Back, the error line and the busy row start hidden.
    rebuildLists();
    refresh();
}

CompareSheet::~CompareSheet() = default;

QAbstractButton *CompareSheet::backButton() const
{
    return m_back;
}

QAbstractButton *CompareSheet::doneButton() const
{
    return m_done;
}

// Only makes the widgets and keeps pointers to those that change. Which of them show is left to
// rebuildLists() for the list parts and to refresh() for the rest.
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
    locked->addWidget(plainLabel(t("compare.lockedFrom").toUpper(), 12, QFont::Bold, ColorToken::TextSecondary));
    auto *term = selectable(plainLabel(m_word.word, 30, QFont::Black, ColorToken::TextPrimary));
    term->setObjectName(QStringLiteral("lockedWord"));
    locked->addWidget(term);
    locked->addWidget(selectable(plainLabel(m_word.translation, 16, QFont::DemiBold, ColorToken::Accent)));
    column->addLayout(locked);

    // The search field.
    auto *field = new ui::Panel(ColorToken::Fill, Style::fieldRadius);
    field->setFixedHeight(Style::fieldHeight);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(14, 0, 14, 0);
    fieldRow->setSpacing(8);
    fieldRow->addWidget(iconWidget(QStringLiteral("magnifyingglass"), ColorToken::TextSecondary, 16));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("compareSearch"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(t("compare.searchPlaceholder"));
    m_search->setFont(ui::systemFont(15));
    // The macOS focus ring would frame the bare line edit and not the rounded panel around it.
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Lets the fill of the surrounding panel show through.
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
    m_retry = new ui::LinkButton(t("common.retry"), ui::systemFont(13.5, QFont::DemiBold), m_errorRow);
    m_retry->setObjectName(QStringLiteral("compareRetry"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QString> text = m_failedText) // a copy: compare() forgets the failure
            compare(*text);
    });
    errorRow->addWidget(m_retry, 0, Qt::AlignTop);
    column->addWidget(m_errorRow);

    // The busy row; it does not name the term.
    m_busyRow = new QWidget;
    auto *busy = new QHBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(10);
    busy->addWidget(new ui::Spinner(nullptr, 18));
    busy->addWidget(plainLabel(t("compare.comparing"), 14, QFont::Medium, ColorToken::TextSecondary), 1);
    column->addWidget(m_busyRow);

    // The word's saved comparisons.
    m_savedSection = new QWidget;
    auto *saved = new QVBoxLayout(m_savedSection);
    saved->setContentsMargins(0, 0, 0, 0);
    saved->setSpacing(8);
    saved->addWidget(plainLabel(t("compare.saved"), 12, QFont::Bold, ColorToken::TextSecondary));
    // Holds rows and nothing else, so rebuildLists() can empty it completely while the section's
    // heading stays.
    m_savedRows = new QVBoxLayout;
    m_savedRows->setSpacing(0);
    saved->addLayout(m_savedRows);
    column->addWidget(m_savedSection);

    // The learner's words.
    auto *words = new QVBoxLayout;
    words->setSpacing(8);
    words->addWidget(plainLabel(t("compare.tabLibrary"), 12, QFont::Bold, ColorToken::TextSecondary));
    m_libraryEmpty = plainLabel(t("compare.libraryEmpty"), 13.5, QFont::Normal, ColorToken::TextSecondary);
    m_libraryEmpty->setObjectName(QStringLiteral("libraryEmpty"));
    // Added outside m_wordRows, so that clearing the rows does not delete it.
    words->addWidget(m_libraryEmpty);
    m_wordRows = new QVBoxLayout;
    m_wordRows->setSpacing(0);
    words->addLayout(m_wordRows);
    column->addLayout(words);
}

void CompareSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The saved comparisons are loaded at the first showing only; hiding the sheet and showing it
    // again sends no second request.
    if (!m_loadStarted) {
        m_loadStarted = true;
        loadSessions();
    }
}

QCoro::Task<> CompareSheet::loadSessions()
{
    QPointer<CompareSheet> self(this);
    QList<CompareSession> loaded;
    try {
        QList<CompareSession> answer = co_await CompareAPI::sessions(m_client);
        loaded = std::move(answer);
    } catch (const std::exception &) {
        // No saved comparisons to show, and nothing to say about it.
    }
    // A failed load arrives here too, with an empty list.
    if (!self)
        co_return;
    m_sessions = std::move(loaded);
    rebuildLists();
}

void CompareSheet::compare(const QString &text)
{
    if (m_comparing)
        return;
    m_error.reset();
    m_failedText.reset();
    // Set before refresh(), which reads it to show the busy row and to disable the panel.
    m_comparing = text;
    refresh();
    // Takes its own copy of the text: `text` may refer to a string held by the caller, and the
    // coroutine still needs it after the wait.
    runCompare(text);
}

QCoro::Task<> CompareSheet::runCompare(QString text)
{
    QPointer<CompareSheet> self(this);
    std::optional<CompareResult> result;
    QString failure;
    try {
        CompareResult answer = co_await CompareAPI::compare(m_word.id, text, m_client);
        result = std::move(answer);
    } catch (const ApiError &e) {
        // A 409 is answered with a hint about what to type. An answer that cannot be read gets a
        // general message, and other client errors speak for themselves.
        if (e.kind() == ApiError::Kind::Http && e.status() == 409)
            failure = t("compare.typeHint");
        else if (e.kind() == ApiError::Kind::Decoding || e.kind() == ApiError::Kind::TooLarge)
            failure = t("compare.failed"); // the reader's own words mean nothing to the learner
        else
            failure = e.description();
    } catch (const std::exception &e) {
        failure = describe(e);
    }
    if (!self)
        co_return;
    if (!result) {
        m_error = failure;
        // Kept for the retry button, which shows only while there is such a text.
        m_failedText = text;
        m_comparing.reset();
        refresh();
        co_return;
    }
    m_result = std::move(result);
    // Shows the card before the saved list is reloaded. m_comparing stays set until then, so going
    // back early finds the panel disabled with its busy row.
    refresh();
    // The new comparison joins the saved ones; a failed reload keeps the old list.
    try {
        QList<CompareSession> answer = co_await CompareAPI::sessions(m_client);
        if (self)
            m_sessions = std::move(answer);
    } catch (const std::exception &) {
    }
    // The second wait needs its own test, as the sheet may have closed during the reload.
    if (!self)
        co_return;
    m_comparing.reset();
    rebuildLists();
    refresh();
}

void CompareSheet::submit()
{
    if (m_comparing)
        return;
    // Worked out afresh from the field. Enter on the exact text of a listed word starts nothing,
    // as that word has a row of its own to click.
    const QList<words::Word> listed = suggestions(m_store ? m_store->words() : QList<words::Word>{}, m_word, m_search->text());
    if (canCompareTyped(m_search->text(), m_word, listed))
        compare(typedText(m_search->text()));
}

void CompareSheet::goBack()
{
    if (!m_result)
        return;
    // Only the view changes: the comparison stays saved, and the search text is left as it was.
    m_result.reset();
    refresh();
}

// Takes a copy, because the argument belongs to the card, and going back during the wait deletes
// that card.
QCoro::Task<> CompareSheet::runDelete(CompareResult result)
{
    QPointer<CompareSheet> self(this);
    QString failure;
    bool gone = false;
    try {
        co_await CompareAPI::deleteSession(result.id, m_client);
        gone = true;
    } catch (const ApiError &e) {
        // Already deleted elsewhere counts as deleted.
        gone = e.kind() == ApiError::Kind::Http && e.status() == 404;
        failure = e.description();
    } catch (const std::exception &e) {
        failure = describe(e);
    }
    if (!self)
        co_return;
    // Cleared on failure as well as success, or the delete button would do nothing from then on.
    m_deleting = false;
    if (!gone) {
        // The learner may have gone back or opened another comparison meanwhile; the error is
        // shown only on the card it is about.
        if (m_card && m_card->result().id == result.id) {
            m_card->setDeleting(false);
            m_card->setDeleteError(failure);
        }
        co_return;
    }
    // Removed here without asking the back end for the list again.
    m_sessions.removeIf([&](const CompareSession &s) { return s.id == result.id; });
    // A different result that has come up since stays on screen.
    if (m_result && m_result->id == result.id)
        m_result.reset();
    rebuildLists();
    refresh();
}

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
    // isHidden() tells what was set on the label itself, so the answer holds even while the sheet
    // or the panel is not on screen.
    return !m_libraryEmpty->isHidden();
}

bool CompareSheet::showsBusyRow() const
{
    return !m_busyRow->isHidden();
}

// Throws away all rows and makes them again from the sessions, the store and the search text.
// Needed after a change to any of these.
void CompareSheet::rebuildLists()
{
    const QString query = m_search->text();
    const auto clear = [](QVBoxLayout *layout) {
        // takeAt() hands over the layout item but not its widget, so both are deleted. The rows go
        // at once, not at the next turn of the event loop, so this must not run while one of them
        // is still handling its click.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    };

    clear(m_savedRows);
    const QList<CompareSession> mine = wordSessions(m_sessions, m_word.word);
    for (const CompareSession &s : mine) {
        auto *row = new CompareRow({}, s.toText, s.toTranslation, true);
        // A copy for the click, since `s` refers into a list that ends with this function. The
        // click asks for the comparison again with the saved text and does not open a stored
        // answer.
        const QString again = s.toText;
        connect(row, &QAbstractButton::clicked, this, [this, again] { compare(again); });
        m_savedRows->addWidget(row);
    }
    // The rows are made even while the section is hidden, so clearing the search text brings it
    // back with its contents.
    m_savedSection->setVisible(!mine.isEmpty() && showsSaved(query));

    clear(m_wordRows);
    const QList<words::Word> listed = suggestions(m_store ? m_store->words() : QList<words::Word>{}, m_word, query);
    // Needs the list just worked out: the typed text gets a row only when none of the listed words
    // already says the same.
    const bool typed = canCompareTyped(query, m_word, listed);
    if (typed) {
        auto *row = new CompareRow(QStringLiteral("text.cursor"), typedText(query), t("compare.tabType"), false);
        row->setObjectName(QStringLiteral("typedRow"));
        // Reads the field at the moment of the click and not a text stored with the row.
        connect(row, &QAbstractButton::clicked, this, [this] {
            const QString text = typedText(m_search->text());
            if (!text.isEmpty())
                compare(text);
        });
        m_wordRows->addWidget(row);
    }
    // Shows only when the list would have nothing at all: with no matching word, typing "cat"
    // offers the typed row instead, while typing the learner's own word brings up this note.
    m_libraryEmpty->setVisible(listed.isEmpty() && !typed);
    for (const words::Word &w : listed) {
        auto *row = new CompareRow({}, w.word, w.translation, false);
        const QString text = w.word;
        connect(row, &QAbstractButton::clicked, this, [this, text] { compare(text); });
        m_wordRows->addWidget(row);
    }
}

// Sets every visibility from the state members, so it may be called at any time and repeatedly. It
// leaves the rows alone; those are the business of rebuildLists().
void CompareSheet::refresh()
{
    m_back->setVisible(m_result.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorRow->setVisible(m_error.has_value());
    m_retry->setVisible(m_failedText.has_value());
    m_busyRow->setVisible(m_comparing.has_value());
    // Nothing in the panel takes input while a comparison runs.
    m_panel->setEnabled(!m_comparing);

    // The cast holds because the constructor gave the scrolled widget a vertical box layout.
    auto *column = static_cast<QVBoxLayout *>(m_scroll->widget()->layout());
    if (m_result) {
        // A card that already shows an equal result is kept. The second refresh() after a
        // comparison therefore does not rebuild it, and its error line and disabled button
        // survive.
        if (!m_card || !(m_card->result() == *m_result)) {
            delete m_card;
            m_card = new CompareResultCard(*m_result);
            connect(m_card, &CompareResultCard::deleteRequested, this, [this] {
                if (!m_card || m_deleting)
                    return;
                // The flag, the button and the old error are set before the request starts, so a
                // second click is refused and an earlier failure does not stand beside a new
                // attempt.
                m_deleting = true;
                m_card->setDeleting(true);
                m_card->setDeleteError({});
                runDelete(m_card->result());
            });
            // Index 1 lies between the panel and the stretch, which keeps the card at the top once
            // the panel is hidden.
            column->insertWidget(1, m_card);
        }
        m_panel->hide();
        m_card->show();
    } else {
        // The deletion waits for the event loop, so a card whose signal is still being handled is
        // not destroyed under it.
        if (m_card)
            m_card->deleteLater();
        // Forgotten at once, so a late failure in runDelete() or the next refresh() does not reach
        // a card that is about to go.
        m_card = nullptr;
        m_panel->show();
    }
}

} // namespace vesk::compare
