// The training preferences: what the stored keys read as, what a write saves and signals, and
// the sheet that edits them.
#include "core/settings/Defaults.h"
#include "training/TrainingPrefsStore.h"
#include "training/ui/TrainingPreferencesSheet.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::training;

namespace {

// User defaults over a file of a test's own.
struct TempDefaults
{
    // The directory is declared before the defaults because members are built in order: the path
    // must exist when the file name is made. Destruction runs the other way, so the directory
    // outlasts the object that uses it.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("defaults.json")};
};

// Reads the raw key instead of asking the store, so a check made with it sees what was really
// written. Each stored entry must be a known type name, because the decoded result is dereferenced
// without a test. Repeated names would collapse in the set.
QSet<words::WordType> typesIn(const Defaults &d)
{
    QSet<words::WordType> out;
    for (const QJsonValue &v : d.value(TrainingPrefsStore::typesKey).toArray())
        out.insert(*json::EnumCodec<words::WordType>::fromWire(v.toString()));
    return out;
}

} // namespace

// QFETCH and addColumn carry values through QVariant, so the column types have to be known to the
// meta-type system.
Q_DECLARE_METATYPE(vesk::training::SessionSize)
Q_DECLARE_METATYPE(QSet<vesk::words::WordType>)

class TstTrainingPrefs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedSize_data()
    {
        QTest::addColumn<QJsonValue>("stored"); // Undefined: nothing stored
        QTest::addColumn<SessionSize>("expected");
        QTest::addRow("nothing") << QJsonValue(QJsonValue::Undefined) << SessionSize::FirstNew;
        QTest::addRow("15") << QJsonValue("15") << SessionSize::FirstNew;
        QTest::addRow("empty") << QJsonValue("") << SessionSize::FirstNew;
        // Names are matched with their case: "First10" falls back to the default, while "first10"
        // further down is accepted.
        QTest::addRow("capital F") << QJsonValue("First10") << SessionSize::FirstNew;
        // The JSON number 10 is not the text "10", so it falls back too.
        QTest::addRow("a number") << QJsonValue(10) << SessionSize::FirstNew;
        QTest::addRow("10") << QJsonValue("10") << SessionSize::N10;
        QTest::addRow("first10") << QJsonValue("first10") << SessionSize::First10;
        QTest::addRow("all") << QJsonValue("all") << SessionSize::All;
    }
    void storedSize()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(SessionSize, expected);
        TempDefaults d;
        // An undefined value stands for a key that was never written, so nothing is set and the
        // store meets a file without it.
        if (!stored.isUndefined())
            d.defaults.set(TrainingPrefsStore::sizeKey, stored);
        QCOMPARE(TrainingPrefsStore(d.defaults).prefs().size, expected);
    }

    void storedTypes_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QSet<words::WordType>>("expected");
        QTest::addRow("nothing") << QJsonValue(QJsonValue::Undefined) << QSet<words::WordType>{};
        // Unknown names are dropped one by one and the rest kept: of the four entries "idiom" and
        // "FOO" go, and the two "IDIOM" become one.
        QTest::addRow("unknown and repeated names")
            << QJsonValue(QJsonArray{"IDIOM", "idiom", "FOO", "IDIOM"}) << QSet<words::WordType>{words::WordType::Idiom};
        // The object's key is a valid type name, yet only an array is read as a list of types.
        QTest::addRow("an object") << QJsonValue(QJsonObject{{"IDIOM", true}}) << QSet<words::WordType>{};
        // An entry that is not text costs the whole list, even the valid "IDIOM" before it. An
        // unknown name, by contrast, costs only itself.
        QTest::addRow("not all texts") << QJsonValue(QJsonArray{"IDIOM", 3}) << QSet<words::WordType>{};
        QTest::addRow("empty") << QJsonValue(QJsonArray{}) << QSet<words::WordType>{};
        QTest::addRow("two") << QJsonValue(QJsonArray{"ACADEMIC", "LINKING_WORD"})
                             << QSet<words::WordType>{words::WordType::Academic, words::WordType::LinkingWord};
    }
    void storedTypes()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QSet<words::WordType>, expected);
        TempDefaults d;
        if (!stored.isUndefined())
            d.defaults.set(TrainingPrefsStore::typesKey, stored);
        QCOMPARE(TrainingPrefsStore(d.defaults).prefs().types, expected);
    }

    void writesSaveBothKeysAndSignalOnlyChanges()
    {
        TempDefaults d;
        {
            TrainingPrefsStore store(d.defaults);
            QSignalSpy changed(&store, &TrainingPrefsStore::prefsChanged);
            // Writes back what was just read from an empty file, so no value differs and no signal
            // may come.
            store.setPrefs(store.prefs());
            QCOMPARE(changed.count(), 0);
            // Even an unchanged write saves both keys.
            QCOMPARE(d.defaults.string(TrainingPrefsStore::sizeKey), std::optional<QString>("firstNew"));
            QCOMPARE(d.defaults.value(TrainingPrefsStore::typesKey), QJsonValue(QJsonArray{}));
            // The toggle and the size change each alter one field, which gives one signal apiece
            // and 2 in total.
            store.toggleType(words::WordType::Collocation);
            store.setSize(SessionSize::N30);
            QCOMPARE(changed.count(), 2);
        }
        // The choice survives a restart (a new store over the same file).
        Defaults reread(d.defaults.filePath());
        // The first Defaults object is still alive here, so the values must have reached the file
        // already and cannot depend on its destructor.
        const TrainingPrefsStore again(reread);
        QCOMPARE(again.prefs(), (TrainingPrefs{SessionSize::N30, {words::WordType::Collocation}}));
    }

    void sheetChipsFollowAndWriteTheStore()
    {
        TempDefaults d;
        TrainingPrefsStore store(d.defaults);
        training::ui::TrainingPreferencesSheet sheet(store);
        QCOMPARE(sheet.sizeChip(SessionSize::FirstNew)->isSelected(), true);
        for (const words::WordType t : words::allWordTypes())
            QVERIFY(!sheet.typeChip(t)->isSelected());
        QStringList chipTexts;
        for (const SessionSize s : allSessionSizes())
            chipTexts << sheet.sizeChip(s)->text();
        // The expected order is that of allSessionSizes(), in which the default size is not
        // promised to come first.
        QCOMPARE(chipTexts, (QStringList{"First 10 words", "Reviews + 10 new", "10 words", "20 words", "30 words", "All words"}));

        // Idiom twice: selected, then not; both keys written on each tap.
        QSignalSpy changed(&store, &TrainingPrefsStore::prefsChanged);
        // The click runs the full circle: the chip changes the store, and the chip's look then has
        // to agree with it.
        QTest::mouseClick(sheet.typeChip(words::WordType::Idiom), Qt::LeftButton);
        QVERIFY(sheet.typeChip(words::WordType::Idiom)->isSelected());
        QCOMPARE(typesIn(d.defaults), QSet<words::WordType>{words::WordType::Idiom});
        QTest::mouseClick(sheet.typeChip(words::WordType::Idiom), Qt::LeftButton);
        QVERIFY(!sheet.typeChip(words::WordType::Idiom)->isSelected());
        // Removing the last type leaves an empty array under the key; the key itself stays.
        QCOMPARE(d.defaults.value(TrainingPrefsStore::typesKey), QJsonValue(QJsonArray{}));
        QCOMPARE(changed.count(), 2);

        // Reset after 20 and two types.
        QTest::mouseClick(sheet.sizeChip(SessionSize::N20), Qt::LeftButton);
        QTest::mouseClick(sheet.typeChip(words::WordType::Academic), Qt::LeftButton);
        QTest::mouseClick(sheet.typeChip(words::WordType::FalseFriend), Qt::LeftButton);
        // Sizes exclude each other, so choosing 20 must also deselect the default. Types add up
        // instead.
        QVERIFY(sheet.sizeChip(SessionSize::N20)->isSelected());
        QVERIFY(!sheet.sizeChip(SessionSize::FirstNew)->isSelected());
        QTest::mouseClick(sheet.resetButton(), Qt::LeftButton);
        QVERIFY(sheet.sizeChip(SessionSize::FirstNew)->isSelected());
        // Only one of the two type chips is looked at; the empty array below covers the other.
        QVERIFY(!sheet.typeChip(words::WordType::Academic)->isSelected());
        QCOMPARE(d.defaults.string(TrainingPrefsStore::sizeKey), std::optional<QString>("firstNew"));
        QCOMPARE(d.defaults.value(TrainingPrefsStore::typesKey), QJsonValue(QJsonArray{}));
    }

    void closingTheSheetKeepsTheChoice()
    {
        TempDefaults d;
        TrainingPrefsStore store(d.defaults);
        // Declared after the store, so the host is destroyed before the store that the sheet's
        // content refers to.
        QWidget host;
        host.resize(900, 800);
        vesk::ui::markSheetHost(&host);
        host.show();
        auto *content = new training::ui::TrainingPreferencesSheet(store);
        // The guarded pointer turns null when the sheet is deleted, which is how the test learns
        // that closing has finished.
        QPointer<vesk::ui::Sheet> sheet = vesk::ui::Sheet::present(&host, content);
        // The tap alone must save the choice; closing afterwards is not a confirmation and must
        // not undo it.
        QTest::mouseClick(content->sizeChip(SessionSize::N10), Qt::LeftButton);
        QTest::mouseClick(reinterpret_cast<QWidget *>(sheet->closeButton()), Qt::LeftButton);
        QTRY_VERIFY(sheet.isNull());
        QCOMPARE(store.prefs().size, SessionSize::N10);
        // A second Defaults over the same path reads the file afresh, so this checks the disk and
        // not the store's memory.
        QCOMPARE(Defaults(d.defaults.filePath()).string(TrainingPrefsStore::sizeKey), std::optional<QString>("10"));
    }
};

QTEST_MAIN(TstTrainingPrefs)
#include "tst_trainingprefs.moc"
