/*
 * Builds and paints a titled screen: a centred column of badge, heading, message and, when a
 * dismiss callback is given, a button. The button's click and the Escape key both end in close(),
 * which runs that callback or, without one, passes the widget to ui::dismiss. Badge and background
 * ask Theme for their colours while painting, so they hold no colour that could go stale.
 */
#include "PlaceholderScreen.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::test {

using namespace vesk::ui;

namespace {

struct PlaceholderStyle
{
    static constexpr int badge = 64;
    static constexpr int icon = 28;
    static constexpr qreal titleSize = 22;
    static constexpr qreal messageSize = 14;
    static constexpr int spacing = 10;
    static constexpr int buttonWidth = 180;
};

// The badge above the title: the sparkles on the accent's soft colour.
class Badge : public QWidget
{
public:
    explicit Badge(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(PlaceholderStyle::badge, PlaceholderStyle::badge);
        // The colours are read in paintEvent, so a new theme shows here once the badge is painted
        // again.
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accentSoft());
        p.drawEllipse(QRectF(rect()));
        // Centres the icon: (64 - 28) / 2.0 = 18 on each side leaves a 28 by 28 square. Dividing
        // by 2.0 keeps the half pixel if the two sizes ever differ by an odd number.
        const qreal inset = (PlaceholderStyle::badge - PlaceholderStyle::icon) / 2.0;
        icons::paint(p, QRectF(rect()).adjusted(inset, inset, -inset, -inset), QStringLiteral("sparkles"), Theme::accent());
    }
};

} // namespace

PlaceholderScreen::PlaceholderScreen(const QString &title, std::function<void()> dismiss, QWidget *parent)
    : ThemedWidget(parent), m_title(title), m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("placeholder"));
    setAccessibleName(title);
    // A plain widget takes no keyboard focus by default; without this, a screen that has no button
    // could not receive Escape.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(PlaceholderStyle::spacing);
    // Pairs with the stretch added last: equal shares above and below keep the content in the
    // vertical middle.
    column->addStretch(1);
    column->addWidget(new Badge(this), 0, Qt::AlignHCenter);
    QLabel *heading = themedLabel(title, PlaceholderStyle::titleSize, QFont::Bold, ColorToken::TextPrimary, this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QLabel *message = themedLabel(localized(QStringLiteral("common.onItsWay")), PlaceholderStyle::messageSize,
                                  QFont::Normal, ColorToken::TextSecondary, this);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    // With an empty callback no button is made and m_close stays null, so callers of closeButton()
    // must expect nullptr.
    if (m_dismiss) {
        auto *close = new SecondaryButton(localized(QStringLiteral("common.close")), this);
        close->setObjectName(QStringLiteral("placeholderClose"));
        close->setFixedWidth(PlaceholderStyle::buttonWidth);
        connect(close, &QAbstractButton::clicked, this, &PlaceholderScreen::close);
        column->addSpacing(PlaceholderStyle::spacing);
        column->addWidget(close, 0, Qt::AlignHCenter);
        m_close = close;
    }
    column->addStretch(1);
}

// Hides QWidget::close(), which is not virtual: a call through a QWidget pointer runs Qt's version
// and skips m_dismiss.
void PlaceholderScreen::close()
{
    if (m_dismiss)
        m_dismiss();
    else
        ui::dismiss(this);
}

void PlaceholderScreen::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base class leaves the event accepted, so the same key press does not
    // travel on to a parent widget.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ThemedWidget::keyPressEvent(event);
}

void PlaceholderScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background());
}

} // namespace vesk::test
