/*
 * Replaces the painting of a combo box and leaves choosing, keys and the opening of the list to
 * QComboBox. The constructor puts in a list view with its own delegate and then filters the events
 * of the window holding that list. From there paintEvent draws the closed control, eventFilter the
 * card behind the open list, and the delegate its rows. Measuring and painting share the Style
 * constants and the picker's font, so a change to one has to be carried into the other.
 */
#include "ui/Picker.h"

#include "ui/Card.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QEvent>
#include <QFrame>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace vesk::ui {
namespace {

// One choice of the open list: its text in the picker's font, on the soft accent while it is the
// current (or hovered) one.
class PickerItemDelegate : public QStyledItemDelegate
{
public:
    PickerItemDelegate(const QComboBox *picker, QObject *parent) : QStyledItemDelegate(parent), m_picker(picker) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        using Style = Picker::Style;
        const bool current = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        const bool enabled = option.state & QStyle::State_Enabled;
        const QRectF fill = QRectF(option.rect).adjusted(Style::itemInsetX, Style::itemInsetY, -Style::itemInsetX, -Style::itemInsetY);
        // A disabled choice gets no fill, even when it is selected or under the pointer.
        if (current && enabled)
            paintCard(*p, fill, {.radius = Style::itemRadius, .fill = ColorToken::AccentSoft});
        p->save();
        p->setFont(m_picker->font());
        p->setPen(enabled ? Theme::textPrimary() : Theme::textSecondary());
        // Inset from the row rather than from the fill: the text starts at 12 and the fill at 5,
        // which leaves 7 pixels between them.
        const QRect text = option.rect.adjusted(Style::padX, 0, -Style::padX, 0);
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(m_picker->font()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        using Style = Picker::Style;
        const QFontMetrics metrics(m_picker->font());
        // The row grows with a large font: a text height of 17 gives 17 + 4 + 8 = 29 and stays at
        // 30, while 24 gives 36.
        return {2 * Style::padX + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                std::max(Style::itemHeight, metrics.height() + 2 * Style::itemInsetY + 8)};
    }

private:
    const QComboBox *m_picker;
};

} // namespace

Picker::Picker(QWidget *parent) : QComboBox(parent)
{
    setFont(systemFont(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFocusRing(this, true);
    setFocusShape(this, FocusShape::Rounded, Style::radius);
    repaintOnThemeChange(this);

    auto *list = new QListView(this);
    list->setObjectName(QStringLiteral("pickerList"));
    list->setFrameShape(QFrame::NoFrame);
    // The view does not take ownership of a delegate, so the list is made its parent.
    list->setItemDelegate(new PickerItemDelegate(this, list));
    // Moves the list into the combo box's popup container. Before this call the list's parent is
    // still the picker, and the filter and rounded corners below would land on the wrong widget.
    setView(list);
    // The list's window: painted here as a card, its corners cut round (a desktop without a
    // compositor would draw a translucent window's corners black).
    QWidget *popup = list->parentWidget();
    popup->setObjectName(QStringLiteral("pickerPopup"));
    popup->installEventFilter(this);
    roundWindowCorners(popup, Style::listRadius);
}

bool Picker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == view()->parentWidget()) {
        auto *popup = static_cast<QWidget *>(watched);
        QPainter p(popup);
        paintCard(p, QRectF(popup->rect()), {.radius = Style::listRadius, .fill = ColorToken::Surface, .border = ColorToken::Border});
        // Stops the event here, or the container's own painting would follow over the card. The
        // list is a child and still gets its own paint event.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

QSize Picker::sizeHint() const
{
    // As wide as the longest choice, or as the contents length asked for.
    const QFontMetrics metrics(font());
    int text = metrics.horizontalAdvance(currentText());
    if (sizeAdjustPolicy() == QComboBox::AdjustToMinimumContentsLengthWithIcon && minimumContentsLength() > 0) {
        text = metrics.averageCharWidth() * minimumContentsLength();
    } else {
        for (int i = 0; i < count(); ++i)
            text = std::max(text, metrics.horizontalAdvance(itemText(i)));
    }
    // A text 100 pixels wide asks for 24 + 100 + 8 + 12 = 144.
    return {2 * Style::padX + text + Style::gap + Style::chevron, std::max(Style::height, metrics.height() + 12)};
}

QSize Picker::minimumSizeHint() const
{
    // Leaves 40 pixels for the value, 84 in all; paintEvent elides what does not fit.
    return {2 * Style::padX + Style::gap + Style::chevron + 40, sizeHint().height()};
}

void Picker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);
    const QRectF bounds(rect());
    paintCard(p, bounds, {.radius = Style::radius, .fill = ColorToken::Fill});
    if (m_hovered && isEnabled())
        paintCard(p, bounds, {.radius = Style::radius, .fill = ColorToken::Border, .fillOpacity = 0.5});

    // The chevron of the set points right: turned a quarter, it points down.
    const QRectF chevron(width() - Style::padX - Style::chevron, (height() - Style::chevron) / 2.0, Style::chevron,
                         Style::chevron);
    // The origin moves to the chevron's centre so that the turn happens in place, and the icon's
    // rectangle is therefore centred on zero. The restore below keeps the value's text upright.
    p.save();
    p.translate(chevron.center());
    p.rotate(90);
    icons::paint(p, QRectF(-Style::chevron / 2.0, -Style::chevron / 2.0, Style::chevron, Style::chevron),
                 QStringLiteral("chevron.right"), Theme::textSecondary());
    p.restore();

    // Keeps 12 + 12 + 8 = 32 pixels free at the right, the same room sizeHint() adds there.
    const QRect text = rect().adjusted(Style::padX, 0, -(Style::padX + Style::chevron + Style::gap), 0);
    p.setFont(font());
    p.setPen(Theme::textPrimary());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, text.width()));
}

void Picker::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QComboBox::enterEvent(event);
}

void Picker::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QComboBox::leaveEvent(event);
}

} // namespace vesk::ui
