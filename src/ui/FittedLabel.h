#pragma once

#include <QFont>
#include <QLabel>

namespace vesk::ui {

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

} // namespace vesk::ui
