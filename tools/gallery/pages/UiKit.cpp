// Gallery pages of the shared interface kit.
#include "../Gallery.h"

#include "ui/BarButton.h"
#include "ui/Buttons.h"
#include "ui/CardSection.h"
#include "ui/CopyButton.h"
#include "ui/FilterChip.h"
#include "ui/Pill.h"
#include "ui/PullToRefresh.h"
#include "ui/Row.h"
#include "ui/ScreenBar.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"
#include "ui/WordProgressRing.h"
#include "words/ui/WordTypeColors.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace vesk::ui;

namespace vesk::gallery {
namespace {

// Returns the widget it was given, so a width can be set inside a row({...}) list. Ownership does
// not change.
QWidget *fixedWidth(QWidget *w, int width)
{
    w->setFixedWidth(width);
    return w;
}

// Puts a widget into its hovered state without moving the real pointer. The same point serves as
// local, window and global position. The event can live on the stack because sendEvent delivers it
// before returning and does not take ownership, unlike postEvent.
void hover(QWidget *w)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &enter);
}

// The eleven colour tokens as swatches.
class Swatch : public QWidget
{
public:
    // The fixed 120 by 78 is what the coordinates in paintEvent are laid out for, so the two must
    // change together: the chip ends at 44.5, the name takes 48 to 64 and the colour code 63 to
    // 78.
    Swatch(ColorToken token, QString name) : m_token(token), m_name(std::move(name)) { setFixedSize(120, 78); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath chip;
        // The half-pixel offset centres the one-pixel outline on pixel centres. The path runs from
        // 0.5 to 119.5 across, so the stroke covers 0 to 120 exactly and is neither blurred nor
        // cut off at the widget's edge.
        chip.addRoundedRect(QRectF(0.5, 0.5, 119, 44), 10, 10);
        // The colour is looked up at each paint, not stored in the constructor, so a repaint picks
        // up the value the theme has then. Filling comes before the outline, which would otherwise
        // be half covered.
        p.fillPath(chip, Theme::color(m_token));
        p.setPen(QPen(Theme::border(), 1));
        p.drawPath(chip);
        p.setPen(Theme::textPrimary());
        p.setFont(systemFont(12, QFont::DemiBold));
        p.drawText(QRectF(0, 48, 120, 16), Qt::AlignLeft, m_name);
        p.setPen(Theme::textSecondary());
        p.setFont(systemFont(11));
        // QColor::name() gives the #RRGGBB form, so a token's transparency, if it has some, does
        // not show in this text.
        p.drawText(QRectF(0, 63, 120, 15), Qt::AlignLeft, Theme::color(m_token).name().toUpper());
    }

private:
    ColorToken m_token;
    QString m_name;
};

// The tokens are split six and five to fit the page: six swatches take 6 × 120 = 720 of the 860
// pixels, which leaves 140 for gaps and margins. A new token needs a swatch added here by hand, as
// the list is not derived from the enum.
QWidget *themePage()
{
    auto *canvas = new Canvas();
    canvas->section(QStringLiteral("Theme tokens"),
                    row({new Swatch(ColorToken::Accent, QStringLiteral("accent")),
                         new Swatch(ColorToken::AccentSoft, QStringLiteral("accentSoft")),
                         new Swatch(ColorToken::Background, QStringLiteral("background")),
                         new Swatch(ColorToken::Surface, QStringLiteral("surface")),
                         new Swatch(ColorToken::Fill, QStringLiteral("fill")),
                         new Swatch(ColorToken::Border, QStringLiteral("border"))}));
    // The empty title makes this row read as a continuation of the section above.
    canvas->section(QString(), row({new Swatch(ColorToken::TextPrimary, QStringLiteral("textPrimary")),
                                    new Swatch(ColorToken::TextSecondary, QStringLiteral("textSecondary")),
                                    new Swatch(ColorToken::Success, QStringLiteral("success")),
                                    new Swatch(ColorToken::Warning, QStringLiteral("warning")),
                                    new Swatch(ColorToken::Danger, QStringLiteral("danger"))}));
    return canvas;
}

// Shows the button states side by side. Each state is set through the button's own setters, so
// this page needs no callback after it is built. Three buttons of 220 take 660 of the page's 760
// pixels, so a fourth would not fit in a row.
QWidget *buttonsPage()
{
    auto *canvas = new Canvas();
    auto *primary = new PrimaryButton(QStringLiteral("Continue"));
    auto *disabled = new PrimaryButton(QStringLiteral("Continue"));
    disabled->setEnabled(false);
    auto *busy = new PrimaryButton(QStringLiteral("Signing in"));
    busy->setBusy(true);
    auto *success = new PrimaryButton(QStringLiteral("Finish training"), nullptr, ColorToken::Success);
    auto *pressed = new PrimaryButton(QStringLiteral("Pressed"));
    // Holds the pressed look with no mouse press behind it, so no release follows to end it.
    pressed->setDown(true);
    canvas->section(QStringLiteral("Primary · enabled, disabled, busy"),
                    row({fixedWidth(primary, 220), fixedWidth(disabled, 220), fixedWidth(busy, 220)}));
    canvas->section(QStringLiteral("Primary · success tint, pressed"), row({fixedWidth(success, 220), fixedWidth(pressed, 220)}));
    auto *secondary = new SecondaryButton(QStringLiteral("Not now"));
    auto *secondaryOff = new SecondaryButton(QStringLiteral("Disabled"));
    secondaryOff->setEnabled(false);
    canvas->section(QStringLiteral("Secondary · enabled, disabled"), row({fixedWidth(secondary, 220), fixedWidth(secondaryOff, 220)}));
    auto *spinner = new Spinner(nullptr, 28);
    canvas->section(QStringLiteral("Spinner"), row({spinner}));
    return canvas;
}

QWidget *fieldsPage()
{
    auto *canvas = new Canvas();
    // No text is set on this field, so its placeholder stays visible, while the other two fields
    // are filled to show how entered text looks.
    auto *email = new VQField(QStringLiteral("E-mail"), QStringLiteral("you@example.com"), false,
                              PlatformKeyboardType::EmailAddress, TextContentType::EmailAddress);
    // The `true` in third place marks the password field; the e-mail field passes false there and
    // the name field leaves it at its default.
    auto *password = new VQField(QStringLiteral("Password"), QStringLiteral("At least 8 characters"), true,
                                 PlatformKeyboardType::Default, TextContentType::Password);
    password->setText(QStringLiteral("secret123"));
    auto *name = new VQField(QStringLiteral("Name"), QStringLiteral("Your name"));
    name->setText(QStringLiteral("Alex"));
    canvas->section(QStringLiteral("VQField · e-mail (empty), password, text"),
                    row({fixedWidth(email, 300), fixedWidth(password, 300), fixedWidth(name, 300)}, 20));
    auto *search = new PageSearchField(QStringLiteral("Search your words"));
    search->setObjectName(QStringLiteral("searchEmpty"));
    canvas->section(QStringLiteral("PageSearchField · empty"), search);
    auto *typed = new PageSearchField(QStringLiteral("Search your words"));
    // The kit-fields callback finds the field by this name to give it focus. Change both strings
    // together: findChild returns null when nothing matches, and the callback uses the result
    // directly.
    typed->setObjectName(QStringLiteral("searchFocused"));
    typed->setText(QStringLiteral("break down"));
    canvas->section(QStringLiteral("PageSearchField · focused, with text"), typed);
    return canvas;
}

QWidget *smallViewsPage()
{
    auto *canvas = new Canvas();
    // The values probe the edges: −5 and 150 lie outside 0 to 100, while 33/34 and 66/67 stand on
    // either side of one third and two thirds, where a change of look would show between
    // neighbours. The last ring gets an ordinary 40 plus the postponed flag, so that only the flag
    // sets it apart.
    canvas->section(QStringLiteral("WordProgressRing · −5, 20, 33, 34, 66, 67, 150, postponed"),
                    row({new WordProgressRing(-5), new WordProgressRing(20), new WordProgressRing(33),
                         new WordProgressRing(34), new WordProgressRing(66), new WordProgressRing(67),
                         new WordProgressRing(150), new WordProgressRing(40, true)}, 16));
    // The colours come from typeColor, so a change made there shows up here without touching this
    // page. The labels are plain literals and are not tied to the enum values beside them.
    canvas->section(QStringLiteral("Pill · word types"),
                    row({new Pill(QStringLiteral("Phrasal verb"), vesk::words::ui::typeColor(words::WordType::PhrasalVerb)),
                         new Pill(QStringLiteral("Idiom"), vesk::words::ui::typeColor(words::WordType::Idiom)),
                         new Pill(QStringLiteral("Figurative"), vesk::words::ui::typeColor(words::WordType::Figurative)),
                         new Pill(QStringLiteral("Collocation"), vesk::words::ui::typeColor(words::WordType::Collocation)),
                         new Pill(QStringLiteral("False friend"), vesk::words::ui::typeColor(words::WordType::FalseFriend)),
                         new Pill(QStringLiteral("Academic"), vesk::words::ui::typeColor(words::WordType::Academic)),
                         new Pill(QStringLiteral("Linking word"), vesk::words::ui::typeColor(words::WordType::LinkingWord))}, 8));
    canvas->section(QStringLiteral("FilterChip · selected, not selected"),
                    row({new FilterChip(QStringLiteral("All words"), true), new FilterChip(QStringLiteral("Learning")),
                         new FilterChip(QStringLiteral("Learned")), new FilterChip(QStringLiteral("Postponed"))}, 8));
    auto *copied = new CopyButton(QStringLiteral("copied text"));
    // This button starts out the same as the idle one. The kit-small-views callback finds it by
    // name and clicks it, which is what brings up the copied state.
    copied->setObjectName(QStringLiteral("copied"));
    canvas->section(QStringLiteral("CopyButton · idle, copied"), row({new CopyButton(QStringLiteral("text")), copied}));
    return canvas;
}

QWidget *componentsPage()
{
    auto *canvas = new Canvas();
    // The buttons are gathered into one row because ScreenBar takes a single trailing widget. Only
    // the filter button passes `true`, which is the active state named in the section title.
    auto *trailing = row({new BarButton(QStringLiteral("line.3.horizontal.decrease"), QStringLiteral("Filter"), true),
                          new BarButton(QStringLiteral("arrow.up.arrow.down"), QStringLiteral("Sort")),
                          new BarButton(QStringLiteral("plus"), QStringLiteral("Add word"))}, 8);
    auto *bar = new ScreenBar(QStringLiteral("My Words"), QStringLiteral("128 words · 34 learning"), trailing);
    canvas->section(QStringLiteral("ScreenBar with BarButtons (filter active)"), bar);

    // The empty handler gives the "Clear" action something to call, so the header is complete
    // although nothing happens on a click.
    auto *section = new CardSection(QStringLiteral("Recent searches"), QStringLiteral("Clear"), [] {});
    auto *first = Row::withText(QStringLiteral("break down"), QStringLiteral("phrasal verb"));
    auto *second = Row::withText(QStringLiteral("serendipity"), QStringLiteral("noun"));
    // This name and "pressedRow" below are looked up by the kit-components callback, which hovers
    // one row and presses the other. The first row stays unnamed and plain for comparison.
    second->setObjectName(QStringLiteral("hoveredRow"));
    auto *third = Row::withText(QStringLiteral("once in a blue moon"), QStringLiteral("idiom"));
    third->setObjectName(QStringLiteral("pressedRow"));
    section->addRow(first);
    // Dividers are added by the caller, between rows only: three rows take two dividers, and none
    // follows the last.
    section->addDivider();
    section->addRow(second);
    section->addDivider();
    section->addRow(third);
    canvas->section(QStringLiteral("CardSection · rows: plain, hovered, pressed"), fixedWidth(section, 520));
    auto *bare = new CardSection();
    bare->addRow(Row::withText(QStringLiteral("A card without a header"), {}, false));
    canvas->section(QStringLiteral("CardSection · no header"), fixedWidth(bare, 520));
    return canvas;
}

// Stacks a normal toast over an error toast. Each pane has its own ToastCenter, so the two
// messages are on view at the same time and neither has to wait for or replace the other.
QWidget *toastsPage()
{
    auto *host = new QWidget();
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (bool error : {false, true}) {
        auto *pane = new Canvas();
        // The panes hold no content that would give them height, so it is set here. Two of 110
        // make 220, which fits the page height of 240.
        pane->setMinimumHeight(110);
        auto *center = new ToastCenter(pane);
        // The overlay is created before show() is called, so it is already attached to the center
        // when the message comes in. The pointer is not kept because nothing here needs it again.
        new ToastOverlay(center, pane);
        center->show(error ? QStringLiteral("Couldn't save that word. Please try again.")
                           : QStringLiteral("Word added to your list"),
                     error);
        column->addWidget(pane);
    }
    return host;
}

// Builds a window with a screen behind and a sheet on top. The sheet's content is a NavStack, so
// the flag only decides whether a second page lies on the form; the rest is the same in both
// variants.
QWidget *sheetPage(bool withHeaderPage)
{
    auto *window = new QWidget();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new Canvas();
    screen->section(QStringLiteral("The screen behind"), new ScreenBar(QStringLiteral("Search")));
    layout->addWidget(new ScreenFrame(screen, 820));

    auto *root = new Canvas();
    root->section(QStringLiteral("Sheet content"), new VQField(QStringLiteral("Word"), QStringLiteral("Type a word")));
    auto *add = new PrimaryButton(QStringLiteral("Add word"));
    root->section(QStringLiteral("Actions"), add);
    auto *nav = new NavStack(root);
    if (withHeaderPage) {
        auto *settings = new CardSection(QStringLiteral("Interface"));
        settings->addRow(Row::withText(QStringLiteral("Language"), QStringLiteral("English")));
        settings->addDivider();
        settings->addRow(Row::withText(QStringLiteral("Sounds"), QStringLiteral("On")));
        auto *page = new Canvas();
        page->section(QStringLiteral("Settings"), settings);
        // The header is wrapped around the page before the push, so it belongs to that page and
        // not to the stack; the root form gets none.
        nav->push(withSheetHeader(page, QStringLiteral("Preferences")));
    }
    // Presented last, when the stack already holds the pushed page, so the sheet comes up with its
    // final content.
    Sheet::present(window, nav);
    return window;
}

QWidget *windowBackPage()
{
    // The root is left empty: it is there so that the pushed page has something beneath it to go
    // back to. The page itself is wrapped by withWindowBack before it is pushed.
    auto *root = new Canvas();
    auto *nav = new NavStack(root);
    auto *page = new Canvas();
    page->section(QStringLiteral("A page pushed from a tab"), new ScreenBar(QStringLiteral("serendipity"), QStringLiteral("noun")));
    nav->push(withWindowBack(page));
    return nav;
}

QWidget *pullToRefreshPage()
{
    auto *area = new QScrollArea();
    area->setObjectName(QStringLiteral("pullArea"));
    auto *list = new Canvas();
    auto *section = new CardSection(QStringLiteral("Words"));
    // The divider goes in front of every row but the first, so the six words get five dividers and
    // none hangs at either end.
    bool first = true;
    for (const char *word : {"break down", "serendipity", "once in a blue moon", "look up", "ubiquitous", "by the way"}) {
        if (!first)
            section->addDivider();
        first = false;
        section->addRow(Row::withText(QString::fromUtf8(word), QStringLiteral("learning")));
    }
    list->section(QStringLiteral("Pulled 45 of 60 px"), section);
    // The scroll area takes ownership of the list here. The section is added to the list
    // beforehand, so the content is complete when it is handed over.
    area->setWidget(list);
    // Lets the list follow the width of the viewport; without it the list would keep its own size.
    area->setWidgetResizable(true);
    // The trigger distance is 60 and the callback is empty. The page's callback pulls by 45, which
    // is 15 short of it, so the indicator is caught partway and no refresh is due.
    new PullToRefresh(area, 60, [] {});
    return area;
}

// The last argument, where present, is a callback that takes the built page and brings on a state
// the builder does not set itself: focus, a click, a hover or a pull. Pages without one are
// complete when their builder returns.
void registerUiKitPages(Registry &registry)
{
    registry.add({QStringLiteral("kit-theme"), {860, 260}, themePage});
    registry.add({QStringLiteral("kit-buttons"), {760, 380}, buttonsPage});
    registry.add({QStringLiteral("kit-fields"), {1000, 420}, fieldsPage, [](QWidget *w) {
                      w->findChild<PageSearchField *>(QStringLiteral("searchFocused"))->lineEdit()->setFocus();
                  }});
    registry.add({QStringLiteral("kit-small-views"), {760, 420}, smallViewsPage, [](QWidget *w) {
                      w->findChild<CopyButton *>(QStringLiteral("copied"))->click();
                  }});
    registry.add({QStringLiteral("kit-components"), {760, 560}, componentsPage, [](QWidget *w) {
                      // The types and names given to findChild have to match those set in
                      // componentsPage; the search goes through nested children too, so the rows
                      // may sit at any depth.
                      hover(w->findChild<Row *>(QStringLiteral("hoveredRow")));
                      w->findChild<Row *>(QStringLiteral("pressedRow"))->setDown(true);
                  }});
    registry.add({QStringLiteral("kit-toasts"), {760, 240}, toastsPage});
    // Wrapped in a lambda because sheetPage takes an argument, while the other builders take none
    // and are passed by name.
    registry.add({QStringLiteral("kit-sheet"), {1100, 760}, [] { return sheetPage(false); }});
    registry.add({QStringLiteral("kit-sheet-pushed-page"), {1100, 760}, [] { return sheetPage(true); }});
    registry.add({QStringLiteral("kit-window-back"), {760, 260}, windowBackPage});
    registry.add({QStringLiteral("kit-pull-to-refresh"), {520, 420}, pullToRefreshPage, [](QWidget *w) {
                      // The cast holds because pullToRefreshPage returns the scroll area itself.
                      // If that page ever gets a wrapper, the area has to be looked up by its
                      // object name instead.
                      auto *area = static_cast<QScrollArea *>(w);
                      // Imitates a touchpad: the movement is in the pixel delta, 45 down, and the
                      // angle delta is zero. The phase is ScrollUpdate with no ScrollEnd after it,
                      // so the gesture stays unfinished and the pull is held.
                      QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(0, 45), QPoint(0, 0), Qt::NoButton,
                                        Qt::NoModifier, Qt::ScrollUpdate, false);
                      // Sent to the viewport, where a scroll area receives its wheel input, and
                      // not to the area itself. Delivery is immediate, so the stack event is still
                      // alive while it is handled.
                      QCoreApplication::sendEvent(area->viewport(), &wheel);
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerUiKitPages)

} // namespace vesk::gallery
