/*
 * Shows a list of tutorials and, on a click, the page of the chosen one. A row calls open(), which
 * pushes the tutorial as a value on the navigation stack; the destination registered in the
 * constructor turns that value into a TutorialDetailView under a header. The page is built once,
 * in its constructor, from the tutorial's optional parts and translation keys, while the services
 * handed to the sheet are copied along to it. The copy button keeps its own state and resets it
 * from a coroutine that may outlive it.
 */
#include "profile/ui/TutorialsSheet.h"

#include "profile/ui/DemoWebView.h"
#include "profile/ui/ProfilePage.h"

#include "core/i18n/Localization.h"
#include "core/time/Clock.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Pill.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk::profile::ui {

namespace {

// Translates first and then capitalises, so the capitals are those of the translated text.
QString upper(const QString &key)
{
    return localized(key).toUpper();
}

QLabel *heading(const QString &text, QWidget *parent)
{
    return vesk::ui::label(text, 12, QFont::Bold, vesk::ui::ColorToken::TextSecondary, parent);
}

// One entry of the list: a button that holds a layout of labels and tiles and paints only the card
// behind them.
class TutorialRow : public vesk::ui::HoverButton
{
public:
    TutorialRow(const Tutorial &t, QWidget *parent) : vesk::ui::HoverButton(parent)
    {
        setObjectName(QStringLiteral("tutorial_") + t.id);
        setAccessibleName(localized(t.key(QStringLiteral("title"))));
        wrapToWidth(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(14);
        row->addWidget(new IconTile(t.icon, vesk::ui::ColorToken::Accent, 48, 20, 14, IconTile::Backdrop::SoftTint,
                                    vesk::ui::ColorToken::Fill, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(vesk::ui::label(localized(t.key(QStringLiteral("title"))), 16, QFont::Bold, vesk::ui::ColorToken::TextPrimary, this));
        texts->addWidget(vesk::ui::label(localized(t.key(QStringLiteral("subtitle"))), 13, QFont::Normal,
                                   vesk::ui::ColorToken::TextSecondary, this));
        texts->addSpacing(2);
        m_pill = new vesk::ui::Pill(upper(t.key(QStringLiteral("platform"))), vesk::ui::ColorToken::Accent, this);
        texts->addWidget(m_pill, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
        row->addWidget(new IconTile(QStringLiteral("chevron.right"), vesk::ui::ColorToken::TextSecondary, 13, 13, 0,
                                    IconTile::Backdrop::None, vesk::ui::ColorToken::Fill, this));
        // Without this the labels and tiles would take the mouse themselves and the button under
        // them would miss hovering and clicks. It has to run after the last child is added,
        // because it reaches only those that exist by then.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString pillText() const { return m_pill->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using vesk::ui::ColorToken;
        QPainter p(this);
        const QRectF bounds(rect());
        // A pressed row is a solid card in the fill colour. A hovered one keeps its surface card
        // and gets the same fill at half strength on top, which is left out while pressed.
        vesk::ui::paintCard(p, bounds, {.radius = 16, .fill = isDown() ? ColorToken::Fill : ColorToken::Surface});
        if (isHovered() && !isDown())
            vesk::ui::paintCard(p, bounds, {.radius = 16, .fill = ColorToken::Fill, .fillOpacity = 0.5});
    }

private:
    vesk::ui::Pill *m_pill;
};

// The copy button's look: the label and its symbol in the accent colour.
class CopyLabelButton : public vesk::ui::HoverButton
{
public:
    // The font is set on the widget so that sizeHint() measures with the same one paintEvent()
    // draws with.
    explicit CopyLabelButton(QWidget *parent) : vesk::ui::HoverButton(parent) { setFont(vesk::ui::systemFont(13, QFont::DemiBold)); }
    void setIcon(const QString &icon)
    {
        m_icon = icon;
        updateGeometry();
        update();
    }
    // The symbol's 14 and a gap of 6 put the text at x = 20, where paintEvent() draws it; 4 more
    // are left on the right. The symbol's width is fixed, so changing it does not alter the hint,
    // but changing the text does.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {14 + 6 + fm.horizontalAdvance(text()) + 4, std::max(30, fm.height() + 8)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isDown() ? 0.6 : 1.0);
        const QColor accent = vesk::ui::Theme::accent();
        // Centred vertically: in a button 30 high the symbol starts at y = 8.
        vesk::ui::icons::paint(p, QRectF(0, (height() - 14) / 2.0, 14, 14), m_icon, accent);
        p.setPen(accent);
        p.setFont(font());
        p.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString m_icon;
};

// A step's number in a filled circle. Its size is fixed at 26, whatever number it holds.
class NumberBadge : public QWidget
{
public:
    NumberBadge(int n, QWidget *parent) : QWidget(parent), m_n(n)
    {
        setFixedSize(26, 26);
        vesk::ui::repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(vesk::ui::Theme::accent());
        p.drawEllipse(QRectF(rect()));
        p.setPen(vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor));
        p.setFont(vesk::ui::systemFont(13, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n;
};

// A rounded card behind other widgets, in a theme colour with a given opacity. The colour is kept
// as a token and looked up when painting, so it follows the theme.
class RoundedPanel : public QWidget
{
public:
    RoundedPanel(vesk::ui::ColorToken fill, qreal opacity, QWidget *parent) : QWidget(parent), m_fill(fill), m_opacity(opacity)
    {
        vesk::ui::repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        vesk::ui::paintCard(p, QRectF(rect()), {.radius = 16, .fill = m_fill, .fillOpacity = m_opacity});
    }

private:
    vesk::ui::ColorToken m_fill;
    qreal m_opacity;
};

// The address on one line in monospace: shrunk to 60 % of its size at the most, then cut;
// selectable.
class AddressLabel : public QLabel
{
public:
    AddressLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // m_base keeps the unshrunk font. Each resize starts from it again, so the scale never
        // builds on an earlier one.
        m_base = vesk::ui::systemFont(14);
        m_base.setFamily(QStringLiteral("monospace"));
        m_base.setStyleHint(QFont::Monospace);
        setFont(m_base);
        setText(text);
        // Ignoring the text's own width lets a long address be narrowed by the layout instead of
        // widening the page. The height comes from the full-size font, so the row keeps its height
        // when the text shrinks.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(m_base).height() + 2);
        // The whole address stays readable to assistive tools even when the text on screen is cut.
        setAccessibleName(text);
        vesk::ui::followTheme(this, [this] {
            QPalette pal = palette();
            pal.setColor(QPalette::WindowText, vesk::ui::Theme::textPrimary());
            setPalette(pal);
        });
    }
    qreal scale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // At least 1, so that a very narrow label still gives a positive width to work with.
        const int room = std::max(1, width() - 2);
        const qreal natural = QFontMetricsF(m_base).horizontalAdvance(m_full);
        // With room for 300, an address 400 wide is scaled to 0.75 and fits; one 600 wide would
        // need 0.5, stays at 0.6 and is cut below. An empty address has width 0 and takes the
        // first branch, so there is no division by zero.
        m_scale = natural <= room ? 1.0 : std::max(0.6, room / natural);
        QFont f = m_base;
        f.setPixelSize(std::max(1, int(m_base.pixelSize() * m_scale)));
        setFont(f);
        // Cut from the full address, not from the text shown, so a label that grows again gets its
        // missing end back.
        const QString shown = QFontMetrics(f).elidedText(m_full, Qt::ElideRight, room);
        if (text() != shown)
            setText(shown);
    }

private:
    QString m_full;
    QFont m_base;
    qreal m_scale = 1.0;
};

// A titled page of the sheet under its header.
QWidget *detailPage(const Tutorial &t, const TutorialServices &services)
{
    // Called for each push, so opening a tutorial again builds a new page with a fresh copy
    // button.
    return vesk::ui::withSheetHeader(new TutorialDetailView(t, services), localized(t.key(QStringLiteral("title"))));
}

} // namespace

// ---- sheet and list ----

TutorialsSheet::TutorialsSheet(TutorialServices services, const QList<Tutorial> &tutorials, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("tutorialsSheet"));
    // Made without a parent: the list is handed to the navigation stack below as its first page,
    // and the content to the scroll page.
    auto *list = new QWidget;
    auto *outer = new QVBoxLayout(list);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    outer->addWidget(scrollPage(content));

    QLabel *title = vesk::ui::label(localized(QStringLiteral("tutorials.title")), 22, QFont::Bold, vesk::ui::ColorToken::TextPrimary, content);
    title->setObjectName(QStringLiteral("tutorialsTitle"));
    column->addWidget(title);
    column->addWidget(vesk::ui::label(localized(QStringLiteral("tutorials.subtitle")), 15, QFont::Normal,
                                vesk::ui::ColorToken::TextSecondary, content));
    column->addSpacing(4);
    for (const Tutorial &t : tutorials) {
        auto *row = new TutorialRow(t, content);
        // The tutorial is captured by value, because the loop's reference is gone by the time of a
        // click.
        connect(row, &QAbstractButton::clicked, this, [this, t] { open(t); });
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new vesk::ui::NavStack(list, this);
    // Ties values of type Tutorial to the page built for them. It has to be in place before the
    // first open(), which pushes nothing but the value.
    vesk::ui::sheetDestination<Tutorial>(m_stack, [this](const Tutorial &t) { return detailPage(t, m_services); });
    layout->addWidget(m_stack);
}

// Only wraps the tutorial in a QVariant, which the metatype declared in the header makes possible.
// A click on a row and a call from outside take this same path.
void TutorialsSheet::open(const Tutorial &tutorial)
{
    m_stack->pushValue(QVariant::fromValue(tutorial));
}

// ---- copy button ----

TutorialCopyButton::TutorialCopyButton(QString copyText, QWidget *parent)
    : QWidget(parent)
    , m_copyText(std::move(copyText))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new CopyLabelButton(this);
    button->setObjectName(QStringLiteral("copyButton"));
    // Set before setCopied(), which writes the label and symbol through it.
    m_button = button;
    layout->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &TutorialCopyButton::copy);
    setCopied(false);
}

QString TutorialCopyButton::labelText() const
{
    return m_button->text();
}

void TutorialCopyButton::copy()
{
    // Plain text only, in place of whatever the clipboard held.
    auto *mime = new QMimeData;
    mime->setText(m_copyText);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    setCopied(true);
    // Each press resets on its own 1.5 s later; a later press does not postpone it.
    [](QPointer<TutorialCopyButton> self) -> QCoro::Task<> {
        // The guarded pointer is a parameter and not a capture: parameters are kept in the
        // coroutine's frame, while the lambda object is gone once this first wait begins. The
        // pointer turns null if the button is destroyed meanwhile, and the reset is then dropped.
        co_await Clock::instance().sleep(std::chrono::milliseconds(kCopiedMs));
        if (self)
            self->setCopied(false);
    }(QPointer<TutorialCopyButton>(this));
}

// Sets the flag, label, accessible name and symbol together, so they always describe the same
// state.
void TutorialCopyButton::setCopied(bool copied)
{
    m_copied = copied;
    // The cast holds because the constructor assigns a CopyLabelButton and nothing else sets this
    // member.
    auto *button = static_cast<CopyLabelButton *>(m_button);
    button->setText(localized(copied ? QStringLiteral("tutorials.copied") : QStringLiteral("tutorials.copyLink")));
    // Read back from the button, so it has to follow setText().
    button->setAccessibleName(button->text());
    button->setIcon(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

// ---- detail page ----

TutorialDetailView::TutorialDetailView(const Tutorial &tutorial, TutorialServices services, QWidget *parent)
    : QWidget(parent)
    , m_tutorial(tutorial)
{
    setObjectName(QStringLiteral("tutorialDetail"));
    QVBoxLayout *column = scrollColumn(this, 18);
    // The layout belongs to the scrolled content, not to this widget. The content is kept in
    // m_column, where sections() later finds the page's parts.
    QWidget *content = column->parentWidget();
    m_column = content;

    QLabel *title = vesk::ui::label(localized(tutorial.key(QStringLiteral("title"))), 26, QFont::Black, vesk::ui::ColorToken::TextPrimary, content);
    title->setObjectName(QStringLiteral("heading"));
    column->addWidget(title);
    QLabel *intro = vesk::ui::label(localized(tutorial.key(QStringLiteral("intro"))), 15, QFont::Normal, vesk::ui::ColorToken::TextSecondary, content);
    intro->setObjectName(QStringLiteral("intro"));
    column->addWidget(intro);

    // The demonstration, the video button and the copy box appear only for tutorials that have
    // them. Their members stay null otherwise, so callers of the accessors have to check.
    if (tutorial.demo) {
        m_demo = TutorialDemoView::create(*tutorial.demo, services.demoFolder, services.openUrl, services.modules,
                                          content);
        // create() may give no view, and the page then goes on without a demonstration.
        if (m_demo)
            column->addWidget(m_demo);
    }

    if (tutorial.videoUrl) {
        auto *video = new vesk::ui::PrimaryButton(localized(QStringLiteral("tutorials.watchVideo")), content);
        video->setObjectName(QStringLiteral("watchVideo"));
        const QUrl url = *tutorial.videoUrl;
        // The opener and the address are copied into the handler, since the constructor's
        // parameters do not last until a click. With an empty opener the click does nothing.
        connect(video, &QAbstractButton::clicked, this, [opener = services.openUrl, url] {
            if (opener)
                opener(url);
        });
        m_video = video;
        column->addWidget(video);
    }

    if (tutorial.copyText) {
        auto *box = new QWidget(content);
        box->setObjectName(QStringLiteral("copyBox"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(8);
        boxColumn->addWidget(heading(upper(QStringLiteral("tutorials.connectorLink")), box));
        auto *bar = new RoundedPanel(vesk::ui::ColorToken::Surface, 1.0, box);
        bar->setMinimumHeight(50);
        auto *barRow = new QHBoxLayout(bar);
        barRow->setContentsMargins(14, 8, 14, 8);
        barRow->setSpacing(10);
        // The label may shrink or cut the address to fit. The button gets its own copy of the
        // whole text, so what is copied does not depend on what is shown.
        m_copyText = new AddressLabel(*tutorial.copyText, bar);
        m_copyText->setObjectName(QStringLiteral("copyText"));
        // The label takes all the width the button leaves, and its size is worked out again
        // whenever that changes.
        barRow->addWidget(m_copyText, 1);
        m_copy = new TutorialCopyButton(*tutorial.copyText, bar);
        barRow->addWidget(m_copy);
        boxColumn->addWidget(bar);
        column->addWidget(box);
    }

    QLabel *steps = heading(upper(QStringLiteral("tutorials.steps")), content);
    steps->setObjectName(QStringLiteral("stepsHeading"));
    column->addWidget(steps);
    auto *stepList = new QWidget(content);
    stepList->setObjectName(QStringLiteral("steps"));
    auto *stepColumn = new QVBoxLayout(stepList);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(14);
    const QStringList keys = tutorial.stepKeys();
    for (int i = 0; i < keys.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The keys count from 0 and the badges from 1. Aligned to the top, a badge stays beside
        // the first line when its step wraps over several.
        row->addWidget(new NumberBadge(i + 1, stepList), 0, Qt::AlignTop);
        QLabel *text = vesk::ui::label(localized(keys.at(i)), 15, QFont::Normal, vesk::ui::ColorToken::TextPrimary, stepList);
        row->addWidget(text, 1);
        m_steps.append(text);
        stepColumn->addLayout(row);
    }
    column->addWidget(stepList);

    // The warning colour at a tenth of its strength, as a tint behind text in full colour.
    auto *tip = new RoundedPanel(vesk::ui::ColorToken::Warning, 0.1, content);
    tip->setObjectName(QStringLiteral("tip"));
    auto *tipColumn = new QVBoxLayout(tip);
    tipColumn->setContentsMargins(14, 14, 14, 14);
    tipColumn->setSpacing(6);
    auto *tipTitle = new QHBoxLayout;
    tipTitle->setSpacing(6);
    tipTitle->addWidget(new IconTile(QStringLiteral("lightbulb.fill"), vesk::ui::ColorToken::Warning, 14, 13, 0,
                                     IconTile::Backdrop::None, vesk::ui::ColorToken::Fill, tip));
    tipTitle->addWidget(vesk::ui::label(localized(QStringLiteral("tutorials.tip")), 13, QFont::Bold, vesk::ui::ColorToken::Warning, tip), 1);
    tipColumn->addLayout(tipTitle);
    tipColumn->addWidget(vesk::ui::label(localized(tutorial.key(QStringLiteral("tip"))), 14, QFont::Normal,
                                   vesk::ui::ColorToken::TextPrimary, tip));
    column->addWidget(tip);
    // Takes the height left over on a short page, so the sections keep together at the top.
    column->addStretch(1);
}

// In the order of the step keys, as translated when the page was built.
QStringList TutorialDetailView::stepTexts() const
{
    QStringList texts;
    for (QLabel *l : m_steps)
        texts << l->text();
    return texts;
}

// Walks the layout itself, so optional sections that were not added are missing from the result.
// The stretch at the end has no widget and is skipped; a widget without an object name would add
// an empty string.
QStringList TutorialDetailView::sections() const
{
    QStringList names;
    const auto *layout = m_column->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *w = layout->itemAt(i)->widget())
            names << w->objectName();
    return names;
}

} // namespace vesk::profile::ui
