/*
 * Holds the shared parts that gallery pages are built from. The registry is made on the first
 * call, so page files can add to it from static initialisers, whichever runs first. A Canvas keeps
 * a stretch at the foot of its column, and section() inserts above it.
 */
#include "Gallery.h"

#include "core/settings/Defaults.h"
#include "ui/Labels.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace vesk::gallery {

Registry &Registry::instance()
{
    static Registry registry;
    return registry;
}

Defaults &pageDefaults()
{
    // Declared before the defaults that use its path, so it is destroyed after them and removes
    // the folder last.
    static QTemporaryDir folder;
    static Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    return defaults;
}

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    column->addStretch(1);
}

void Canvas::section(const QString &caption, QWidget *content)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // An empty canvas has count 1, so at is 0; each section adds three items, so the next one goes
    // in at 3.
    const int at = column->count() - 1; // before the stretch
    QLabel *label = vesk::ui::themedLabel(caption.toUpper(), 11, QFont::DemiBold, vesk::ui::ColorToken::TextSecondary, this);
    column->insertWidget(at, label);
    column->insertWidget(at + 1, content);
    column->insertSpacing(at + 2, 14);
}

void Canvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), vesk::ui::Theme::background());
}

QWidget *row(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *w = new QWidget();
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : widgets)
        layout->addWidget(child, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return w;
}

} // namespace vesk::gallery
