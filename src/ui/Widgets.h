#pragma once

#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>

#include <functional>
#include <optional>

// General views of the kit: a round icon button, a capsule chip, a rounded panel, a text field
// that grows with its text, a hairline rule and a label that shrinks its font to fit. All are
// drawn from the theme's colour tokens and repainted when the appearance changes.
namespace vesk::ui {

// Calls `apply` now and whenever the appearance changes, for as long as `owner` lives.
void followTheme(QObject *owner, std::function<void()> apply);
// Fills `widget`'s background with a token colour, following the appearance.
void fillBackground(QWidget *widget, ColorToken token);
// Sets a tool tip that shows `text` literally. Tool tips read anything that looks like markup as
// rich text, so text from the back end, the AI or the learner goes in escaped; empty clears it.
void setPlainToolTip(QWidget *widget, const QString &text);
// A plain-text label in a token colour, wrapping (the kit's themed label).
QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color,
              QWidget *parent = nullptr);

// A round button with one icon of the set: `diameter` across, filled with `fill` (no fill: a bare
// icon that darkens while pressed), the icon in `tint`.
class RoundIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    RoundIconButton(const QString &iconName, int diameter, int iconSize, QWidget *parent = nullptr);
    // No tint: a white icon.
    void setColors(std::optional<ColorToken> fill, std::optional<ColorToken> tint);
    std::optional<ColorToken> fillToken() const { return m_fill; }
    QString iconName() const { return m_icon; }
    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    int m_diameter;
    int m_iconSize;
    std::optional<ColorToken> m_fill = ColorToken::Fill;
    std::optional<ColorToken> m_tint = ColorToken::TextSecondary;
};

// The round close button over a picture (a photo viewer): a white "xmark" on a dark
// translucent disc with a light rim, which reads on a bright photo as on a dark one, in both
// appearances. Its tool tip says that Escape closes too.
class PictureCloseButton : public HoverButton
{
    Q_OBJECT
public:
    static constexpr int diameter = 40;
    explicit PictureCloseButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// A capsule chip: filled (white on the accent) or outlined (accent on clear, a faint accent rim).
class CapsuleChip : public QAbstractButton
{
    Q_OBJECT
public:
    CapsuleChip(const QString &title, bool filled, QWidget *parent = nullptr);
    bool isFilled() const { return m_filled; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_filled;
};

// A rounded panel filled with a token (cards, bubbles, banners).
class Panel : public QFrame
{
    Q_OBJECT
public:
    Panel(ColorToken fill, int radius, QWidget *parent = nullptr);
    void setFill(ColorToken fill, qreal opacity = 1.0);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorToken m_fill;
    qreal m_opacity = 1.0;
    int m_radius;
};

// A plain-text field that grows downwards with its text from one line (or `setMinLines`) to
// `maxLines`, then scrolls. No frame and no background of its own.
class GrowingTextField : public QTextEdit
{
    Q_OBJECT
public:
    explicit GrowingTextField(int maxLines, QWidget *parent = nullptr, qreal pixelSize = 15);
    void setMinLines(int lines);
    void fit();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_minLines = 1;
    int m_maxLines;
};

// Plain text that grows as it arrives (a streamed answer). A text that only grew is appended:
// the layout takes in what was added rather than the whole text again. As tall as its text at
// its width, and as wide as its widest line up to `maxWidth`, then wrapping. Read-only and
// selectable; no frame, background or context menu of its own.
class StreamingText : public QTextEdit
{
    Q_OBJECT
public:
    StreamingText(const QString &text, qreal pixelSize, ColorToken color, int maxWidth, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // Overrides the theme colour of the text (white on the accent).
    void setTextColor(const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure(qsizetype from);
    void fit();

    QString m_text;
    int m_maxWidth;
    int m_naturalWidth = 0; // the widest line measured, up to m_maxWidth
    std::optional<QColor> m_color;
    ColorToken m_token;
};

// A label of at most `maxLines` lines (one unless set) whose font shrinks (down to
// `minimumScale` of its size) before the text is cut with an ellipsis. Plain text.
class FittedLabel : public QLabel
{
    Q_OBJECT
public:
    FittedLabel(const QString &text, const QFont &font, qreal minimumScale, QWidget *parent = nullptr);
    qreal currentScale() const { return m_scale; }
    // Wraps over up to `lines` lines before shrinking.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Changes the text (and the base font) and fits again.
    void setFittedText(const QString &text);
    void setBaseFont(const QFont &font);
    QString fullText() const { return m_full; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void fit();
    QString m_full;
    QFont m_base;
    qreal m_minimumScale;
    qreal m_scale = 1.0;
    int m_maxLines = 1;
};

// A thin horizontal rule in the border colour.
class Divider : public QWidget
{
    Q_OBJECT
public:
    explicit Divider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace vesk::ui
