// Gallery page of the icon set: every icon at 16, 20 and 24 px, each on a faint box of its size
// so that a drawing that does not fill its box the way the others do stands out.
#include "../Gallery.h"

#include "ui/Icons.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QDir>
#include <QPainter>

using namespace vesk::ui;

namespace vesk::gallery {
namespace {

constexpr int kSizes[] = {16, 20, 24};
constexpr int kCellWidth = 150;
constexpr int kCellHeight = 52;
constexpr int kColumns = 5;

QStringList iconNames()
{
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        if (file != QLatin1String("app.svg"))
            names << file.chopped(4);
    }
    return names;
}

class IconSheet : public QWidget
{
public:
    IconSheet() : m_names(iconNames()) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Theme::background());
        for (int i = 0; i < m_names.size(); ++i) {
            const int x = 24 + (i % kColumns) * kCellWidth;
            const int y = 24 + (i / kColumns) * kCellHeight;
            int ix = x;
            for (const int size : kSizes) {
                const QRectF box(ix, y + 24 - size, size, size);
                p.fillRect(box, withAlpha(Theme::accent(), 0.10));
                icons::paint(p, box, m_names[i], Theme::textPrimary());
                ix += size + 10;
            }
            p.setPen(Theme::textSecondary());
            p.setFont(systemFont(10));
            p.drawText(QRectF(x, y + 28, kCellWidth - 8, 14), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(m_names[i], Qt::ElideMiddle, kCellWidth - 8));
        }
    }

private:
    QStringList m_names;
};

void addPages(Registry &registry)
{
    // Room for eight rows of five icons.
    registry.add({QStringLiteral("kit-icons"), QSize(kColumns * kCellWidth + 48, 8 * kCellHeight + 48),
                  [] { return new IconSheet(); }});
}

} // namespace

VESK_GALLERY_PAGES(addPages)

} // namespace vesk::gallery
