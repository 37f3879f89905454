#include "ui/Theme.h"

#include "ui/PortalSettings.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

#include <array>

namespace vesk::ui {
namespace {

struct Pair
{
    QRgb dark;
    QRgb light;
};

constexpr Pair kColors[] = {
    {0x4A80F0, 0x2B6FE6}, // accent
    {0x1B2A47, 0xE8F0FD}, // accentSoft
    {0x17171A, 0xFFFFFF}, // background
    {0x202023, 0xF4F4F8}, // surface
    {0x2B2B30, 0xEFEFF4}, // fill
    {0x333338, 0xE6E6EB}, // border
    {0xFAFAFA, 0x111114}, // textPrimary
    {0x9A9AA0, 0x8A8A8E}, // textSecondary
    {0x3DD16A, 0x34C759}, // success
    {0xFFA21F, 0xFF9500}, // warning
    {0xFF5A50, 0xFF3B30}, // danger
    // The kit and the profile, home, shell, sign-in, update, add-word and book screens.
    {0x1E3357, 0xD6E4FA}, // heatmapLow
    {0x2D5496, 0x9CBEF4}, // heatmapMid
    {0x3D6FD0, 0x5C95EE}, // heatmapHigh
    {0xFFD60A, 0xFFD60A}, // homeLearning
    {0x30D158, 0x34C759}, // homeLearned
    {0x111114, 0x111114}, // homeStartText
    {0xFF9F0A, 0xFF9500}, // homeFlame
    {0xFFFFFF, 0xFFFFFF}, // captureBackdrop
    {0x0B0B0C, 0x0B0B0C}, // captureMessage

    // The games, push quiz, training, reader, sentence, word list, word card and comparison screens.
    {0xFFFFFF, 0xFFFFFF}, // textOnColor
    {0x000000, 0x000000}, // scrim
    {0x2B6FE6, 0x2B6FE6}, // gameBlue
    {0x1F55B8, 0x1F55B8}, // gameBlueDeep
    {0x34C759, 0x34C759}, // gameGreen
    {0x1F8A3E, 0x1F8A3E}, // gameGreenDeep
    {0xFF9500, 0xFF9500}, // gameOrange
    {0x8E5CF0, 0x8E5CF0}, // gamePurple
    {0x000000, 0x000000}, // gameTilePlayText
    {0xFAFAF8, 0xFAFAF8}, // readerPaper
    {0xEFEFEA, 0xEFEFEA}, // readerPaperRim
    {0x1C1C1E, 0x1C1C1E}, // readerInk
    {0xFFE066, 0xFFE066}, // readerExpression
    {0xFF9E0A, 0xFF9E0A}, // readerFalseFriend
    {0x000000, 0x000000}, // photoBackdrop
    {0x3A2F1E, 0xFFF8EC}, // falseFriendFill
    {0x70582A, 0xF5D89A}, // falseFriendStroke
    {0xE8685A, 0xC0392B}, // vocabWrong
    {0x3DBE75, 0x1E8E4F}, // vocabRight
    {0xBF5AF2, 0xAF52DE}, // wordFigurative
    {0x3DD16A, 0x1A7F37}, // successInk

};
static_assert(std::size(kColors) == static_cast<size_t>(ColorToken::Count), "a token without its colours");

} // namespace

Theme &Theme::instance()
{
    static Theme *theme = new Theme();
    return *theme;
}

Theme::Theme()
{
    const QByteArray forced = qgetenv("VESK_THEME").toLower();
    m_forcedByEnv = forced == "dark" || forced == "light";
    // Made before the program's own palette: the application's palette is still the desktop's.
    m_desktopPaletteDark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    m_appearance = detect();
    if (qApp)
        qApp->installEventFilter(this);
    if (!m_forcedByEnv) {
        // The portal answers later; until then the palette decides.
        connect(&PortalSettings::instance(), &PortalSettings::colorSchemeChanged, this,
                [this](std::optional<bool> prefersDark) {
                    m_portalPrefersDark = prefersDark;
                    followSystem();
                });
        PortalSettings::instance().start();
    }
}

Appearance Theme::detect() const
{
    const QByteArray forced = qgetenv("VESK_THEME").toLower();
    if (forced == "dark")
        return Appearance::Dark;
    if (forced == "light")
        return Appearance::Light;
    if (m_portalPrefersDark)
        return *m_portalPrefersDark ? Appearance::Dark : Appearance::Light;
    // The desktop's palette tells what it chose; the program's own palette, laid over it for the
    // appearance shown now, would keep whatever that is.
    return m_desktopPaletteDark ? Appearance::Dark : Appearance::Light;
}

bool Theme::isDesktopPalette(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return window != color(ColorToken::Background, Appearance::Light) && window != color(ColorToken::Background, Appearance::Dark);
}

void Theme::setAppearance(Appearance appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    Q_EMIT appearanceChanged(appearance);
}

void Theme::followSystem()
{
    setAppearance(detect());
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp && !m_forcedByEnv) {
        // The program's own palette, laid for the appearance shown, says nothing new.
        const QPalette palette = QGuiApplication::palette();
        if (isDesktopPalette(palette)) {
            m_desktopPaletteDark = palette.color(QPalette::Window).lightnessF() < 0.5;
            followSystem();
        }
    }
    return QObject::eventFilter(watched, event);
}

QColor Theme::color(ColorToken token, Appearance appearance)
{
    const Pair &p = kColors[static_cast<size_t>(token)];
    return QColor::fromRgb(appearance == Appearance::Dark ? p.dark : p.light);
}

QColor Theme::color(ColorToken token)
{
    return color(token, instance().appearance());
}

} // namespace vesk::ui
