#pragma once

#include "ui/HoverButton.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QFont>

// A capsule button of a fixed height with an icon of the set before its text, in colours of the
// caller's choice (white on the accent, the page inverted, text on a surface...). Disabled it is
// drawn at `disabledOpacity`; pressed at 80 %. The whole capsule answers clicks.
namespace vesk::ui {

struct IconCapsuleStyle
{
    ThemeColor foreground = ColorToken::TextPrimary;
    ThemeColor background = ColorToken::Surface;
    QFont font = systemFont(13, QFont::Bold);
    int height = 40;
    int padX = 12;
    int spacing = 6;
    qreal iconSize = 14;
    qreal disabledOpacity = 0.5;
};

class IconCapsuleButton : public HoverButton
{
    Q_OBJECT
public:
    IconCapsuleButton(const QString &iconName, const QString &text, IconCapsuleStyle style = {},
                      QWidget *parent = nullptr);
    void setIconName(const QString &iconName);
    QString iconName() const { return m_icon; }
    void setButtonText(const QString &text);
    // A picture in front of the icon (or in its place), e.g. an avatar; `leadingPad` replaces the
    // leading padding.
    void setLeadingWidget(QWidget *widget, int leadingPad);
    const IconCapsuleStyle &style() const { return m_style; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QString m_icon;
    IconCapsuleStyle m_style;
    QWidget *m_leading = nullptr;
    int m_leadingPad = 0;
};

} // namespace vesk::ui
