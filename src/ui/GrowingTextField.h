#pragma once

#include <QTextEdit>

namespace vesk::ui {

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

} // namespace vesk::ui
