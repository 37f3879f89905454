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
    // Sets the subtitle and lays the bar out again at once, so the next frame shows the new text
    // whole: a label grown from an empty text would otherwise be painted at its old width.
    void setSubtitle(const QString &text);
    void setTrailing(QWidget *trailing);

private:
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    QHBoxLayout *m_trailingRow;
};

} // namespace vesk::ui
