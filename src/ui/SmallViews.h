#pragma once

#include "ui/Paint.h"

#include <QAbstractButton>
#include <QWidget>

// Small views many screens share: the progress ring of a word, the coloured label pill, the
// selectable filter chip and the round copy button.
namespace vesk::ui {

// A word's progress as a ring: the arc grows clockwise from the top with the percentage label.
// A postponed word shows a pause symbol instead.
class WordProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit WordProgressRing(int progress = 0, bool postponed = false, qreal size = 36, QWidget *parent = nullptr);
    void setProgress(int progress);
    void setPostponed(bool postponed);
    int progress() const { return m_progress; }
    bool isPostponed() const { return m_postponed; }

    static int clamped(int progress) { return std::clamp(progress, 0, 100); }
    // accent up to 33, warning 34…66, success from 67 (on the clamped value).
    static ColorToken colorFor(int progress);
    QString label() const { return QString::number(clamped(m_progress)) + QLatin1Char('%'); }

    QSize sizeHint() const override;

    // Paints a ring into the square `frame` (painted lists draw it this way).
    static void paint(QPainter &p, const QRectF &frame, int progress, bool postponed);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void updateAccessible();
    int m_progress;
    bool m_postponed;
    qreal m_size;
};

// A small coloured capsule label: the text in the colour over the colour at 14 %.
class Pill : public QWidget
{
    Q_OBJECT
public:
    explicit Pill(const QString &text, ThemeColor color, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(ThemeColor color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The natural size of a pill for `text`, and a pill painted into `rect` (painted lists).
    static QSize sizeFor(const QString &text);
    static void paint(QPainter &p, const QRectF &rect, const QString &text, const QColor &color);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    ThemeColor m_color;
};

// A selectable capsule. Clicking emits clicked() and changes nothing: the owner sets `selected`.
class FilterChip : public HoverButton
{
    Q_OBJECT
public:
    explicit FilterChip(const QString &title, bool selected = false, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_selected;
};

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

// An emoji and a label on a capsule (topics, choices with a picture); white on the accent
// colour when selected. Clicking changes nothing: the owner sets `selected`. `value` is what the
// chip stands for.
class EmojiChip : public HoverButton
{
    Q_OBJECT
public:
    EmojiChip(const QString &emoji, const QString &label, const QString &value, QWidget *parent = nullptr);
    const QString &value() const { return m_value; }
    const QString &emoji() const { return m_emoji; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_value;
    QString m_emoji;
    QString m_label;
    bool m_selected = false;
};

} // namespace vesk::ui
