#pragma once

#include "ui/ThemedWidget.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace vesk::ui {

// The content of a sheet: a toolbar row, a centred title and room for the rest. Present it with
// Sheet::present(); close it with dismiss().
class SheetPage : public ThemedWidget
{
    Q_OBJECT
public:
    explicit SheetPage(QWidget *parent = nullptr);
    void setSheetTitle(const QString &title);
    QString sheetTitle() const;
    QVBoxLayout *content() const { return m_content; }
    QHBoxLayout *toolbar() const { return m_toolbar; }
    // Closes the sheet that shows this page.
    void dismiss();

protected:
    void themeChanged() override;

private:
    QLabel *m_title;
    QHBoxLayout *m_toolbar;
    QVBoxLayout *m_content;
};

} // namespace vesk::ui
