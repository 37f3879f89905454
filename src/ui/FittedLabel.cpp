/*
 * Shrinks a text's font to suit the label's width and cuts the text only when the smallest scale
 * is still too large. m_full and m_base keep the original text and font, while QLabel holds the
 * fitted ones. fit() starts from the originals after each resize or setter, so a label that widens
 * gets its size and words back. The size hints also measure the originals, so shrinking does not
 * feed back into the layout.
 */
#include "ui/FittedLabel.h"

#include "ui/ClampedLabel.h"

#include <QWidget>

namespace vesk::ui {

// The font needs a size in pixels: fit() scales pixelSize(), which is -1 for a font sized in
// points. The text stands unfitted until the first resize or setter.
FittedLabel::FittedLabel(const QString &text, const QFont &font, qreal minimumScale, QWidget *parent)
    : QLabel(parent), m_full(text), m_base(font), m_minimumScale(minimumScale)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFont(font);
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {
// Whether `text` in `font` wraps into at most `lines` lines of `width`.
bool fitsLines(const QString &text, const QFont &font, int width, int lines)
{
    const QFontMetrics fm(font);
    const QRect r = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    // Wrapping breaks between words only, so one long word can make the rectangle wider than
    // `width`; the height alone would miss that.
    return r.width() <= width && r.height() <= lines * fm.lineSpacing() + 1;
}
} // namespace

void FittedLabel::setMaxLines(int lines)
{
    // Zero or a negative count becomes one line.
    m_maxLines = qMax(1, lines);
    setWordWrap(m_maxLines > 1);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    fit();
}

void FittedLabel::setFittedText(const QString &text)
{
    m_full = text;
    setAccessibleName(text);
    updateGeometry();
    fit();
}

void FittedLabel::setBaseFont(const QFont &font)
{
    m_base = font;
    updateGeometry();
    fit();
}

QSize FittedLabel::sizeHint() const
{
    const QFontMetrics fm(m_base);
    if (m_maxLines > 1) {
        const int w = qMin(fm.horizontalAdvance(textForLines(m_full, 600, 1)) + 4, 600);
        return {w, heightForWidth(w)};
    }
    // The 4 spare pixels cover the 2 that fit() takes off: a 100 px text asks for 104, gets 102 of
    // room and keeps its full size.
    return {fm.horizontalAdvance(textForLines(m_full, 4000, 1)) + 4, fm.height()};
}

QSize FittedLabel::minimumSizeHint() const { return {20, QFontMetrics(m_base).height()}; }

int FittedLabel::heightForWidth(int width) const
{
    const QFontMetrics fm(m_base);
    if (m_maxLines <= 1)
        return fm.height();
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width - 2), 100000), Qt::TextWordWrap,
                                    textForLines(m_full, width, m_maxLines + 1));
    // Rounds up to whole lines, then limits them: with a spacing of 20, a height of 45 gives 3
    // lines, or 2 if m_maxLines is 2.
    const int lines = qBound(1, (r.height() + fm.lineSpacing() - 1) / qMax(1, fm.lineSpacing()), m_maxLines);
    return lines * fm.lineSpacing();
}

void FittedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedLabel::fit()
{
    const int room = qMax(1, width() - 2);
    // As much as the smallest size could show: a longer text is cut before it is measured.
    const QString full = textForLines(m_full, room / qMax(0.05, m_minimumScale), m_maxLines + 1);
    QFont f = m_base;
    if (m_maxLines > 1) {
        // The largest scale (in 5 % steps) at which the text wraps into the allowed lines.
        m_scale = 1.0;
        while (m_scale > m_minimumScale && !fitsLines(full, f, room, m_maxLines)) {
            // qMax lands the last step exactly on the minimum, which ends the loop. Sizes are cut
            // to whole pixels: 15 px with a minimum of 0.8 tries 14, 13, 12 and 12.
            m_scale = qMax(m_minimumScale, m_scale - 0.05);
            f.setPixelSize(qMax(1, int(m_base.pixelSize() * m_scale)));
        }
        setFont(f);
        QString shown = full;
        if (!fitsLines(shown, f, room, m_maxLines)) {
            // Still too long at the smallest size: cut the last line at the longest start that
            // fits with the ellipsis.
            qsizetype fits = 1;
            // `over` is a length known not to fit, and `fits` the longest found to fit, with 1
            // taken untested. For 10 characters of which 6 fit, the middles 5, 7 and 6 leave
            // `fits` at 6.
            qsizetype over = shown.size();
            while (over - fits > 1) {
                const qsizetype mid = (fits + over) / 2;
                if (fitsLines(shown.left(mid) + QStringLiteral("…"), f, room, m_maxLines))
                    fits = mid;
                else
                    over = mid;
            }
            // A cut inside a surrogate pair would leave half a character, so it moves back before
            // the pair.
            if (fits < shown.size() && shown.at(fits).isLowSurrogate())
                --fits;
            shown = shown.left(qMax<qsizetype>(1, fits)).trimmed() + QStringLiteral("…");
        }
        if (text() != shown)
            setText(shown);
        return;
    }
    const qreal natural = QFontMetrics(m_base).horizontalAdvance(full);
    // A 200 px text in 150 px of room needs 0.75; with a minimum of 0.8 it stays at 0.8 and is
    // elided below. An empty text has width 0 and takes the first branch, so nothing is divided by
    // zero.
    m_scale = natural <= room ? 1.0 : qMax(m_minimumScale, room / natural);
    f.setPixelSize(qMax(1, int(m_base.pixelSize() * m_scale)));
    setFont(f);
    const QString shown = QFontMetrics(f).elidedText(full, Qt::ElideRight, room);
    if (text() != shown)
        setText(shown);
}

} // namespace vesk::ui
