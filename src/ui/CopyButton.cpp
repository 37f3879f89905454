/*
 * Puts the text on the clipboard at each click and swaps the copy icon for a check mark until a
 * delay ends. copy() starts one coroutine per click, and each compares m_clicks with its own
 * number when it wakes. setCopied() keeps the name, tooltip, icon and signal in step with
 * m_copied.
 */
#include "ui/CopyButton.h"

#include "core/i18n/Localization.h"
#include "core/time/Clock.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QAbstractButton>

namespace vesk::ui {

CopyButton::CopyButton(const QString &text, qreal size, QWidget *parent)
    : HoverButton(parent), m_copyText(text), m_size(size)
{
    setFixedSize(sizeHint());
    setAccessibleName(localized(QStringLiteral("books.copy")));
    setToolTip(localized(QStringLiteral("books.copy")));
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

QSize CopyButton::sizeHint() const
{
    // Rounded up so that a fractional size still holds the whole circle: 32.5 gives a 33 px
    // square.
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void CopyButton::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_copyText);
    setCopied(true);
    // Only the latest click's reset clears the check mark, so it stays 1.5 s after that click.
    const quint64 click = ++m_clicks;
    // The button may be destroyed during the sleep, which leaves the QPointer null. Both values go
    // in as parameters because the coroutine frame keeps copies of those, while captures would die
    // with the temporary lambda.
    QPointer<CopyButton> self(this);
    [](QPointer<CopyButton> self, quint64 click) -> QCoro::Task<> {
        co_await Clock::instance().sleep(Millis(CopyButton::resetAfterMs));
        // With clicks at 0 s and 1 s, the first reset finds m_clicks at 2 instead of 1 and does
        // nothing; the second clears the mark at 2.5 s.
        if (self && self->m_clicks == click)
            self->setCopied(false);
    }(self, click);
}

void CopyButton::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    const QString name = localized(copied ? QStringLiteral("books.copied") : QStringLiteral("books.copy"));
    setAccessibleName(name);
    setToolTip(name);
    update();
    Q_EMIT copiedChanged(copied);
}

void CopyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.75);
    const QRectF frame(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(isHovered() ? Theme::border() : Theme::fill());
    p.drawEllipse(frame);
    const qreal icon = 14; // a 12 px bold symbol
    icons::paint(p, QRectF(frame.center().x() - icon / 2, frame.center().y() - icon / 2, icon, icon),
                 m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                 m_copied ? Theme::accent() : Theme::textSecondary());
}

} // namespace vesk::ui
