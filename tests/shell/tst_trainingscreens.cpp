// The training preferences as the program composes them: one store over the user defaults,
// reached from the Words tab's preferences button.
#include "shell/TestParts.h"

#include "core/settings/Defaults.h"
#include "shell/ui/VESKApp.h"
#include "training/TrainingPrefsStore.h"
#include "training/ui/TrainingPreferencesSheet.h"
#include "training/ui/TrainingView.h"
#include "ui/FilterChip.h"
#include "ui/WordProgressRing.h"
#include "words/ui/WordsView.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

// Each test builds the whole program from test parts, with its own defaults file in a temporary
// folder. The API address is on the local machine, so no outside server is asked.
class TstTrainingScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWordsTabOpensThePreferencesOfTheOneStore()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        {
            // The preferences are stored before the program exists, so it can only get them by
            // reading the file. The block ends this object before the program opens the same path.
            Defaults stored(path);
            stored.set(training::TrainingPrefsStore::sizeKey, QStringLiteral("20"));
            stored.set(training::TrainingPrefsStore::typesKey, QJsonArray{"IDIOM"});
        }
        VESKApp::Options options;
        options.parts = testParts(QUrl("http://127.0.0.1:9/api"), path);
        options.useTray = false;
        VESKApp app(std::move(options));
        QVERIFY(app.context().training);
        // The addresses are compared, not the values: two stores with equal contents would fail,
        // since a change in one wouldn't reach the other.
        QCOMPARE(app.context().training, &app.trainingPrefs());
        QCOMPARE(app.trainingPrefs().prefs().size, training::SessionSize::N20);

        QWidget host;
        host.resize(1000, 760);
        // The host is the parent, yet the pointer owns the tab too. Being declared after the host,
        // the tab is destroyed first and leaves its parent, so it isn't deleted twice. Both go
        // before the program they use.
        std::unique_ptr<QWidget> tab(app.services().screens->create(Screen::Words, {}, &host));
        host.show();
        auto *words = tab->findChild<words::ui::WordsView *>();
        QVERIFY(words);
        QTest::mouseClick(reinterpret_cast<QWidget *>(words->prefsButton()), Qt::LeftButton);
        auto *sheet = qobject_cast<training::ui::TrainingPreferencesSheet *>(words->presentedSheet());
        QVERIFY(sheet);
        QVERIFY(sheet->sizeChip(training::SessionSize::N20)->isSelected());
        QVERIFY(sheet->typeChip(words::WordType::Idiom)->isSelected());
        QTest::mouseClick(sheet->sizeChip(training::SessionSize::All), Qt::LeftButton);
        // The click alone must store the choice. The sheet is still open here, so saving on close
        // would be too late.
        QCOMPARE(app.defaults().string(training::TrainingPrefsStore::sizeKey), std::optional<QString>("all"));
        words->closeSheet();
    }

    // The Train button's sheet holds the session screen, which closes it through its dismiss action.
    void theTrainingSheetHoldsTheSession()
    {
        QTemporaryDir dir;
        VESKApp::Options options;
        options.parts = testParts(QUrl("http://127.0.0.1:9/api"), dir.filePath("defaults.json"));
        options.useTray = false;
        VESKApp app(std::move(options));
        int dismissed = 0;
        ScreenArgs args;
        // The action only counts and closes nothing, so the screen stays alive for the checks. The
        // counter is captured by reference and is declared before the screen, so it outlives it.
        args.dismiss = [&dismissed] { ++dismissed; };
        std::unique_ptr<QWidget> screen(app.services().screens->create(Screen::Training, args, nullptr));
        // Here the created widget is itself the session view, whereas the Words tab holds its view
        // as a child. A different type would give null and fail the next check.
        auto *view = qobject_cast<training::ui::TrainingView *>(screen.get());
        QVERIFY(view);
        screen->resize(820, 760);
        screen->show();
        // Escape has to reach the dismiss action exactly once.
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(dismissed, 1);
    }
};

QTEST_MAIN(TstTrainingScreens)
#include "tst_trainingscreens.moc"
