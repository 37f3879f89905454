#include "auth/AuthKit.h"

#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace vesk::auth::kit {

using ui::Theme;

namespace {
constexpr int kButtonHeight = 50;
constexpr int kFieldHeight = 44;
constexpr int kFieldRadius = 12;

void paintCapsule(QPainter &p, const QRectF &r, const QColor &fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}
} // namespace

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QLabel *plainLabel(const QString &text, QFont f, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

// ---- spinner ----

void paintSpinner(QPainter &p, const QRectF &rect, const QColor &color)
{
    const double t = ui::AnimationClock::instance().time();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = rect.adjusted(2, 2, -2, -2);
    const int start = int(std::fmod(t * 360.0, 360.0) * 16);
    p.drawArc(r, -start + 90 * 16, -270 * 16);
    p.restore();
}

Spinner::Spinner(bool onAccent, QWidget *parent)
    : QWidget(parent)
    , m_onAccent(onAccent)
{
    setFixedSize(20, 20);
    connect(&ui::AnimationClock::instance(), &ui::AnimationClock::tick, this, qOverload<>(&QWidget::update));
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintSpinner(p, rect(), m_onAccent ? QColor(Qt::white) : Theme::textSecondary());
}

void Spinner::showEvent(QShowEvent *)
{
    ui::AnimationClock::instance().subscribe(this);
}

void Spinner::hideEvent(QHideEvent *)
{
    ui::AnimationClock::instance().unsubscribe(this);
}

// ---- primary ----

PrimaryButton::PrimaryButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(kit::font(16, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ui::AnimationClock::instance(), &ui::AnimationClock::tick, this, [this] {
        if (m_busy)
            update();
    });
}

void PrimaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy)
        ui::AnimationClock::instance().subscribe(this);
    else
        ui::AnimationClock::instance().unsubscribe(this);
    update();
}

QSize PrimaryButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 48, kButtonHeight};
}

void PrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!isEnabled())
        p.setOpacity(0.4);
    QColor fill = Theme::accent();
    if (isDown())
        fill = fill.darker(112);
    paintCapsule(p, QRectF(rect()), fill);
    if (m_busy) {
        paintSpinner(p, QRectF(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20), Qt::white);
        return;
    }
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- secondary ----

SecondaryButton::SecondaryButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(kit::font(16, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ui::AnimationClock::instance(), &ui::AnimationClock::tick, this, [this] {
        if (m_busy)
            update();
    });
}

void SecondaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy)
        ui::AnimationClock::instance().subscribe(this);
    else
        ui::AnimationClock::instance().unsubscribe(this);
    update();
}

QSize SecondaryButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 80, kButtonHeight};
}

void SecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!isEnabled() && !m_busy)
        p.setOpacity(0.6);
    QColor fill = Theme::fill();
    if (isDown())
        fill = fill.darker(108);
    paintCapsule(p, QRectF(rect()), fill);

    const int textWidth = fontMetrics().horizontalAdvance(text());
    const bool mark = m_mark || m_busy;
    const int markSize = 20;
    const int spacing = 10;
    const int total = textWidth + (mark ? markSize + spacing : 0);
    int x = (width() - total) / 2;
    const QRectF markRect(x, (height() - markSize) / 2.0, markSize, markSize);
    if (m_busy) {
        paintSpinner(p, markRect, Theme::textSecondary());
    } else if (m_mark) {
        // A filled circle with a "G", in the place of the platform's symbol.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::textPrimary());
        p.drawEllipse(markRect);
        p.setPen(Theme::fill());
        p.setFont(kit::font(13, QFont::Bold));
        p.drawText(markRect, Qt::AlignCenter, QStringLiteral("G"));
    }
    if (mark)
        x += markSize + spacing;
    p.setPen(Theme::textPrimary());
    p.setFont(font());
    p.drawText(QRect(x, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- link ----

LinkButton::LinkButton(const QString &title, QFont f, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 6};
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor c = Theme::accent();
    if (!isEnabled())
        c = Theme::textSecondary();
    else if (isDown())
        c = c.darker(115);
    p.setPen(c);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- field ----

Field::Field(const QString &title, const QString &placeholder, bool secure, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_title = plainLabel(title, kit::font(13, QFont::DemiBold), this);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setFont(kit::font(16));
    m_edit->setFixedHeight(kFieldHeight);
    if (secure)
        m_edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_title);
    layout->addWidget(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, &Field::textEdited);
    connect(&Theme::instance(), &Theme::appearanceChanged, this, &Field::restyle);
    restyle();
}

void Field::restyle()
{
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary().name()));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                                         " padding: 0 14px; selection-background-color: %5; }"
                                         "QLineEdit:focus { border: 1px solid %5; }")
                              .arg(Theme::surface().name(QColor::HexArgb), Theme::textPrimary().name(),
                                   Theme::border().name(QColor::HexArgb))
                              .arg(kFieldRadius)
                              .arg(Theme::accent().name()));
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::PlaceholderText, Theme::textSecondary());
    m_edit->setPalette(pal);
}

} // namespace vesk::auth::kit
