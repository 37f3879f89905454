#include "support/TestServices.h"
#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/i18n/QtTranslations.h"
#include "core/net/APIError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

    // Area files under <lang>/ join the main table; a broken one costs only its own texts, and
    // only files ending in .json are read.
    void areaFilesJoinTheTable()
    {
        auto dir = tables(kEnglish, kRussian);
        QVERIFY(QDir(dir->path()).mkpath("en"));
        QVERIFY(QDir(dir->path()).mkpath("ru"));
        writeFile(dir->filePath("en/books.json"), "{\"books\": {\"title\": \"Books\"}}");
        writeFile(dir->filePath("ru/books.json"), "{\"books\": {\"title\": \"Книги\"}}");
        writeFile(dir->filePath("ru/broken.json"), "{\"games\": {\"title\": \"Иг");
        writeFile(dir->filePath("ru/books.json~"), "{\"books\": {\"title\": \"Старое\"}}");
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

    // A noun after a number takes the number's form: English one/other, Russian one/few/many.
    void pluralNouns_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QVariant>("n");
        QTest::addColumn<QString>("expected");
        const int en = int(AppLang::en);
        const int ru = int(AppLang::ru);
        QTest::addRow("en 0") << en << QVariant(0) << "0 books · 0 pages";
        QTest::addRow("en 1") << en << QVariant(1) << "1 book · 1 page";
        QTest::addRow("en 2") << en << QVariant(2) << "2 books · 2 pages";
        QTest::addRow("en 21") << en << QVariant(21) << "21 books · 21 pages";
        QTest::addRow("en, a number given as text") << en << QVariant("1") << "1 book · 1 page";
        QTest::addRow("ru 1") << ru << QVariant(1) << "1 книга · 1 страница";
        QTest::addRow("ru 3") << ru << QVariant(3) << "3 книги · 3 страницы";
        QTest::addRow("ru 5") << ru << QVariant(5) << "5 книг · 5 страниц";
        QTest::addRow("ru 11") << ru << QVariant(11) << "11 книг · 11 страниц";
        QTest::addRow("ru 12") << ru << QVariant(12) << "12 книг · 12 страниц";
        QTest::addRow("ru 21") << ru << QVariant(21) << "21 книга · 21 страница";
        QTest::addRow("ru 22") << ru << QVariant(22) << "22 книги · 22 страницы";
        QTest::addRow("ru 111") << ru << QVariant(111) << "111 книг · 111 страниц";
        QTest::addRow("ru 0") << ru << QVariant(0) << "0 книг · 0 страниц";
        QTest::addRow("no number: left as it is") << en << QVariant("many") << "many {{n:book|books}} · many {{n:page|pages}}";
    }
    void pluralNouns()
    {
        QFETCH(int, lang);
        QFETCH(QVariant, n);
        QFETCH(QString, expected);
        auto dir = tables(R"({"shelf": {"count": "{{n}} {{n:book|books}} · {{n}} {{n:page|pages}}"}})",
                          R"({"shelf": {"count": "{{n}} {{n:книга|книги|книг}} · {{n}} {{n:страница|страницы|страниц}}"}})");
        Localization loc(dir->path());
        QCOMPARE(loc.text("shelf.count", {{"n", n}}, AppLang(lang)), expected);
    }

    // An English text shown in Russian (its key missing there) keeps English nouns.
    void pluralOfTheFallbackText()
    {
        auto dir = tables(R"({"shelf": {"count": "{{n}} {{n:book|books}}"}})", R"({})");
        Localization loc(dir->path());
        QCOMPARE(loc.text("shelf.count", {{"n", 21}}, AppLang::ru), "21 books");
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

    // Qt's own texts and the network's failures follow the interface language, both ways; dates
    // the program writes take the interface language's names.
    void qtAndNetworkTextsFollowTheInterfaceLanguage()
    {
        Localization loc; // ":/i18n"
        Localization::setShared(&loc);
        QtTranslations qtTexts(loc);
        const TransportError lost(TransportError::Kind::Network, QNetworkReply::RemoteHostClosedError, QString());
        const TransportError late(TransportError::Kind::TimedOut, QNetworkReply::TimeoutError, QString());
        QVERIFY(!qtTexts.isInstalled());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
        QCOMPARE(lost.description(), "The network connection was lost.");
        QCOMPARE(interfaceLocale().toString(QDate(2026, 12, 15), "dddd, d MMMM"), "Tuesday, 15 December");

        loc.setCurrentLang(AppLang::ru);
        QVERIFY(qtTexts.isInstalled());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), "Перейти к:");
        QCOMPARE(lost.description(), "Сетевое соединение потеряно.");
        QCOMPARE(late.description(), "Превышено время ожидания запроса.");
        QCOMPARE(interfaceLocale().toString(QDate(2026, 12, 15), "dddd, d MMMM"), "вторник, 15 декабря");

        loc.setCurrentLang(AppLang::en);
        QVERIFY(!qtTexts.isInstalled());
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
        QCOMPARE(lost.description(), "The network connection was lost.");
        Localization::setShared(nullptr);
        test::reinstallTestServices();
    }

    // The program's failure texts are said in the interface language, and Qt's own words for a
    // failed transfer ("Insecure redirect", "Too many redirects") are never shown.
    void failureTextsFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        const auto row = [](const char *name, int index, const char *english, const char *russian) {
            QTest::addRow("%s", name) << index << QString::fromUtf8(english) << QString::fromUtf8(russian);
        };
        row("status 500", 0, "Server error (500)", "Ошибка сервера (500)");
        row("redirect not followed", 1, "The server sent the request on to another address, and VESK didn’t follow it.",
            "Сервер перенаправил запрос на другой адрес, и VESK не стал по нему переходить.");
        row("the server's own failure", 2, "Server error (503)", "Ошибка сервера (503)");
        row("unreadable answer", 3, "The server’s answer couldn’t be read.", "Не удалось прочитать ответ сервера.");
        row("invalid address", 4, "Invalid URL", "Неверный адрес");
        row("session over", 5, "Please sign in again", "Войдите снова");
        row("answer too large", 6, "The server's answer was too large (over 4 kB).",
            "Ответ сервера оказался слишком большим (больше 4 kB).");
        row("insecure redirect", 7, "The server sent the request on to another address, and VESK didn’t follow it.",
            "Сервер перенаправил запрос на другой адрес, и VESK не стал по нему переходить.");
        row("too many redirects", 8, "The server redirected the request too many times.",
            "Сервер перенаправлял запрос слишком много раз.");
        row("proxy", 9, "Could not connect to the server through the proxy.", "Не удалось подключиться к серверу через прокси.");
        row("protocol failure", 10, "A network error occurred.", "Произошла ошибка сети.");
        row("the server's reason", 11, "Name taken", "Name taken");
    }
    void failureTextsFollowTheInterfaceLanguage()
    {
        QFETCH(int, index);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        using N = QNetworkReply::NetworkError;
        const auto network = [](N code, const char *qtWords) {
            return std::make_shared<TransportError>(TransportError::Kind::Network, code, QString::fromLatin1(qtWords));
        };
        const QList<std::shared_ptr<Error>> errors{
            std::make_shared<ApiError>(ApiError::http(500)),
            std::make_shared<ApiError>(ApiError::http(307)),
            std::make_shared<ApiError>(ApiError::http(503, QStringLiteral("Tutor is busy"))),
            std::make_shared<ApiError>(ApiError::decoding(QStringLiteral("missing key"))),
            std::make_shared<ApiError>(ApiError::invalidUrl()),
            std::make_shared<ApiError>(ApiError::unauthorized()),
            std::make_shared<ApiError>(ApiError::tooLarge(200, 4096)),
            network(N::InsecureRedirectError, "Insecure redirect"),
            network(N::TooManyRedirectsError, "Too many redirects"),
            network(N::ProxyConnectionRefusedError, "Proxy refused"),
            network(N::ProtocolFailure, "Protocol failure"),
            std::make_shared<ApiError>(ApiError::http(409, QStringLiteral("Name taken"))),
        };
        Localization loc; // ":/i18n"
        Localization::setShared(&loc);
        const auto restore = qScopeGuard([] {
            Localization::setShared(nullptr);
            test::reinstallTestServices();
        });
        const Error &error = *errors.at(index);
        loc.setCurrentLang(AppLang::en);
        QCOMPARE(describe(error), english);
        loc.setCurrentLang(AppLang::ru);
        QCOMPARE(describe(error), russian);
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

        // A plural placeholder counts by its name: its noun forms differ between languages.
        static const QRegularExpression placeholder(QStringLiteral("\\{\\{[^}:]*"));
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
        QCOMPARE(loc.text("macHome.booksCount", {{"n", 1}}, AppLang::en), "1 book");
        QCOMPARE(loc.text("macHome.booksCount", {{"n", 3}}, AppLang::ru), "3 книги");
    }
};

QTEST_GUILESS_MAIN(TstLocalization)
#include "tst_localization.moc"
