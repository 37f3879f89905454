#include "platform/Autostart.h"
#include "platform/SingleInstance.h"
#include "shell/ui/TrayMenu.h"
#include "shell/ui/VESKApp.h"
#include "StandinServices.h"
#include "support/ProcessWaits.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using vesk::platform::Autostart;
using vesk::platform::InstanceCommand;

// The tray menu, the autostart entry and the instance protocol.
class TstShellParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected rectangle leaves out the title bar, so its top lies 30 px below the top of the
    // frame. In the first row x is (1600 - 1100) / 2 = 250. The spare height is 968 - 760 - 30 =
    // 178, and half of it, 89, goes above the title bar.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // A 30 px title bar. A large screen: the default size, centred with its title bar.
        QTest::addRow("1600x1000 with a panel") << QRect(0, 32, 1600, 968) << QRect(250, 32 + 89 + 30, 1100, 760);
        // 2560 x 1440 at scale 2 leaves 1280 x 720 (less a panel): the height shrinks to fit.
        QTest::addRow("2560x1440 at scale 2") << QRect(0, 0, 1280, 720) << QRect(90, 30, 1100, 690);
        // The area's own origin has to be added, or the window would open on the first screen.
        // Here x is 1920 + (1280 - 1100) / 2, and the height is cut to 690 - 30 = 660.
        QTest::addRow("second screen to the right") << QRect(1920, 0, 1280, 690) << QRect(1920 + 90, 30, 1100, 660);
        // Smaller than the minimum: the minimum, with the title bar kept on screen.
        QTest::addRow("tiny") << QRect(0, 0, 800, 600) << QRect(0, 30, 860, 600);
    }
    void windowFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        // The two sizes are the default and the minimum. The title bar comes in as the top margin,
        // with no borders at the sides or the bottom.
        QCOMPARE(VESKApp::fittedGeometry({1100, 760}, {860, 600}, available, QMargins(0, 30, 0, 0)), expected);
    }

    // A kept size and place on the screen the window opens on: kept when the window fits, moved
    // onto the area when only its place is off, the default when it is larger than the area.
    void restoredWindowFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("restored");
        QTest::addColumn<QRect>("expected");
        const QRect fitted(250, 32 + 89 + 30, 1100, 760); // the default on this screen
        QTest::addRow("on screen") << QRect(40, 62, 900, 650) << QRect(40, 62, 900, 650);
        // Below the title bar the content can reach from y = 62 to 32 + 968 = 1000, which is 938
        // px. This row fits exactly and must come back unchanged.
        QTest::addRow("filling the area") << QRect(0, 62, 1600, 938) << QRect(0, 62, 1600, 938);
        QTest::addRow("title bar under the panel") << QRect(40, 40, 900, 650) << QRect(40, 62, 900, 650);
        // Only x is off, so only x moves: 1600 - 900 = 700. The kept y of 300 stays.
        QTest::addRow("off the right") << QRect(1500, 300, 900, 650) << QRect(700, 300, 900, 650);
        QTest::addRow("off the top left") << QRect(-5000, -5000, 900, 650) << QRect(0, 62, 900, 650);
        QTest::addRow("on a screen gone") << QRect(3000, 100, 900, 650) << QRect(700, 100, 900, 650);
        QTest::addRow("100000 square") << QRect(0, 0, 100000, 100000) << fitted;
        // A kept size that is too large isn't clipped to the area. Even one pixel over 1600 drops
        // the place together with the size and gives the default.
        QTest::addRow("one pixel too wide") << QRect(0, 62, 1601, 700) << fitted;
        // 968 is the full height of the area, but the title bar leaves 938 for the content, so
        // this counts as too large.
        QTest::addRow("too tall with its title bar") << QRect(0, 32, 900, 968) << fitted;
        // An empty size counts as nothing kept: it gives the default, not a window of the minimum
        // size.
        QTest::addRow("no size") << QRect(10, 10, 0, 0) << fitted;
    }
    void restoredWindowFitsTheScreen()
    {
        QFETCH(QRect, restored);
        QFETCH(QRect, expected);
        const QRect available(0, 32, 1600, 968);
        QCOMPARE(VESKApp::restoredGeometry(restored, {860, 600}, available, QMargins(0, 30, 0, 0)), expected);
    }

    // Built with no callbacks and no autostart object, the menu must still list every item.
    // Separators have no text, so a dash stands for them in the compared list.
    void trayMenuItemsInOrder()
    {
        standin::Updater updater;
        TrayMenu menu({}, nullptr, &updater);
        QStringList texts;
        for (QAction *a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
        QCOMPARE(texts, (QStringList{"Add Selected Word  Ctrl+Alt+Z", "Open VESK", "—", "Launch at Login", "—",
                                     "Check for Updates…", "Quit VESK"}));
        QVERIFY(menu.launchAtLoginAction()->isCheckable());
        // The key combination is only part of the item's text. The action itself holds no
        // shortcut, so Qt doesn't bind those keys to it.
        QVERIFY(menu.addSelectedAction()->shortcut().isEmpty());
    }

    void trayMenuActions()
    {
        standin::Updater updater;
        int adds = 0, opens = 0, quits = 0;
        // The callbacks go in as add, open, quit. Opening is triggered twice below, so its count
        // differs from the other two.
        TrayMenu menu({[&] { ++adds; }, [&] { ++opens; }, [&] { ++quits; }}, nullptr, &updater);
        menu.addSelectedAction()->trigger();
        menu.openAction()->trigger();
        menu.openAction()->trigger();
        menu.quitAction()->trigger();
        QCOMPARE(adds, 1);
        QCOMPARE(opens, 2);
        QCOMPARE(quits, 1);

        // "Check for Updates…" is greyed out while the updater cannot check.
        QVERIFY(menu.checkUpdatesAction()->isEnabled());
        menu.checkUpdatesAction()->trigger();
        QCOMPARE(updater.checks(), 1);
        // The menu is already built, so the item has to follow the updater's change in both
        // directions without being made again.
        updater.setCanCheck(false);
        QVERIFY(!menu.checkUpdatesAction()->isEnabled());
        updater.setCanCheck(true);
        QVERIFY(menu.checkUpdatesAction()->isEnabled());
    }

    void launchAtLoginWritesAndRemovesTheEntry()
    {
        QTemporaryDir dir;
        // The space in "My Apps" makes the Exec value need quotes. The program itself doesn't
        // exist, and the entry is written all the same.
        const QString exe = dir.filePath("My Apps/vesk");
        Autostart autostart(dir.filePath("autostart"), exe);
        standin::Updater updater;
        TrayMenu menu({}, &autostart, &updater);
        QVERIFY(!menu.launchAtLoginAction()->isChecked());

        menu.launchAtLoginAction()->trigger();
        QVERIFY(menu.launchAtLoginAction()->isChecked());
        QFile file(autostart.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        // The line breaks on both sides make this match a whole line, so text before or after the
        // quoted path would fail it.
        QVERIFY2(text.contains("\nExec=\"" + exe + "\"\n"), qPrintable(text));
        QVERIFY(text.contains("\nType=Application\n"));

        // A fresh menu reads the state back from the file.
        TrayMenu again({}, &autostart, &updater);
        QVERIFY(again.launchAtLoginAction()->isChecked());

        menu.launchAtLoginAction()->trigger();
        QVERIFY(!menu.launchAtLoginAction()->isChecked());
        QVERIFY(!QFile::exists(autostart.filePath()));

        // An entry made or removed elsewhere shows the next time the menu opens.
        QVERIFY(autostart.setEnabled(true));
        // Emitting the signal by hand stands in for opening the menu, which is when the check mark
        // is read from the disk again.
        Q_EMIT menu.aboutToShow();
        QVERIFY(menu.launchAtLoginAction()->isChecked());
    }

    void launchAtLoginThatFailsStaysUnchecked()
    {
        QTemporaryDir dir;
        // The autostart "folder" is a file: the entry can't be written.
        QFile blocker(dir.filePath("autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Autostart autostart(dir.filePath("autostart"), "/usr/bin/vesk");
        TrayMenu menu({}, &autostart, nullptr);
        // trigger() flips a checkable action before its handler runs, so after the failed write
        // the menu has to take the check mark back itself.
        menu.launchAtLoginAction()->trigger();
        QVERIFY(!menu.launchAtLoginAction()->isChecked());
    }

    // The expected text has two layers of escaping. Inside the quotes a backslash goes before a
    // quote, dollar, backtick or backslash, then each backslash is doubled for the entry file. One
    // backslash in the path thus becomes two and then four. A percent sign is doubled too, but
    // doesn't call for quotes by itself.
    void execQuoting_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::addRow("plain") << "/usr/bin/vesk" << "/usr/bin/vesk";
        QTest::addRow("space") << "/opt/My Apps/vesk" << "\"/opt/My Apps/vesk\"";
        QTest::addRow("quote") << "/opt/a\"b/vesk" << "\"/opt/a\\\\\"b/vesk\"";
        QTest::addRow("dollar") << "/opt/$HOME/vesk" << "\"/opt/\\\\$HOME/vesk\"";
        QTest::addRow("backtick") << "/opt/`x`/vesk" << "\"/opt/\\\\`x\\\\`/vesk\"";
        QTest::addRow("backslash") << "/opt/a\\b/vesk" << "\"/opt/a\\\\\\\\b/vesk\"";
        QTest::addRow("percent") << "/opt/100%/vesk" << "/opt/100%%/vesk";
        QTest::addRow("percent and space") << "/opt/100 %/vesk" << "\"/opt/100 %%/vesk\"";
        QTest::addRow("semicolon") << "/opt/a;b/vesk" << "\"/opt/a;b/vesk\"";
        QTest::addRow("unicode") << "/opt/Приложения/vesk" << "/opt/Приложения/vesk";
    }
    void execQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(Autostart::execArgument(path), std::optional<QString>(exec));
    }

    // A line break in the path would end the Exec line and start another key, so such a path gives
    // no value at all. entryFor() passes the refusal on instead of writing an entry without Exec.
    void execRefusesWhatCannotBeWritten()
    {
        QCOMPARE(Autostart::execArgument(""), std::nullopt);
        QCOMPARE(Autostart::execArgument("/opt/a\nExec=rm -rf ~/vesk"), std::nullopt);
        QCOMPARE(Autostart::entryFor("/opt/a\rb"), std::nullopt);
    }

    // The entries we write and ship pass the desktop's own validator.
    void desktopEntriesAreValid()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        QStringList files;
        for (const QString &exe : {dir.filePath("My Apps/vesk"), dir.filePath("a\"b$c`d\\e 100%/vesk")}) {
            // The count of files so far names the folder, "0" and then "1", so the second entry
            // doesn't overwrite the first.
            Autostart autostart(dir.filePath(QString::number(files.size())), exe);
            QVERIFY(autostart.setEnabled(true));
            files << autostart.filePath();
        }
        const QString shipped = dir.filePath("app.vesk.Vesk.desktop");
        // The validator is a separate process and can't read Qt resource paths, so the shipped
        // entry is copied to a real file first.
        QVERIFY(QFile::copy(":/desktop/app.vesk.Vesk.desktop", shipped));
        files << shipped;
        for (const QString &file : files) {
            QProcess validate;
            validate.start(validator, {file});
            QVERIFY(validate.waitForFinished(vesk::test::kProcessWaitMs));
            QVERIFY2(validate.exitCode() == 0, validate.readAll().constData());
        }
    }

    // The kind travels as an int, a type the table can hold without registration. The word has a
    // line break, quotes and Cyrillic letters, which must all survive the round trip.
    void instanceCommandLines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addRow("activate") << int(InstanceCommand::Kind::Activate) << "";
        QTest::addRow("add word") << int(InstanceCommand::Kind::AddWord) << "look up\n\"quoted\" слово";
        QTest::addRow("add selection") << int(InstanceCommand::Kind::AddSelection) << "";
    }
    void instanceCommandLines()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        const InstanceCommand command{InstanceCommand::Kind(kind), text};
        const QByteArray line = command.toLine();
        QVERIFY(line.endsWith('\n'));
        // The line break is what ends a message, so one inside the word has to be escaped. A
        // second raw one would split the command in two.
        QCOMPARE(line.count('\n'), 1);
        QCOMPARE(InstanceCommand::fromLine(line), std::optional<InstanceCommand>(command));
    }

    void malformedInstanceLinesAreIgnored()
    {
        // In order: broken JSON, an array in place of an object, an unknown command, a word
        // command without its text, and one whose text is a number. Each must give nothing, not a
        // default command.
        for (const QByteArray &line : {QByteArray("{"), QByteArray("[]"), QByteArray(R"({"command":"rm"})"),
                                      QByteArray(R"({"command":"addWord"})"),
                                      QByteArray(R"({"command":"addWord","text":3})")})
            QCOMPARE(InstanceCommand::fromLine(line), std::nullopt);
    }
};

QTEST_MAIN(TstShellParts)
#include "tst_shellparts.moc"
