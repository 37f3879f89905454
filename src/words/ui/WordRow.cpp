#include "words/ui/WordRow.h"

#include "ui/Keyboard.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "words/WordFilters.h"
#include "words/WordListModel.h"
#include "words/ui/Kit.h"

#include <QPainter>
#include <QTextLayout>

namespace vesk::words::ui {
namespace {

constexpr int kPadTop = 10;
constexpr int kTitleHeight = 22;
constexpr int kLineGap = 3;
constexpr int kTranslationLine = 18;
constexpr int kSourcesHeight = 18;
constexpr int kPadBottom = 10;
constexpr int kPillHeight = 18;

QString sourceLabel(const WordSource &s)
{
    if (s.kind == QLatin1String("book")) {
        QString label = s.bookTitle.value_or(QString());
        if (s.pageLabel && !s.pageLabel->isEmpty())
            label += QStringLiteral(" · ") + *s.pageLabel;
        else if (s.pageNum)
            label += QStringLiteral(" · ") + vesk::localized(QStringLiteral("books.page"), {{"n", *s.pageNum}});
        return label;
    }
    if (s.kind == QLatin1String("claude"))
        return vesk::localized(QStringLiteral("books.sourceClaude"));
    if (s.kind == QLatin1String("chatgpt"))
        return vesk::localized(QStringLiteral("books.sourceChatgpt"));
    return vesk::localized(QStringLiteral("books.sourceMcp"));
}

int textWidth(const QRect &row)
{
    return row.width() - 2 * WordRow::kSideMargin - WordRow::kRingSize - 12 - WordRow::kSpeakSize - 8;
}

} // namespace

QString sourcesLine(const Word &word, int limit)
{
    QStringList parts;
    if (word.origin) {
        const QString origin = text::trimmedWhitespace(*word.origin);
        if (!origin.isEmpty())
            parts << origin;
    }
    const QList<WordSource> sources = word.sources.value_or(QList<WordSource>());
    const int shown = int(qMin<qsizetype>(sources.size(), limit));
    for (int i = 0; i < shown; ++i)
        parts << sourceLabel(sources[i]);
    QString line = parts.join(QStringLiteral("  ·  "));
    if (sources.size() > shown)
        line += QStringLiteral("  +") + QString::number(sources.size() - shown);
    return line;
}

void paintProgressRing(QPainter &p, const QRectF &rect, qint64 progress, WordStatus status)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(2.5, 2.5, -2.5, -2.5);
    const QColor color = statusColor(status);
    QColor track = color;
    track.setAlphaF(0.18);
    p.setPen(QPen(track, 4));
    p.drawEllipse(r);
    const qint64 clamped = qBound<qint64>(qint64(0), progress, qint64(100));
    if (clamped > 0) {
        p.setPen(QPen(color, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r, 90 * 16, -int(clamped * 360 * 16 / 100));
    }
    p.setPen(Theme::textPrimary());
    p.setFont(pixelFont(11, QFont::DemiBold));
    p.drawText(rect, Qt::AlignCenter, QString::number(clamped));
    p.restore();
}

WordRow::WordRow(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect WordRow::speakRect(const QRect &row)
{
    return QRect(row.right() - kSideMargin - kSpeakSize + 8, row.center().y() - kSpeakSize / 2, kSpeakSize, kSpeakSize);
}

int WordRow::translationLines(const QString &translation, int width) const
{
    if (translation.isEmpty())
        return 1;
    auto it = m_advance.constFind(translation);
    if (it == m_advance.constEnd()) {
        if (m_advance.size() > 50'000)
            m_advance.clear();
        it = m_advance.insert(translation, QFontMetrics(pixelFont(14)).horizontalAdvance(translation));
    }
    return *it > width ? 2 : 1;
}

int WordRow::heightFor(const Word &word, int width) const
{
    const int textW = textWidth(QRect(0, 0, width, 10));
    int h = kPadTop + kTitleHeight + kLineGap + translationLines(word.translation, textW) * kTranslationLine + kPadBottom;
    const bool hasSources = (word.sources && !word.sources->isEmpty())
        || (word.origin && !text::trimmedWhitespace(*word.origin).isEmpty());
    if (hasSources)
        h += 2 + kSourcesHeight;
    return qMax(h, kRingSize + 2 * kPadTop);
}

QSize WordRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *w = index.data(WordListModel::WordRole).value<const Word *>();
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    return {width, w ? heightFor(*w, width) : 60};
}

void WordRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *w = index.data(WordListModel::WordRole).value<const Word *>();
    if (!w)
        return;
    paintWord(*painter, option.rect, *w, option.state & QStyle::State_Selected, option.state & QStyle::State_MouseOver);
    // The current row of a list that has the keyboard focus.
    if ((option.state & QStyle::State_HasFocus) && vesk::ui::FocusRing::instance().hasKeyboardFocus(option.widget))
        vesk::ui::paintFocusRing(*painter, QRectF(option.rect.adjusted(8, 2, -8, -2)), 10);
}

void WordRow::paintWord(QPainter &p, const QRect &rect, const Word &word, bool selected, bool hovered) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect, Theme::background());
    if (selected || hovered) {
        QColor bg = selected ? Theme::accentSoft() : Theme::fill();
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(rect.adjusted(8, 2, -8, -2), 10, 10);
    }
    // Hairline between rows.
    p.setPen(QPen(Theme::border(), 1));
    p.drawLine(rect.left() + kSideMargin + kRingSize + 12, rect.bottom(), rect.right() - kSideMargin, rect.bottom());

    const QRectF ring(rect.left() + kSideMargin, rect.center().y() - kRingSize / 2.0, kRingSize, kRingSize);
    paintProgressRing(p, ring, word.progress, word.status);

    const int x = rect.left() + kSideMargin + kRingSize + 12;
    const int textW = textWidth(rect);
    int y = rect.top() + kPadTop;
    // The content block is centred vertically when the row is taller than it.
    const int blockHeight = heightFor(word, rect.width()) - kPadTop - kPadBottom;
    y += qMax(0, (rect.height() - kPadTop - kPadBottom - blockHeight) / 2);

    // Title line: the word, then the badges; clipped at the text column's edge.
    p.save();
    p.setClipRect(QRect(x, y, textW, kTitleHeight));
    const QFont titleFont = pixelFont(16, QFont::Bold);
    p.setFont(titleFont);
    p.setPen(Theme::textPrimary());
    const int wordW = QFontMetrics(titleFont).horizontalAdvance(word.word);
    p.drawText(QRect(x, y, wordW + 2, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter, word.word);
    int bx = x + wordW + 6;
    const int by = y + (kTitleHeight - kPillHeight) / 2;
    const QString status = vesk::localized(labelKey(word.status));
    paintPill(p, QRect(bx, by, pillWidth(status), kPillHeight), status, statusColor(word.status));
    bx += pillWidth(status) + 6;
    if (word.type.value) {
        const QString type = vesk::localized(labelKey(*word.type.value));
        paintPill(p, QRect(bx, by, pillWidth(type), kPillHeight), type, typeColor(*word.type.value));
        bx += pillWidth(type) + 6;
    }
    if (word.noteCount && *word.noteCount >= 1) {
        const QString n = QString::number(*word.noteCount);
        const QFont badgeFont = pixelFont(10, QFont::DemiBold);
        const int bw = 7 + 11 + 3 + QFontMetrics(badgeFont).horizontalAdvance(n) + 7;
        const QRect badge(bx, by, bw, kPillHeight);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::fill());
        p.drawRoundedRect(badge, kPillHeight / 2.0, kPillHeight / 2.0);
        paintGlyph(p, QRectF(badge.left() + 6, badge.top() + 3.5, 11, 11), Glyph::Note, Theme::textSecondary(), 1.2);
        p.setPen(Theme::textSecondary());
        p.setFont(badgeFont);
        p.drawText(badge.adjusted(7 + 11 + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, n);
    }
    p.restore();
    y += kTitleHeight + kLineGap;

    // Translation, at most two lines, or the translating placeholder.
    const QFont transFont = pixelFont(14);
    p.setFont(transFont);
    p.setPen(Theme::textSecondary());
    if (word.translation.isEmpty()) {
        p.save();
        p.setPen(QPen(Theme::textSecondary(), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(x + 1, y + 4, 10, 10), 0, 270 * 16);
        p.restore();
        p.drawText(QRect(x + 16, y, textW - 16, kTranslationLine), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Translating…"));
        y += kTranslationLine;
    } else {
        const int lines = translationLines(word.translation, textW);
        QTextLayout layout(word.translation, transFont);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        int shown = 0;
        QString lastText;
        while (shown < lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(textW);
            const QString part = word.translation.mid(line.textStart(), shown + 1 == lines ? -1 : line.textLength());
            const QString shownText = shown + 1 == lines
                ? QFontMetrics(transFont).elidedText(part.simplified(), Qt::ElideRight, textW)
                : part;
            p.drawText(QRect(x, y, textW, kTranslationLine), Qt::AlignLeft | Qt::AlignVCenter, shownText);
            y += kTranslationLine;
            ++shown;
        }
        layout.endLayout();
    }

    const QString sources = sourcesLine(word);
    if (!sources.isEmpty()) {
        y += 2;
        const QFont f = pixelFont(12);
        p.setFont(f);
        p.setPen(Theme::textSecondary());
        int sx = x;
        if (word.origin && !text::trimmedWhitespace(*word.origin).isEmpty()) {
            paintGlyph(p, QRectF(x, y + 3, 11, 12), Glyph::Pin, Theme::textSecondary(), 1.2);
            sx += 15;
        }
        p.drawText(QRect(sx, y, textW - (sx - x), kSourcesHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(sources, Qt::ElideRight, textW - (sx - x)));
    }

    const QRect speak = speakRect(rect);
    paintGlyph(p, QRectF(speak.center() - QPointF(8, 8), QSizeF(16, 16)), Glyph::Speaker, Theme::textSecondary(), 1.5);
    p.restore();
}

} // namespace vesk::words::ui
