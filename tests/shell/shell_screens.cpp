// Developer tool: renders the shell's pages into PNG files for review by eye.
//   shell-screens OUTPUT_DIR
// Writes splash, sign-in and the tab shell on each tab (with the push quiz and add sheet),
// in the light and the dark appearance.
#include "shell/MainTabView.h"
#include "shell/RootView.h"
#include "shell/standins/StandinServices.h"
#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>

using namespace vesk::shell;
using vesk::ui::Appearance;
using vesk::ui::Theme;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    QDir().mkpath(out);
    vesk::ui::AnimationClock::instance().setReduceMotion(true);

    standin::StandinSet standins;
    standin::AuthStore &auth = standins.auth;
    const ShellServices services = standins.services();

    const auto save = [&](QWidget &w, const QString &name) {
        w.resize(1100, 760);
        w.show();
        QApplication::processEvents();
        w.grab().save(out + QLatin1Char('/') + name + QStringLiteral(".png"));
    };

    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        Theme::instance().setAppearance(appearance);
        const QString suffix = appearance == Appearance::Dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        {
            RootView root(services);
            save(root, QStringLiteral("splash") + suffix);
        }
        auth.setUser(QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}});
        for (MacTab tab : {MacTab::Home, MacTab::Words, MacTab::Games, MacTab::Search}) {
            MainTabView view(services);
            view.setTab(tab);
            static const char *names[] = {"home", "words", "games", "search"};
            save(view, QStringLiteral("tabs-%1").arg(QLatin1String(names[int(tab)])) + suffix);
        }
        {
            MainTabView view(services);
            view.resize(1100, 760);
            view.showAdd();
            save(view, QStringLiteral("sheet-add") + suffix);
        }
        auth.setUser(std::nullopt);
    }
    return 0;
}
