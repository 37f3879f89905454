#pragma once

#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// The stand-in the tests put where a screen of another area would be: a soft round badge, the
// screen's title and a short line saying it is on its way, and a Close button when the screen
// can be closed. Escape closes it too (through `dismiss`, else through whatever presents it).
namespace vesk::test {

class PlaceholderScreen : public vesk::ui::ThemedWidget
{
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString &title, std::function<void()> dismiss = {}, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QAbstractButton *closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void close();
    QString m_title;
    std::function<void()> m_dismiss;
    QAbstractButton *m_close = nullptr;
};

} // namespace vesk::test
