#pragma once

#include "profile/ProfileRules.h"
#include "ui/ThemedWidget.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace vesk::ui {
class PrimaryButton;
}

// The sheet that explains one statistic: its title with its symbol, the numbers in a sentence,
// how the number is counted, and "Got it", which closes it.
namespace vesk::profile::ui {

class StatInfoSheet : public vesk::ui::ThemedWidget
{
    Q_OBJECT
public:
    StatInfoSheet(StatKind kind, const std::optional<ReviewStats> &stats, QWidget *parent = nullptr);

    StatKind kind() const { return m_kind; }
    // Shows new statistics while open.
    void setStats(const std::optional<ReviewStats> &stats);
    QString headline() const;
    QString explanation() const;
    vesk::ui::PrimaryButton *gotItButton() const { return m_gotIt; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();
    StatKind m_kind;
    std::optional<ReviewStats> m_stats;
    QLabel *m_title;
    QLabel *m_headline;
    QLabel *m_explanation;
    QWidget *m_icon;
    vesk::ui::PrimaryButton *m_gotIt;
};

} // namespace vesk::profile::ui
