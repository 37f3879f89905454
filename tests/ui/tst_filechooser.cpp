// The file chooser with real widgets: the folder it opens in, and its columns, sidebar and
// file-type list shown whole at the size it opens with, in English and in Russian.
#include "core/i18n/Localization.h"
#include "core/i18n/QtTranslations.h"
#include "ui/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWidget>

#include <memory>

using namespace vesk;

namespace {

// One learner's folders: a home of their own, with the settings Qt's dialog writes beside it.
// The whole tree goes at the end, and with it the folder Qt remembered in it: a later chooser
// finds no folder remembered, as at the start of a run.
struct Home
{
    QTemporaryDir root;
    QString home = root.filePath("home");
    QString make(const QString &relative)
    {
        const QString path = home + "/" + relative;
        QDir().mkpath(path);
        return path;
    }
    Home()
    {
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root.filePath("qt"));
    }
};

bool sameFolder(const QString &a, const QString &b)
{
    return QDir(a) == QDir(b);
}

} // namespace

class TstFileChooser : public QObject
{
    Q_OBJECT

    QTemporaryDir working; // the folder the program was started from
    std::unique_ptr<QWidget> host;

    QFileDialog *open(const QString &folder)
    {
        QFileDialog *dialog = ui::makeFileChooser(host.get(), QStringLiteral("Pick"), folder);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("%1 (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.tiff *.heic *.avif)")
                                  .arg(localized(QStringLiteral("books.imageFiles"))));
        dialog->open();
        return dialog;
    }

    static void closeAndWait(QFileDialog *dialog)
    {
        QPointer<QFileDialog> gone(dialog);
        dialog->close();
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 20000); // its settings are written as it goes
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(working.isValid());
        QVERIFY(QDir::setCurrent(working.path()));
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        host->show();
    }

    // Given no folder, the chooser opens in ~/Pictures where there is one, else in the home
    // folder: never in the folder the program was started from; where Qt remembers the
    // learner's last folder of this run, it opens there.
    void theStartFolder_data()
    {
        QTest::addColumn<QString>("asked");      // relative to the home; "-" asks for none
        QTest::addColumn<QStringList>("folders"); // made before it opens
        QTest::addColumn<QString>("visited");     // the learner goes there in a first chooser
        QTest::addColumn<QString>("expected");    // "" is the home
        QTest::addRow("the home") << "-" << QStringList{} << "" << "";
        QTest::addRow("pictures") << "-" << QStringList{"Pictures"} << "" << "Pictures";
        QTest::addRow("a folder asked for") << "Scans" << QStringList{"Pictures", "Scans"} << "" << "Scans";
        QTest::addRow("a folder that is not there") << "Gone" << QStringList{"Pictures"} << "" << "Pictures";
        QTest::addRow("remembered from this run") << "-" << QStringList{"Pictures", "Books"} << "Books" << "Books";
    }
    void theStartFolder()
    {
        QFETCH(QString, asked);
        QFETCH(QStringList, folders);
        QFETCH(QString, visited);
        QFETCH(QString, expected);
        Home learner;
        for (const QString &folder : std::as_const(folders))
            learner.make(folder);
        if (!visited.isEmpty()) {
            QFileDialog *first = open(QString());
            first->setDirectory(learner.make(visited));
            closeAndWait(first);
        }
        QFileDialog *dialog = open(asked == "-" ? QString() : learner.home + "/" + asked);
        const auto closes = qScopeGuard([dialog] { closeAndWait(dialog); });
        QVERIFY2(sameFolder(dialog->directory().path(), learner.home + "/" + expected), qPrintable(dialog->directory().path()));
    }

    // At the size it opens with, each column shows its title and its cells whole, the sidebar
    // its places, and the file-type list its kind; dates, sizes and the folder type are in the
    // interface language.
    void nothingIsCutAtTheDefaultSize_data()
    {
        QTest::addColumn<AppLang>("lang");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("folderType");
        QTest::addRow("English") << AppLang::en << "17 Dec 2026 05:34" << "11.2 KiB" << "Folder";
        QTest::addRow("Russian") << AppLang::ru << "17 дек. 2026 05:34" << "11,2 KiB" << "Папка";
    }
    void nothingIsCutAtTheDefaultSize()
    {
        QFETCH(AppLang, lang);
        QFETCH(QString, date);
        QFETCH(QString, size);
        QFETCH(QString, folderType);
        Localization::shared().setCurrentLang(lang);
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        QtTranslations qtTexts(Localization::shared());
        Home learner;
        const QString folder = learner.make("Pictures");
        learner.make("Pictures/Chapter");
        QFile picture(folder + "/page.jpg");
        QVERIFY(picture.open(QIODevice::WriteOnly));
        QVERIFY(picture.write(QByteArray(11469, 'x')) == 11469);
        QVERIFY(picture.flush());
        QVERIFY(picture.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(5, 34)), QFileDevice::FileModificationTime));
        picture.close();

        QFileDialog *dialog = open(folder);
        const auto closes = qScopeGuard([dialog] { closeAndWait(dialog); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog, 20000));
        auto *details = dialog->findChild<QTreeView *>("treeView");
        QVERIFY(details && details->isVisible());
        const QAbstractItemModel *files = details->model();
        const auto cell = [files, details](const QString &name, int column) {
            const QModelIndex shown = details->rootIndex();
            for (int row = 0; row < files->rowCount(shown); ++row)
                if (files->index(row, 0, shown).data().toString() == name)
                    return files->index(row, column, shown).data().toString();
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(cell("page.jpg", 3), date, 20000); // the folder is read on a thread
        QCOMPARE(cell("page.jpg", 1), size);
        QTRY_COMPARE_WITH_TIMEOUT(cell("Chapter", 2), folderType, 20000);

        // Every column, within the view, as wide as its title and its widest cell want.
        QHeaderView *header = details->header();
        const auto columnsWhole = [details, header] {
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                if (header->sectionSize(column) < header->sectionSizeHint(column)
                    || header->sectionSize(column) < static_cast<const QAbstractItemView *>(details)->sizeHintForColumn(column)
                    || header->sectionViewportPosition(column) + header->sectionSizeHint(column) > details->viewport()->width())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(columnsWhole(), qPrintable(QStringLiteral("sections %1 %2 %3 %4 in %5")
                                                    .arg(header->sectionSize(0))
                                                    .arg(header->sectionSize(1))
                                                    .arg(header->sectionSize(2))
                                                    .arg(header->sectionSize(3))
                                                    .arg(details->viewport()->width())),
                                  20000);

        auto *sidebar = dialog->findChild<QListView *>("sidebar");
        QVERIFY(sidebar);
        for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
            const QModelIndex place = sidebar->model()->index(row, 0);
            QVERIFY2(sidebar->sizeHintForIndex(place).width() <= sidebar->viewport()->width(), qPrintable(place.data().toString()));
        }

        auto *kinds = dialog->findChild<QComboBox *>("fileTypeCombo");
        QVERIFY(kinds);
        QCOMPARE(kinds->currentText(), localized(QStringLiteral("books.imageFiles")));
        QStyleOptionComboBox option;
        option.initFrom(kinds);
        option.editable = kinds->isEditable();
        const QRect textRoom = kinds->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, kinds);
        QVERIFY(kinds->fontMetrics().horizontalAdvance(kinds->currentText()) <= textRoom.width());
    }
};

QTEST_MAIN(TstFileChooser)
#include "tst_filechooser.moc"
