#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

#include <optional>

// The colour tokens every widget paints with, each with a light and a dark value.
// Widgets ask for a token at paint time (Theme::accent()), never keep a QColor, and repaint
// on Theme::instance().appearanceChanged().
namespace vesk::ui {

enum class Appearance { Light, Dark };

enum class ColorToken {
    Accent,
    AccentSoft,
    Background,
    Surface,
    Fill,
    Border,
    TextPrimary,
    TextSecondary,
    Success,
    Warning,
    Danger,
    // The kit and the profile, home, shell, sign-in, update, add-word and book screens.
    HeatmapLow,         // the streak calendar's three lighter steps towards the accent
    HeatmapMid,
    HeatmapHigh,
    HomeLearning,       // the home card's status bar and legend, on the accent
    HomeLearned,
    HomeStartText,      // the label of the home card's white start button
    HomeFlame,          // the streak flame on the home card
    CaptureBackdrop,    // the page capture's processing backdrop and its message, in either appearance
    CaptureMessage,

    // The games, push quiz, training, reader, sentence, word list, word card and comparison screens.
    TextOnColor,        // white on a strong fill: text, icons, knobs and the glass controls
    Scrim,              // the dimmed layer behind an overlay, at the overlay's opacity
    GameBlue,           // the game tiles' gradients: vivid in both appearances
    GameBlueDeep,
    GameGreen,
    GameGreenDeep,
    GameOrange,
    GamePurple,
    GameTilePlayText,   // the tile's white "Play Now" pill's text
    ReaderPaper,        // the page's paper stays light in both appearances, and so do its marks
    ReaderPaperRim,
    ReaderInk,
    ReaderExpression,
    ReaderFalseFriend,
    PhotoBackdrop,      // around a page's photo
    FalseFriendFill,    // a false friend's card in the vocabulary sheet
    FalseFriendStroke,
    VocabWrong,         // a false friend's wrong and right meanings
    VocabRight,
    WordFigurative,     // the figurative word type: the desktop's usual purple
    SuccessInk,         // text and marks in the success colour on its pale tint (a right or matched cell)

    Count
};

class Theme : public QObject
{
    Q_OBJECT
public:
    static Theme &instance();

    Appearance appearance() const { return m_appearance; }
    bool isDark() const { return m_appearance == Appearance::Dark; }
    // Forces an appearance (VESK_THEME, tests, screenshots) until the desktop's changes again.
    void setAppearance(Appearance appearance);
    // Follows the desktop: VESK_THEME when set, else the portal's colour scheme, else the
    // palette's lightness.
    void followSystem();

    static QColor color(ColorToken token);
    static QColor color(ColorToken token, Appearance appearance);

    static QColor accent() { return color(ColorToken::Accent); }
    static QColor accentSoft() { return color(ColorToken::AccentSoft); }
    static QColor background() { return color(ColorToken::Background); }
    static QColor surface() { return color(ColorToken::Surface); }
    static QColor fill() { return color(ColorToken::Fill); }
    static QColor border() { return color(ColorToken::Border); }
    static QColor textPrimary() { return color(ColorToken::TextPrimary); }
    static QColor textSecondary() { return color(ColorToken::TextSecondary); }
    static QColor success() { return color(ColorToken::Success); }
    static QColor warning() { return color(ColorToken::Warning); }
    static QColor danger() { return color(ColorToken::Danger); }

Q_SIGNALS:
    void appearanceChanged(vesk::ui::Appearance appearance);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Theme();
    Appearance detect() const;
    // Whether a palette is the desktop's own rather than the one the program lays over it.
    static bool isDesktopPalette(const QPalette &palette);

    Appearance m_appearance = Appearance::Light;
    bool m_forcedByEnv = false;
    // The portal's colour-scheme preference once it answered with one; it wins over the palette.
    std::optional<bool> m_portalPrefersDark;
    // Whether the desktop's own palette is dark, as it was before the program laid its token
    // palette over the application (and as the desktop changes it later): what "no preference"
    // and a missing portal fall back to.
    bool m_desktopPaletteDark = false;
};

} // namespace vesk::ui
