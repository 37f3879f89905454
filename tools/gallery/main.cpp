// vesk-gallery: renders the interface kit (and the screens that register pages) in light and
// dark into PNG files, for review by eye. Animation time is pinned so frames are repeatable.
#include "Gallery.h"

#include "core/i18n/Localization.h"
#include "ui/AnimationClock.h"
#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace vesk;

int main(int argc, char **argv)
{
    // The platform is chosen when QApplication is built, so the variable has to be set before
    // that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vesk-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the VESK component gallery to PNG files."));
    parser.addHelpOption();
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("DIR"));
    QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Render only pages whose name contains TEXT."), QStringLiteral("TEXT"));
    parser.addOptions({out, only});
    // Ends the program by itself for --help and for options it doesn't know.
    parser.process(app);
    if (!parser.isSet(out)) {
        std::fprintf(stderr, "vesk-gallery: --out DIR is required\n");
        return 2;
    }
    const QDir dir(parser.value(out));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "vesk-gallery: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    // The interface texts, in English, installed as the program installs its own. The pages
    // hand in the gallery's user defaults (pageDefaults()).
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);

    vesk::ui::AnimationClock::instance().setReduceMotion(true);
    vesk::ui::AnimationClock::instance().pin(0.35);
    vesk::ui::installAppStyle(app);

    // Already filled by now: the AutoRegister objects in the page files add their pages before
    // main starts.
    const gallery::Registry &registry = gallery::Registry::instance();

    int written = 0;
    for (const auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
        // Set before the pages are built, and each page is built anew for each appearance.
        vesk::ui::Theme::instance().setAppearance(appearance);
        const QString suffix = appearance == vesk::ui::Appearance::Dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        for (const gallery::Page &page : registry.pages()) {
            // The match is case-sensitive: --only add-word takes add-word-match but not
            // addword-status.
            if (parser.isSet(only) && !page.name.contains(parser.value(only)))
                continue;
            QWidget *widget = page.build();
            widget->resize(page.size);
            widget->show();
            // Lets the show and layout events run, so prepare meets a widget already laid out at
            // the page's size.
            QCoreApplication::processEvents();
            if (page.prepare)
                page.prepare(widget);
            // Events handled in one pass can post more, such as repaints, so several passes run
            // before the grab.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            const QString file = dir.filePath(page.name + suffix);
            if (!widget->grab().save(file)) {
                std::fprintf(stderr, "vesk-gallery: cannot write %s\n", qPrintable(file));
                return 1;
            }
            std::printf("%s\n", qPrintable(file));
            ++written;
            // The loop owns what build() returned, and drops it before the next page is built.
            delete widget;
        }
    }
    // texts is a local of main, so the shared pointer is cleared before it goes away.
    Localization::setShared(nullptr);
    // A filter that matches no page writes nothing and ends with 1.
    return written > 0 ? 0 : 1;
}
