/*
 * Stacks a toolbar row, the title and a content column that takes the leftover height; callers
 * fill the two layouts. The label's text is the one stored copy of the title.
 */
#include "ui/SheetPage.h"

#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk::ui {

SheetPage::SheetPage(QWidget *parent)
    : ThemedWidget(parent)
    , m_title(new QLabel(this))
    , m_toolbar(new QHBoxLayout)
    , m_content(new QVBoxLayout)
{
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(systemFont(17, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 14, 0, 0);
    // The sheet's own close button sits at the top trailing corner.
    m_toolbar->setContentsMargins(16, 0, 56, 0);
    col->addLayout(m_toolbar);
    col->addWidget(m_title);
    col->addLayout(m_content, 1);
    // Sets the title's first colour; a virtual call in the base constructor would not reach this
    // override.
    themeChanged();
}

void SheetPage::setSheetTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

QString SheetPage::sheetTitle() const { return m_title->text(); }

// The qualified call picks the free function, which walks up from this page: above the root of a
// NavStack it pops the page, otherwise it closes the enclosing sheet.
void SheetPage::dismiss() { ui::dismiss(this); }

void SheetPage::themeChanged()
{
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Theme::textPrimary());
    m_title->setPalette(pal);
    update();
}

} // namespace vesk::ui
