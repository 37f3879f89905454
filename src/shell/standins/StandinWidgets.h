#pragma once

// STAND-INS until the interface kit lands: the screen frame, the in-window sheet and a titled
// placeholder screen. Each keeps the shape the kit's component will have, so swapping them is a
// change of include and class name.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace vesk::shell::standin {

// The theme background behind a screen that is at most `maxWidth` wide, as tall as the frame,
// centred, with `bottomInset` of extra space at the bottom.
class ScreenFrame : public QWidget
{
    Q_OBJECT
public:
    ScreenFrame(QWidget *content, int maxWidth, int bottomInset, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    int maxWidth() const { return m_maxWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
    int m_maxWidth;
    int m_bottomInset;
};

class SheetCloseButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SheetCloseButton(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A sheet inside the window: dimmed backdrop, a centred card with a round close button;
// Escape closes it. A full-size sheet fills the window content.
class OverlaySheet : public QWidget
{
    Q_OBJECT
public:
    OverlaySheet(QWidget *content, bool fullSize, QWidget *parent);
    QWidget *content() const { return m_content; }
    // Closes the sheet (once) and deletes it later.
    void dismiss();

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect cardRect() const;

    QWidget *m_content;
    SheetCloseButton *m_close;
    bool m_fullSize;
    bool m_dismissed = false;
};

// A screen another area has not built yet: its title in the middle of the frame.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    PlaceholderScreen(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace vesk::shell::standin
