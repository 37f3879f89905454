#pragma once

#include "shell/MainTab.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

namespace vesk::shell::ui {

// Sizes of the floating tab bar, in logical pixels.
struct TabBarStyle
{
    static constexpr int buttonWidth = 78;
    static constexpr int buttonHeight = 50;
    static constexpr int buttonSpacing = 2;
    static constexpr int capsulePadding = 4;
    static constexpr int searchSize = 58;
    static constexpr int searchGap = 10;
    static constexpr int bottomPadding = 20;
    static constexpr int iconSize = 18;
    static constexpr int labelPixelSize = 11;
    static constexpr int capsuleWidth = 5 * buttonWidth + 4 * buttonSpacing + 2 * capsulePadding;
    static constexpr int capsuleHeight = buttonHeight + 2 * capsulePadding;
    static constexpr int shadowMargin = 4; // room for the soft shadow around the glass
    static constexpr int width = capsuleWidth + searchGap + searchSize + 2 * shadowMargin;
    static constexpr int height = shadowMargin + capsuleHeight + bottomPadding;
    static constexpr double selectedOpacity = 0.12;
};

// One button of the bar: an icon over a short label (or the icon alone, round).
class TabBarButton : public QAbstractButton
{
    Q_OBJECT
public:
    TabBarButton(QString icon, const char *labelKey, const char *accessibleKey, bool round,
                 QWidget *parent);

    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    void retranslate();
    QString labelText() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    const char *m_labelKey;
    const char *m_accessibleKey;
    QString m_label;
    bool m_round;
    bool m_highlighted = false;
    bool m_hovered = false;
};

// The floating bar at the bottom of the main window: a capsule with Home, Words, Train, Games
// and Add, and a round Search button beside it. It shows the selection the tab shell gives it
// and reports presses; it keeps no state of its own beyond the highlight's motion.
class TabBar : public QWidget
{
    Q_OBJECT
public:
    explicit TabBar(QWidget *parent = nullptr);
    ~TabBar() override;

    MainTab selection() const { return m_selection; }
    void setSelection(MainTab tab);

    TabBarButton *button(MainTab tab) const;
    TabBarButton *trainButton() const { return m_train; }
    TabBarButton *addButton() const { return m_add; }

    // Where the selected capsule is drawn now (none while Search is selected).
    std::optional<double> highlightX() const { return m_highlightX; }

    // Looks every label up again (after a language switch).
    void retranslate();

    QSize sizeHint() const override { return {TabBarStyle::width, TabBarStyle::height}; }

Q_SIGNALS:
    // A tab button was pressed (also the one already selected).
    void tabPressed(vesk::shell::MainTab tab);
    void trainPressed();
    void addPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF capsuleRect() const;
    QRectF searchRect() const;
    std::optional<double> highlightTarget() const;
    const QPixmap &glass();
    void onTick(double time);

    MainTab m_selection = MainTab::Home;
    TabBarButton *m_home;
    TabBarButton *m_words;
    TabBarButton *m_train;
    TabBarButton *m_games;
    TabBarButton *m_add;
    TabBarButton *m_search;
    // The selected capsule's x, moving with a spring between two tab buttons.
    std::optional<double> m_highlightX;
    double m_fromX = 0;
    double m_toX = 0;
    double m_animationStart = -1;
    // The glass of the capsule and of the search button with their shadows, as last painted, and
    // the colours and scale it was painted for.
    QPixmap m_glass;
    QList<QRgb> m_glassColors;
};

} // namespace vesk::shell::ui
