#pragma once

#include "ui/Theme.h"

#include <QTextEdit>

#include <optional>

namespace vesk::ui {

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

} // namespace vesk::ui
