#pragma once

#include "ui/HoverButton.h"

#include <QWidget>

namespace vesk::ui {

// A round icon button that copies its text to the clipboard and shows a check mark for 1.5 s
// after the last click.
class CopyButton : public HoverButton
{
    Q_OBJECT
public:
    explicit CopyButton(const QString &text, qreal size = 32, QWidget *parent = nullptr);
    void setCopyText(const QString &text) { m_copyText = text; }
    bool isCopied() const { return m_copied; }
    QSize sizeHint() const override;
    static constexpr int resetAfterMs = 1500;

Q_SIGNALS:
    void copiedChanged(bool copied);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void copy();
    void setCopied(bool copied);
    QString m_copyText;
    qreal m_size;
    bool m_copied = false;
    quint64 m_clicks = 0;
};

} // namespace vesk::ui
