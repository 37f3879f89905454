#pragma once

// STAND-IN for the screens of areas that are not built yet: a titled placeholder.
#include <QWidget>

#include <functional>

namespace vesk::shell::standin {

// A screen another area has not built yet: its title, and a Close button when it is the
// content of a sheet (`dismiss`).
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    PlaceholderScreen(const QString &title, std::function<void()> dismiss = {}, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

} // namespace vesk::shell::standin
