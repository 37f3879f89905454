/*
 * Finds the toolbar of a pushed page by climbing the parents of a widget inside it, then edits
 * that row in place. Both setters start from this lookup and return false when there is no toolbar
 * or its layout is not a QHBoxLayout. No pointer is kept between calls: the title label is made on
 * first use and found again by its object name.
 */
#include "ui/WindowToolbar.h"

#include "ui/Labels.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vesk::ui {

namespace {
constexpr qreal kTitleSize = 17;
constexpr int kTitleGap = 8;
} // namespace

QWidget *windowToolbarOf(QWidget *from)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("windowBackPage"))
            return w->findChild<QWidget *>(QStringLiteral("windowToolbar"), Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

bool setWindowToolbarTitle(QWidget *from, const QString &title)
{
    QWidget *toolbar = windowToolbarOf(from);
    auto *row = toolbar ? qobject_cast<QHBoxLayout *>(toolbar->layout()) : nullptr;
    if (!row)
        return false;
    auto *label = toolbar->findChild<QLabel *>(QStringLiteral("windowTitle"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = themedLabel(QString(), kTitleSize, QFont::Bold, ColorToken::TextPrimary, toolbar);
        label->setObjectName(QStringLiteral("windowTitle"));
        label->setContentsMargins(kTitleGap, 0, 0, 0);
        // After the back button, which comes first.
        row->insertWidget(1, label);
    }
    label->setText(title);
    label->setVisible(!title.isEmpty());
    return true;
}

bool setWindowToolbarItems(QWidget *from, QWidget *items)
{
    QWidget *toolbar = windowToolbarOf(from);
    auto *row = toolbar ? qobject_cast<QHBoxLayout *>(toolbar->layout()) : nullptr;
    if (!row || !items)
        return false;
    // Items already parented to the toolbar keep their place, so a repeated call adds nothing
    // twice.
    if (items->parentWidget() != toolbar)
        row->addWidget(items);
    return true;
}

} // namespace vesk::ui
