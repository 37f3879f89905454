#pragma once

#include "ui/HoverButton.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QWidget>


// The two capsule buttons of forms, sheets, results and dialogs. Both are as wide as their
// space and at least 50 px high, with the label in 16 px semibold. A layout never makes one
// narrower than its whole label: a long label (a Russian one) is never cut.
namespace vesk::ui {

struct ButtonStyle
{
    static constexpr int minHeight = 50;
    static constexpr int textInset = 16; // kept free on each side of the label
    static constexpr int idealInset = 24;
    static constexpr qreal fontSize = 16;
    static constexpr qreal primaryDisabledOpacity = 0.4;
    static constexpr qreal primaryPressedOpacity = 0.85;
    static constexpr qreal primaryPressedScale = 0.98;
    static constexpr qreal secondaryPressedOpacity = 0.8;
};

class CapsuleButton : public HoverButton
{
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit CapsuleButton(const QString &text, QWidget *parent);
};

// Filled with a tint (Theme.accent unless given), white label. Disabled: the tint at 40 % in the
// light appearance; Theme.fill with a Theme.textSecondary label in the dark one.
// Pressed: 85 % opacity and 98 % scale. While busy it shows a white spinner instead of the title
// and does not react.
class PrimaryButton : public CapsuleButton
{
    Q_OBJECT
public:
    explicit PrimaryButton(const QString &text = {}, QWidget *parent = nullptr, ThemeColor tint = ColorToken::Accent);
    void setTint(ThemeColor tint);
    ThemeColor tint() const { return m_tint; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    // The fill's opacity and the whole button's opacity and scale for a state.
    static qreal fillOpacity(bool enabled) { return enabled ? 1.0 : ButtonStyle::primaryDisabledOpacity; }
    static qreal opacity(bool pressed) { return pressed ? ButtonStyle::primaryPressedOpacity : 1.0; }
    static qreal scale(bool pressed) { return pressed ? ButtonStyle::primaryPressedScale : 1.0; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    ThemeColor m_tint;
    bool m_busy = false;
};

// Filled with Theme.fill, label in Theme.textPrimary; looks the same when disabled; 80 % while
// pressed, no scaling.
class SecondaryButton : public CapsuleButton
{
    Q_OBJECT
public:
    explicit SecondaryButton(const QString &text = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A borderless text button in the accent colour ("Forgot password?", "Clear", "Reset").
// Prominent: white on an accent capsule (a sheet toolbar's "Done"). Never narrower than its text.
class LinkButton : public HoverButton
{
    Q_OBJECT
public:
    explicit LinkButton(const QString &title, QFont font = systemFont(13, QFont::DemiBold), QWidget *parent = nullptr);
    void setProminent(bool prominent);
    bool isProminent() const { return m_prominent; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_prominent = false;
};

} // namespace vesk::ui
