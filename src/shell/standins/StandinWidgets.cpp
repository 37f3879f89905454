#include "shell/standins/StandinWidgets.h"

#include "shell/Texts.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vesk::shell::standin {

using ui::Theme;

ScreenFrame::ScreenFrame(QWidget *content, int maxWidth, int bottomInset, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_maxWidth(maxWidth)
    , m_bottomInset(bottomInset)
{
    setObjectName(QStringLiteral("screenFrame"));
    content->setParent(this);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void ScreenFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
}

void ScreenFrame::resizeEvent(QResizeEvent *)
{
    if (!m_content)
        return;
    const int w = std::min(width(), m_maxWidth);
    m_content->setGeometry((width() - w) / 2, 0, w, std::max(0, height() - m_bottomInset));
}

SheetCloseButton::SheetCloseButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("sheetClose"));
    setFixedSize(30, 30);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(localizedText("common.close"));
}

void SheetCloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isDown() ? Theme::border() : Theme::fill());
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(Theme::textSecondary(), 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).center();
    painter.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
    painter.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
}

OverlaySheet::OverlaySheet(QWidget *content, bool fullSize, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_close(new SheetCloseButton(this))
    , m_fullSize(fullSize)
{
    setObjectName(QStringLiteral("sheet"));
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
    connect(m_close, &QAbstractButton::clicked, this, &OverlaySheet::dismiss);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    show();
    raise();
    setFocus();
}

void OverlaySheet::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

QRect OverlaySheet::cardRect() const
{
    if (m_fullSize)
        return rect();
    const int w = std::min(width() - 40, 560);
    const int h = std::min(height() - 40, 640);
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void OverlaySheet::resizeEvent(QResizeEvent *)
{
    const QRect card = cardRect();
    m_content->setGeometry(card.adjusted(0, 48, 0, 0));
    m_close->move(card.right() - 14 - m_close->width(), card.top() + 12);
}

bool OverlaySheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void OverlaySheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlaySheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_fullSize)
        painter.fillRect(rect(), QColor(0, 0, 0, Theme::instance().isDark() ? 140 : 90));
    const QRect card = cardRect();
    QPainterPath path;
    const qreal radius = m_fullSize ? 0 : 16;
    path.addRoundedRect(QRectF(card), radius, radius);
    painter.fillPath(path, Theme::background());
}

PlaceholderScreen::PlaceholderScreen(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("placeholder"));
    setAccessibleName(title);
}

void PlaceholderScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Theme::textPrimary());
    painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignLeft | Qt::AlignTop, m_title);
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(Theme::textSecondary());
    painter.drawText(rect().adjusted(24, 64, -24, -24), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("This screen is on its way."));
}

} // namespace vesk::shell::standin
