#include "support/TestServices.h"
#include "core/Shared.h"
#include "core/i18n/Localization.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QByteArray kEnglish = R"({
  "common": {"close": "Close", "back": "Back"},
  "words": {"filters": {"title": "Filters"}, "count": "{{count}} of {{total}}", "twice": "{{count}} of {{count}}"},
  "number": 3, "flag": true, "nothing": null, "list": ["hidden", {"deep": "hidden"}],
  "only": {"english": "English only"}
})";
const QByteArray kRussian = R"({
  "common": {"close": "Закрыть", "back": "Назад"},
  "words": {"count": "{{count}} из {{total}}"}
})";
} // namespace

class TstLocalization : public QObject
{
    Q_OBJECT

    // A folder with en.json and, when given, ru.json.
    static std::unique_ptr<QTemporaryDir> tables(const QByteArray &en, std::optional<QByteArray> ru)
    {
        auto dir = std::make_unique<QTemporaryDir>();
        writeFile(dir->filePath("en.json"), en);
        if (ru)
            writeFile(dir->filePath("ru.json"), *ru);
        return dir;
    }

private Q_SLOTS:
    void rawValuesAndLocales()
    {
        QCOMPARE(appLangFromRaw("en"), AppLang::en);
        QCOMPARE(appLangFromRaw("ru"), AppLang::ru);
        QCOMPARE(appLangFromRaw("RU"), std::nullopt);
        QCOMPARE(appLangFromRaw(" ru"), std::nullopt);
        QCOMPARE(appLangFromRaw(""), std::nullopt);
        QCOMPARE(rawValue(AppLang::ru), "ru");
        QCOMPARE(appLangForLocale(QLocale("ru_RU")), AppLang::ru);
        QCOMPARE(appLangForLocale(QLocale("ru_UA")), AppLang::ru);
        QCOMPARE(appLangForLocale(QLocale("uk_UA")), AppLang::en);
        QCOMPARE(appLangForLocale(QLocale("de_DE")), AppLang::en);
        QCOMPARE(appLangForLocale(QLocale::c()), AppLang::en);
    }

    void flatteningKeepsOnlyStringLeaves()
    {
        StringTable t;
        flattenStrings(QJsonDocument::fromJson(kEnglish).object(), QString(), t);
        QCOMPARE(t.value("words.filters.title"), "Filters");
        QCOMPARE(t.value("common.close"), "Close");
        for (const char *absent : {"number", "flag", "nothing", "list", "list.0", "list.deep", "common"})
            QVERIFY2(!t.contains(absent), absent);
        QCOMPARE(t.size(), 6);
    }

    void lookUpFallsBackToEnglishThenTheKey()
    {
        auto dir = tables(kEnglish, kRussian);
        Localization loc(dir->path());
        loc.setCurrentLang(AppLang::ru);
        QCOMPARE(loc.text("common.close"), "Закрыть");
        QCOMPARE(loc.text("only.english"), "English only");
        QCOMPARE(loc.text("no.such.key"), "no.such.key");
        QCOMPARE(loc.text("common.close", {}, AppLang::en), "Close"); // one look-up only
        QCOMPARE(loc.currentLang(), AppLang::ru);
        QCOMPARE(loc.text("Common.Close"), "Common.Close"); // keys are case-sensitive
    }

    // Area files under <lang>/ join the main table; a broken one costs only its own texts.
    void areaFilesJoinTheTable()
    {
        auto dir = tables(kEnglish, kRussian);
        QVERIFY(QDir(dir->path()).mkpath("en"));
        QVERIFY(QDir(dir->path()).mkpath("ru"));
        writeFile(dir->filePath("en/books.json"), "{\"books\": {\"title\": \"Books\"}}");
        writeFile(dir->filePath("ru/books.json"), "{\"books\": {\"title\": \"Книги\"}}");
        writeFile(dir->filePath("ru/broken.json"), "{\"games\": {\"title\": \"Иг");
        Localization loc(dir->path());
        QCOMPARE(loc.text("books.title", {}, AppLang::en), "Books");
        QCOMPARE(loc.text("books.title", {}, AppLang::ru), "Книги");
        QCOMPARE(loc.text("common.close", {}, AppLang::ru), "Закрыть");
        QCOMPARE(loc.text("games.title", {}, AppLang::ru), "games.title");
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<LocalizedArgs>("args");
        QTest::addColumn<QString>("expected");
        QTest::addRow("two names") << "words.count" << LocalizedArgs{{"count", 3}, {"total", 12}} << "3 of 12";
        QTest::addRow("same name twice") << "words.twice" << LocalizedArgs{{"count", 7}} << "7 of 7";
        QTest::addRow("missing argument stays") << "words.count" << LocalizedArgs{{"count", 3}} << "3 of {{total}}";
        QTest::addRow("extra argument ignored") << "common.close" << LocalizedArgs{{"count", 3}} << "Close";
        QTest::addRow("argument text is not substituted again")
            << "words.count" << LocalizedArgs{{"count", "{{total}}"}, {"total", "{{count}}"}} << "{{total}} of {{count}}";
        QTest::addRow("argument equal to its own placeholder")
            << "words.twice" << LocalizedArgs{{"count", "{{count}}"}} << "{{count}} of {{count}}";
        QTest::addRow("key itself is substituted") << "unknown {{v}}" << LocalizedArgs{{"v", "1.2"}} << "unknown 1.2";
        QTest::addRow("extra brace") << "{{{v}}}" << LocalizedArgs{{"v", "x"}} << "{x}";
        QTest::addRow("unclosed") << "a {{v" << LocalizedArgs{{"v", "x"}} << "a {{v";
    }

    void placeholders()
    {
        QFETCH(QString, key);
        QFETCH(LocalizedArgs, args);
        QFETCH(QString, expected);
        auto dir = tables(kEnglish, kRussian);
        Localization loc(dir->path());
        QCOMPARE(loc.text(key, args, AppLang::en), expected);
    }

    void unusableRussianTableGivesEnglishEverywhere_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("russian");
        QTest::addRow("malformed") << std::optional<QByteArray>("{\"common\": {\"close\": \"Закр");
        QTest::addRow("top-level array") << std::optional<QByteArray>("[\"Закрыть\"]");
        QTest::addRow("missing") << std::optional<QByteArray>();
    }

    void unusableRussianTableGivesEnglishEverywhere()
    {
        QFETCH(std::optional<QByteArray>, russian);
        auto dir = tables(kEnglish, russian);
        Localization loc(dir->path());
        loc.setCurrentLang(AppLang::ru);
        QCOMPARE(loc.text("common.close"), "Close");
        QCOMPARE(loc.text("words.count", {{"count", 1}, {"total", 2}}), "1 of 2");
        QVERIFY(loc.table(AppLang::ru).isEmpty());
        // Not looked for again: a good file appearing later changes nothing in this run.
        writeFile(dir->filePath("ru.json"), kRussian);
        QCOMPARE(loc.text("common.close"), "Close");
    }

    void noTablesAtAllGiveTheKey()
    {
        QTemporaryDir empty;
        Localization loc(empty.path());
        QCOMPARE(loc.text("common.close", {{"x", 1}}), "common.close");
    }

    void languageChangeSignalsOnlyRealChanges()
    {
        QTemporaryDir empty;
        Localization loc(empty.path());
        loc.setCurrentLang(AppLang::en);
        QSignalSpy spy(&loc, &Localization::languageChanged);
        loc.setCurrentLang(AppLang::en);
        QCOMPARE(spy.size(), 0);
        loc.setCurrentLang(AppLang::ru);
        loc.setCurrentLang(AppLang::ru);
        QCOMPARE(spy.size(), 1);
    }

    void sharedInstanceServesTheFreeFunction()
    {
        auto dir = tables(kEnglish, kRussian);
        Localization loc(dir->path());
        loc.setCurrentLang(AppLang::ru);
        Localization::setShared(&loc);
        QCOMPARE(localized("common.back"), "Назад");
        QCOMPARE(localized("words.count", {{"count", 2}, {"total", 5}}, AppLang::en), "2 of 5");
        Localization::setShared(nullptr);
        QVERIFY(!SharedSlot<Localization>::installed());
        test::reinstallTestServices();
    }

    // The shipped tables: both parse, hold the same keys, and use the same placeholders.
    void shippedTablesMatch()
    {
        Localization loc; // ":/i18n"
        const StringTable en = loc.table(AppLang::en);
        const StringTable ru = loc.table(AppLang::ru);
        QVERIFY(!en.isEmpty());
        auto enKeys = en.keys();
        auto ruKeys = ru.keys();
        std::sort(enKeys.begin(), enKeys.end());
        std::sort(ruKeys.begin(), ruKeys.end());
        QCOMPARE(ruKeys, enKeys);

        static const QRegularExpression placeholder(QStringLiteral("\\{\\{[^}]*\\}\\}"));
        auto names = [](const QString &text) {
            QStringList out;
            for (const auto &m : placeholder.globalMatch(text))
                out << m.captured();
            out.sort();
            return out;
        };
        for (const QString &key : enKeys) {
            QVERIFY2(!en.value(key).trimmed().isEmpty(), qPrintable(key));
            QVERIFY2(!ru.value(key).trimmed().isEmpty(), qPrintable(key));
            QVERIFY2(names(en.value(key)) == names(ru.value(key)), qPrintable(key));
        }
        QCOMPARE(loc.text("macHome.updateBody", {{"v", "2.1"}}, AppLang::ru), "Версия 2.1 готова к загрузке.");
    }
};

QTEST_GUILESS_MAIN(TstLocalization)
#include "tst_localization.moc"
