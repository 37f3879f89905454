#pragma once

#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QFont>
#include <QWidget>

// Text from outside (titles, pages, names) in labels of a few lines: only what the lines can show
// is ever shaped, so a title or a page of a megabyte costs what a screenful does.
namespace vesk::ui {

// The start of `text` that `lines` lines `width` pixels wide could ever show (no character is
// narrower than a pixel), ended with an ellipsis when anything was left out; never cuts a
// character (a letter with its accents, an emoji) in two.
QString textForLines(const QString &text, qreal width, int lines);
// What a label's accessible name carries of a text from outside: its first thousand or so
// characters.
inline QString accessibleText(const QString &text) { return textForLines(text, 1000, 1); }

// A plain text wrapped at word boundaries (anywhere inside a word too long for a line) over at
// most `maxLines` lines, the last cut with an ellipsis; as tall as its lines at its width.
class ClampedLabel : public QWidget
{
    Q_OBJECT
public:
    ClampedLabel(const QFont &font, ColorToken color, int maxLines, qreal lineSpacing = 0, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The lines as drawn at `width`.
    QStringList lines(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QFont m_font;
    ColorToken m_color;
    int m_maxLines;
    qreal m_lineSpacing;
};

} // namespace vesk::ui
