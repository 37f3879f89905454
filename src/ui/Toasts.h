#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

// Short messages that float at the top of the main window for three seconds after a single
// user action. One ToastCenter per process; one ToastOverlay on the window's root content.
namespace vesk::ui {

struct ToastMessage
{
    QUuid id;
    QString text;
    bool isError = false;
    bool operator==(const ToastMessage &) const = default;
};

class ToastCenter : public QObject
{
    Q_OBJECT
public:
    explicit ToastCenter(QObject *parent = nullptr);
    static constexpr int visibleMs = 3000;

    const std::optional<ToastMessage> &current() const { return m_current; }
    // Shows `text` (verbatim, plain text) at once, replacing any toast on screen, and removes it
    // 3 s later unless a newer toast has replaced it by then.
    void show(const QString &text, bool isError);
    // Removes `shown` if it is still the current toast; a newer toast is left alone.
    void dismiss(const ToastMessage &shown);

Q_SIGNALS:
    void currentChanged(const std::optional<vesk::ui::ToastMessage> &current);

private:
    void setCurrent(const std::optional<ToastMessage> &message);
    std::optional<ToastMessage> m_current;
};

// Draws the current toast of a ToastCenter as a translucent capsule at the top centre of the
// widget it is put on (it follows that widget's size and stays above its other children).
class ToastOverlay : public QWidget
{
    Q_OBJECT
public:
    ToastOverlay(ToastCenter *center, QWidget *host);
    // The toast's text as shown (empty while none is shown) and whether the capsule is up.
    QString shownText() const;
    bool isShowingError() const { return m_isError; }
    bool isToastVisible() const { return m_visible; }
    QRect capsuleRect() const { return m_capsule; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void onCurrentChanged(const std::optional<ToastMessage> &message);
    void relayout();
    void animateTo(double target);

    ToastCenter *m_center;
    QLabel *m_text;
    QVariantAnimation *m_animation;
    double m_presence = 0.0; // 0 hidden above the top edge, 1 fully shown
    bool m_visible = false;
    bool m_isError = false;
    QRect m_capsule;
};

} // namespace vesk::ui
