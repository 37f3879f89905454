/*
 * Shows content on a card inside a dimming child widget that covers the host window and follows
 * its size through an event filter. The close button, Escape and closeEnclosingSheet all end in
 * dismiss, which hides the layer, calls the callback and schedules deletion. The content is
 * reparented to the card, so it is deleted along with the layer.
 */
#include "wordcard/Sheet.h"

#include "wordcard/Widgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::wordcard {

using ui::ColorToken;
using ui::Theme;

namespace {

class OverlaySheet : public QWidget
{
public:
    OverlaySheet(QWidget *host, QWidget *content, std::function<void()> closed)
        : QWidget(host)
        , m_closed(std::move(closed))
    {
        setObjectName(QStringLiteral("sheet"));
        m_card = new Panel(ColorToken::Background, 16, this);
        auto *layout = new QVBoxLayout(m_card);
        layout->setContentsMargins(0, 8, 0, 0);
        content->setParent(m_card);
        layout->addWidget(content);
        m_close = new RoundIconButton(QStringLiteral("xmark"), 30, 12, m_card);
        m_close->setColors(ColorToken::Fill, ColorToken::TextSecondary);
        m_close->setAccessibleName(QStringLiteral("Close"));
        connect(m_close, &QAbstractButton::clicked, this, &OverlaySheet::dismiss);
        host->installEventFilter(this);
        // Together with setFocus below, this lets Escape reach keyPressEvent as soon as the sheet
        // is up.
        setFocusPolicy(Qt::StrongFocus);
        relayout();
        show();
        raise();
        setFocus();
    }

    void dismiss()
    {
        // The layer lives on until its deferred deletion, so a second call can arrive, even from
        // within the callback; the flag keeps the callback from running twice.
        if (m_closing)
            return;
        m_closing = true;
        hide();
        if (m_closed)
            m_closed();
        // Deletion is deferred because the close button's click may still be on the call stack.
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            relayout();
        // False lets the host go on to handle its own resize.
        return false;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            dismiss();
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, Theme::instance().isDark() ? 140 : 90));
    }

private:
    void relayout()
    {
        const QWidget *host = parentWidget();
        setGeometry(host->rect());
        // Leaves 24 pixels on each side until the upper limits apply. An 800 x 600 window gives a
        // 600 x 552 card at (100, 24); the lower bound of 0 covers windows smaller than 48.
        const QSize size(std::min(600, std::max(0, width() - 48)), std::min(680, std::max(0, height() - 48)));
        m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
        // 42 is the button's 30 plus a gap of 12 to the right edge.
        m_close->move(m_card->width() - 42, 12);
        m_close->raise();
    }

    std::function<void()> m_closed;
    Panel *m_card;
    RoundIconButton *m_close;
    bool m_closing = false;
};

} // namespace

QWidget *presentOverlaySheet(QWidget *from, QWidget *content, std::function<void()> closed)
{
    return new OverlaySheet(from->window(), content, std::move(closed));
}

bool closeEnclosingSheet(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // The walk starts at the widget itself and stops at the innermost sheet. OverlaySheet has
        // no Q_OBJECT macro, so qobject_cast could not be used here.
        if (auto *sheet = dynamic_cast<OverlaySheet *>(w)) {
            sheet->dismiss();
            return true;
        }
    }
    return false;
}

} // namespace vesk::wordcard
