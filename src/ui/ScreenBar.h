#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;

namespace vesk::ui {

// A centred title (15 px semibold) with an optional subtitle; trailing controls sit at the right
// end on a layer of their own, so the title stays centred on the bar's full width.
class ScreenBar : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenBar(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                          QWidget *trailing = nullptr, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    void setTrailing(QWidget *trailing);

private:
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    QHBoxLayout *m_trailingRow;
};

} // namespace vesk::ui
