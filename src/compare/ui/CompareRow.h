#pragma once

#include "ui/HoverButton.h"

#include <QString>

// A row of the comparison sheet's lists: an optional icon, a title, an optional subtitle on one
// line, an optional check mark. The whole row takes the click.
namespace vesk::compare::ui {

class CompareRow : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    CompareRow(QString icon, QString title, QString subtitle, bool checked, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    bool isChecked() const { return m_checked; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_icon;
    QString m_title;
    QString m_subtitle;
    bool m_checked;
};

} // namespace vesk::compare::ui
