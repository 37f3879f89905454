/*
 * Builds a palette and a style sheet from the current theme tokens and sets both on the
 * application. Each holds plain colour values copied at that moment, so installAppStyle() builds
 * them once at the start and again on every appearance change. Hiding idle scroll bars is separate
 * and is wired up for one bar at a time.
 */
#include "ui/AppStyle.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QScrollBar>
#include <QPalette>
#include <QStyleFactory>

namespace vesk::ui {
namespace {

// Gives "#rrggbb", which drops any alpha; colours that must be translucent go through rgba()
// instead.
QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString rgba(QColor c, qreal alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(int(alpha * 255));
}

QPalette tokenPalette()
{
    QPalette pal;
    const QColor bg = Theme::background(), surface = Theme::surface(), text = Theme::textPrimary();
    // setColor() with a group touches that group alone, so each role is set for all three; a role
    // left out would keep its default colour. Disabled differs from the others only in its four
    // text roles, which fall back to the secondary text colour.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, bg);
        pal.setColor(group, QPalette::Base, surface);
        pal.setColor(group, QPalette::AlternateBase, Theme::fill());
        pal.setColor(group, QPalette::Button, Theme::fill());
        pal.setColor(group, QPalette::WindowText, group == QPalette::Disabled ? Theme::textSecondary() : text);
        pal.setColor(group, QPalette::Text, group == QPalette::Disabled ? Theme::textSecondary() : text);
        pal.setColor(group, QPalette::ButtonText, group == QPalette::Disabled ? Theme::textSecondary() : text);
        pal.setColor(group, QPalette::BrightText, text);
        pal.setColor(group, QPalette::PlaceholderText, Theme::textSecondary());
        pal.setColor(group, QPalette::Highlight, Theme::accent());
        pal.setColor(group, QPalette::HighlightedText, group == QPalette::Disabled ? Theme::textSecondary() : Theme::color(ColorToken::TextOnColor));
        pal.setColor(group, QPalette::LinkVisited, Theme::accent());
        pal.setColor(group, QPalette::Link, Theme::accent());
        pal.setColor(group, QPalette::ToolTipBase, surface);
        pal.setColor(group, QPalette::ToolTipText, text);
        // Styles draw frames and bevels from these last five roles. Taking them from tokens keeps
        // such edges in the theme's colours.
        pal.setColor(group, QPalette::Mid, Theme::border());
        pal.setColor(group, QPalette::Midlight, Theme::fill());
        pal.setColor(group, QPalette::Light, bg);
        pal.setColor(group, QPalette::Dark, Theme::border());
        pal.setColor(group, QPalette::Shadow, Theme::border());
    }
    return pal;
}

} // namespace

QString appStyleSheet()
{
    const QString text = hex(Theme::textPrimary());
    const QString secondary = hex(Theme::textSecondary());
    const QString surface = hex(Theme::surface());
    const QString border = hex(Theme::border());
    const QString accent = hex(Theme::accent());
    const QString background = hex(Theme::background());
    // The scroll bar handle is the secondary text colour let through at 45 %, and at 70 % under
    // the pointer, so it follows the theme without a token of its own.
    const QString handle = rgba(Theme::textSecondary(), 0.45);
    const QString handleHover = rgba(Theme::textSecondary(), 0.7);
    const QString checkedIcon = rgba(Theme::accent(), 0.18);
    const QString onAccent = hex(Theme::color(ColorToken::TextOnColor));
    // The first arg() call fills %1 to %9 in one pass, in the order of its arguments, and leaves
    // %10 for the second call. A new colour therefore needs the next number and a matching place
    // at the end. In the selectors, "--" stands for the "::" of a C++ class name, so
    // vesk--ui--Sheet matches vesk::ui::Sheet. The rule with two nested QWidgets reaches a scroll
    // area's content through its viewport, which lets the background behind show.
    return QStringLiteral(R"(
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox {
    background: transparent; border: none; lineedit-password-character: 8226;
    selection-background-color: %5; selection-color: %10;
}
QScrollArea, QAbstractScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %7; border-radius: 3px; min-height: 32px; margin: 0 1px; }
QScrollBar::handle:horizontal { background: %7; border-radius: 3px; min-width: 32px; margin: 1px 0; }
QScrollBar::handle:hover { background: %8; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
vesk--ui--Sheet QScrollBar:vertical { margin: 16px 2px 16px 2px; }
QToolTip { background: %3; color: %1; border: 1px solid %4; border-radius: 6px; padding: 5px 8px; }
QMenu { background: %6; color: %1; border: 1px solid %4; border-radius: 10px; padding: 6px; }
QMenu::item { padding: 6px 18px; border-radius: 6px; }
QMenu::item:selected { background: %5; color: %10; }
QMenu::item:disabled { color: %2; }
QMenu::icon:checked { background: %9; border: 1px solid %5; border-radius: 5px; }
QMenu::separator { height: 1px; background: %4; margin: 5px 8px; }
QHeaderView { background: %3; border: none; }
QHeaderView::section { background: %3; color: %1; border: none; border-bottom: 1px solid %4; border-right: 1px solid %4; padding: 4px 8px; }
QHeaderView::section:disabled { color: %2; }
QCheckBox { spacing: 8px; }
QComboBox { background: %3; border-radius: 10px; padding: 6px 12px; }
QComboBox QAbstractItemView { background: %6; border: 1px solid %4; selection-background-color: %5; }
vesk--ui--Picker QAbstractItemView { background: transparent; border: none; }
)")
        .arg(text, secondary, surface, border, accent, background, handle, handleHover, checkedIcon)
        .arg(onAccent);
}

void hideIdleScrollBar(QScrollBar *bar)
{
    // Equal ends mean there is nothing to scroll: a range of 0 to 0 hides the bar, 0 to 120 shows
    // it.
    const auto follow = [bar](int min, int max) { bar->setVisible(max > min); };
    // The bar is also the context object, so the connection ends with it and the captured pointer
    // is not used afterwards.
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, follow);
    // The signal reports only later changes, so the present range is applied once by hand.
    follow(bar->minimum(), bar->maximum());
}

void installAppStyle(QApplication &app)
{
    // create() returns null for a style it does not know; the application then keeps the style it
    // has. Otherwise setStyle() takes ownership.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    const auto apply = [&app] {
        app.setPalette(tokenPalette());
        app.setStyleSheet(appStyleSheet());
    };
    apply();
    // With the application as context, the connection ends before the captured reference can
    // dangle. Each call of this function adds another connection, so one call per application is
    // enough.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, &app, apply);
}

} // namespace vesk::ui
