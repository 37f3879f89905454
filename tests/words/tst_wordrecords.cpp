/*
 * Checks that server JSON turns into the word records of the `words` namespace, and which
 * malformed input is refused. Most tests build an object, often with `wordJson` plus a few
 * changes, decode it through `APIClient::decodeEnvelope` or `decodedWord`, and compare fields.
 * Broken words must raise an `ApiError` for the whole answer, while an unreadable `type` merely
 * leaves the field empty. The remaining tests need no JSON: they cover source ids, enum wire
 * names, date parsing and the splitting of a translation text into variants. The tests share no
 * state, so they can run in whatever order.
 */
#include "WordFixture.h"

#include "core/net/APIClient.h"
#include "words/TranslationVariants.h"
#include "words/WordRecords.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// Puts the payload under a "data" key, the shape the tests hand to `decodeEnvelope`; a list and a
// single object are wrapped alike.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace

class TstWordRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a set of changes laid over a valid word. `kAbsent` makes the "missing" rows, as
    // distinct from a JSON null, which keeps the key.
    void wordFailsTheWholeList_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addRow("status in upper case") << QJsonObject{{"status", "LEARNING"}};
        QTest::addRow("unknown status") << QJsonObject{{"status", "mastered"}};
        QTest::addRow("progress as text") << QJsonObject{{"progress", "5"}};
        // 2.5 is a JSON number, yet it must fail instead of being cut to 2.
        QTest::addRow("progress not whole") << QJsonObject{{"progress", 2.5}};
        QTest::addRow("note count as text") << QJsonObject{{"note_count", "3"}};
        QTest::addRow("description as number") << QJsonObject{{"description", 4}};
        QTest::addRow("missing translation") << QJsonObject{{"translation", kAbsent}};
        QTest::addRow("null language") << QJsonObject{{"language", QJsonValue::Null}};
        QTest::addRow("missing translated_to") << QJsonObject{{"translated_to", kAbsent}};
        // The first source is good and the second has no `kind`. The fault lies two levels down,
        // in a source within a word within the list, and must still fail the list.
        QTest::addRow("one bad source") << QJsonObject{{"sources", QJsonArray{QJsonObject{{"kind", "book"}}, QJsonObject{{"page_id", "p1"}}}}};
        QTest::addRow("source page number as text") << QJsonObject{{"sources", QJsonArray{QJsonObject{{"kind", "book"}, {"page_num", "3"}}}}};
        QTest::addRow("sources not a list") << QJsonObject{{"sources", QJsonObject{}}};
    }
    void wordFailsTheWholeList()
    {
        QFETCH(QJsonObject, changes);
        // The broken word sits between two good ones, so a decoder that skipped bad entries and
        // returned "a" and "c" would reach the `QFAIL` below.
        const QJsonArray list{wordJson("a"), wordJson("b", changes), wordJson("c")};
        try {
            APIClient::decodeEnvelope<QList<words::Word>>(envelope(list));
            QFAIL("the list decoded");
        } catch (const ApiError &e) {
            // The kind matters as well as the type: bad content has to be distinguishable from,
            // say, a refused address, which is also an `ApiError`.
            QCOMPARE(e.kind(), ApiError::Kind::Decoding);
        }
    }

    // Unlike `status`, `type` may hold something unknown without costing the user the word.
    // Matching is case-sensitive: "idiom" gives no type, "IDIOM" gives `Idiom`.
    void typeIsLenient_data()
    {
        QTest::addColumn<QJsonValue>("type");
        QTest::addColumn<int>("expected"); // -1: no type
        QTest::addRow("lower case") << QJsonValue("idiom") << -1;
        QTest::addRow("number") << QJsonValue(7) << -1;
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << -1;
        QTest::addRow("missing") << kAbsent << -1;
        QTest::addRow("object") << QJsonValue(QJsonObject{}) << -1;
        QTest::addRow("IDIOM") << QJsonValue("IDIOM") << int(words::WordType::Idiom);
        QTest::addRow("LINKING_WORD") << QJsonValue("LINKING_WORD") << int(words::WordType::LinkingWord);
    }
    void typeIsLenient()
    {
        QFETCH(QJsonValue, type);
        QFETCH(int, expected);
        const words::Word w = decodedWord(wordJson("a", {{"type", type}}));
        // The sentinel -1 works because the enum values used here convert to zero or more. `Idiom`
        // must therefore give a filled optional, and "idiom" an empty one.
        QCOMPARE(w.type.has_value(), expected >= 0);
        // Reading `*w.type` from an empty optional would be undefined behaviour, so the value is
        // compared just for rows that expect one.
        if (expected >= 0)
            QCOMPARE(int(*w.type), expected);
    }

    void allFieldsDecodeFromEitherKeyForm_data()
    {
        QTest::addColumn<bool>("camel");
        QTest::addRow("snake_case") << false;
        QTest::addRow("camelCase") << true;
    }
    void allFieldsDecodeFromEitherKeyForm()
    {
        QFETCH(bool, camel);
        // Picks one spelling for the whole object: with `camel` false, `k("page_num", "pageNum")`
        // gives "page_num". Keys written without `k` read the same in both forms.
        auto k = [camel](const char *snake, const char *camelKey) { return QString::fromLatin1(camel ? camelKey : snake); };
        // The zero `note_count` checks that zero is kept as a value, and `unknown_key` checks that
        // an extra key does no harm.
        QJsonObject o{{"id", "w1"},
                      {"word", "run out of"},
                      {"translation", "заканчиваться"},
                      {"description", "d"},
                      {"status", "learned"},
                      {"progress", 100},
                      {"tip", "t"},
                      {"transcription", "rʌn"},
                      {"example", "e"},
                      {"origin", "o"},
                      {"language", "en"},
                      {k("translated_to", "translatedTo"), "ru"},
                      {"type", "PHRASAL_VERB"},
                      {k("created_at", "createdAt"), "2024-05-01T10:20:30Z"},
                      {k("last_reviewed_at", "lastReviewedAt"), "2024-05-02T10:20:30Z"},
                      {k("review_stage", "reviewStage"), 3},
                      {k("next_review_at", "nextReviewAt"), "2024-05-09T10:20:30Z"},
                      {"sources", QJsonArray{QJsonObject{{"kind", "book"}, {k("book_id", "bookId"), "b1"}, {k("book_title", "bookTitle"), "T"},
                                                         {k("page_id", "pageId"), "p1"}, {k("page_num", "pageNum"), 4}, {k("page_label", "pageLabel"), "iv"}}}},
                      {k("note_count", "noteCount"), 0},
                      {"unknown_key", true}};
        const words::Word w = decodedWord(o);
        QCOMPARE(w.translatedTo, "ru");
        QCOMPARE(w.status, words::WordStatus::Learned);
        QCOMPARE(*w.type, words::WordType::PhrasalVerb);
        QCOMPARE(w.reviewStage, 3);
        // The date comes back as the text that was sent; turning it into a time is left to
        // `dateOrDistantPast`, tested further down.
        QCOMPARE(w.nextReviewAt, "2024-05-09T10:20:30Z");
        QCOMPARE(w.noteCount, 0);
        QCOMPARE(w.sources->size(), 1);
        const words::WordSource s = w.sources->first();
        QCOMPARE(s.bookId, "b1");
        QCOMPARE(s.pageNum, 4);
        QCOMPARE(s.pageLabel, "iv");

        const words::Word bare = decodedWord(wordJson("w2"));
        // Fields left out of the JSON stay empty optionals, not zero or an empty string.
        QVERIFY(!bare.noteCount && !bare.sources && !bare.description && !bare.reviewStage);
        // An empty list in the JSON is a filled optional holding no sources, which differs from
        // the absent `sources` of `bare` above.
        QVERIFY(decodedWord(wordJson("w3", {{"sources", QJsonArray{}}})).sources->isEmpty());
    }

    // Changes one thing at a time against an otherwise equal word, so a field dropped from the
    // comparison shows up. A new field in the record needs a similar line here.
    void equalityCoversEveryField()
    {
        const QJsonArray twoSources{QJsonObject{{"kind", "book"}, {"page_id", "p1"}}, QJsonObject{{"kind", "claude"}}};
        const words::Word w = decodedWord(wordJson("a", {{"sources", twoSources}, {"progress", 10}}));
        QCOMPARE(decodedWord(wordJson("a", {{"sources", twoSources}, {"progress", 10}})), w);
        // Equal words must hash alike, or a lookup in a `QSet` or `QHash` could miss them.
        // Different words may still share a hash, so that is not tested.
        QCOMPARE(qHash(decodedWord(wordJson("a", {{"sources", twoSources}, {"progress", 10}}))), qHash(w));
        QVERIFY(!(decodedWord(wordJson("a", {{"sources", twoSources}, {"progress", 11}})) == w));
        // The order of the sources counts: the same two in reverse make a different word.
        const QJsonArray swapped{twoSources[1], twoSources[0]};
        QVERIFY(!(decodedWord(wordJson("a", {{"sources", swapped}, {"progress", 10}})) == w));
        // A count of zero and no count at all must compare as different.
        QVERIFY(!(decodedWord(wordJson("a", {{"note_count", 0}})) == decodedWord(wordJson("a"))));
        QVERIFY(!(decodedWord(wordJson("a", {{"type", "IDIOM"}})) == decodedWord(wordJson("a"))));
    }

    void sourceIdentity()
    {
        // The page id identifies a source when there is one; otherwise the kind stands in, as on
        // the next line.
        QCOMPARE((words::WordSource{.kind = "book", .pageId = "p1"}).id(), "p1");
        QCOMPARE((words::WordSource{.kind = "book"}).id(), "book");
    }

    void enumerationsRoundTrip()
    {
        QStringList wires;
        for (words::WordStatus s : words::allWordStatuses())
            wires << json::EnumCodec<words::WordStatus>::toWire(s);
        // Comparing the joined list fixes the order of `allWordStatuses()` as well as the wire
        // names.
        QCOMPARE(wires, QStringList({"new", "learning", "learned", "postponed"}));
        for (words::WordType t : words::allWordTypes())
            QCOMPARE(json::EnumCodec<words::WordType>::fromWire(json::EnumCodec<words::WordType>::toWire(t)), t);
        // The loop above would also pass if a type were missing from the list, so the size is
        // checked separately.
        QCOMPARE(words::allWordTypes().size(), 7);
        // Label keys do not follow the wire names: `PHRASAL_VERB` has the key "wordType.phrasal",
        // without the second word.
        QCOMPARE(labelKey(words::WordType::PhrasalVerb), "wordType.phrasal");
        QCOMPARE(labelKey(words::WordType::LinkingWord), "wordType.linking");
        QCOMPARE(labelKey(words::WordType::FalseFriend), "wordType.falseFriend");
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: sorts as the distant past
        const QDateTime base(QDate(2024, 5, 1), QTime(10, 20, 30), QTimeZone::utc());
        QTest::addRow("fraction") << "2024-05-01T10:20:30.123Z" << base.addMSecs(123);
        QTest::addRow("whole seconds") << "2024-05-01T10:20:30Z" << base;
        // 12:20:30 at two hours ahead of UTC is 10:20:30 UTC, the same instant as `base`. The next
        // row leaves out the colon of the offset.
        QTest::addRow("offset with colon") << "2024-05-01T12:20:30+02:00" << base;
        QTest::addRow("offset without colon") << "2024-05-01T12:20:30+0200" << base;
        // A date without a time is not accepted as midnight; it falls back like plain text does.
        QTest::addRow("date only") << "2024-05-01" << QDateTime();
        QTest::addRow("empty") << "" << QDateTime();
        QTest::addRow("word") << "hello" << QDateTime();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime got = words::dateOrDistantPast(text);
        // An invalid `expected` means the fallback, so one column serves both kinds of row.
        QCOMPARE(got, expected.isValid() ? expected : json::distantPast());
        QVERIFY(words::dateOrDistantPast(std::nullopt) == json::distantPast());
    }

    void serviceRecords()
    {
        // Quick add: "exists" without a word decodes; a word with a bad status fails the result.
        const auto exists = APIClient::decodeEnvelope<words::QuickAddResult>(envelope(QJsonObject{{"status", "exists"}}));
        QVERIFY(exists.exists() && !exists.word);
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<words::QuickAddResult>(
            envelope(QJsonObject{{"status", "saved"}, {"word", wordJson("a", {{"status", "mastered"}})}})));
        const auto notEnglish = APIClient::decodeEnvelope<words::QuickAddResult>(envelope(QJsonObject{
            {"status", "not_english"}, {"suggestions", QJsonArray{QJsonObject{{"word", "cat"}, {"translation", "кот"}}}}}));
        QVERIFY(notEnglish.notEnglish());
        // The id joins word and translation with a bar.
        QCOMPARE(notEnglish.suggestions->first().id(), "cat|кот");

        // Practice: gain is required, event is not.
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<words::PracticeResult>(envelope(QJsonObject{{"word", wordJson("a")}})));
        // A negative gain is valid and keeps its sign.
        const auto practice = APIClient::decodeEnvelope<words::PracticeResult>(envelope(QJsonObject{{"word", wordJson("a")}, {"gain", -2}}));
        QCOMPARE(practice.gain, -2);
        QVERIFY(!practice.event);

        // Search hits: identity is term and source; a null existing id means "not saved".
        const auto hits = APIClient::decodeEnvelope<QList<words::SearchHit>>(envelope(QJsonArray{
            QJsonObject{{"term", "run"}, {"translation", "бежать"}, {"source", "dictionary"}, {"existing_word_id", QJsonValue::Null}},
            QJsonObject{{"term", "run"}, {"translation", "бег"}, {"source", "ai"}, {"existingWordId", "w1"}}}));
        // Both hits have the term "run", so the source alone must keep their ids apart. They also
        // spell the existing id key differently, which covers both forms.
        QVERIFY(hits[0].id() != hits[1].id());
        QCOMPARE(hits[0].id(), "run|dictionary");
        QVERIFY(!hits[0].existingWordId);
        QCOMPARE(hits[1].existingWordId, "w1");

        const auto translated = APIClient::decodeEnvelope<words::TranslateResult>(
            envelope(QJsonObject{{"word", "go"}, {"translation", "идти"}, {"detected_lang", "en"}}));
        QCOMPARE(translated.detectedLang, "en");
        // An empty object is a valid answer here and gives a result without an id.
        QVERIFY(!APIClient::decodeEnvelope<words::AddWordResult>(envelope(QJsonObject{})).id);
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<QList<words::RecentSearch>>(envelope(QJsonArray{QJsonObject{{"id", 1}, {"query", "x"}}})));
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<words::WordNote>(envelope(QJsonObject{{"id", "n"}, {"author", "user"}, {"text", "t"}})));
    }

    void translationVariants_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("variants");
        QTest::addColumn<QString>("note"); // "<none>" for no note
        const QString none = "<none>";
        // Parts split at the semicolon and lose their "1)" marks, and the closing bracket becomes
        // the note. The primary is the whole first part, "дом, здание", while the variants are
        // split at commas too, giving three.
        QTest::addRow("numbered senses") << "1) дом, здание; 2) жильё (устар.)" << "дом, здание" << QStringList{"дом", "здание", "жильё"} << "устар.";
        // A colon starts a note when an equals sign follows in the text; the next row has none and
        // stays whole.
        QTest::addRow("colon note") << "бежать: run = move fast" << "бежать" << QStringList{"бежать"} << "run = move fast";
        QTest::addRow("colon without equals") << "бежать: быстро" << "бежать: быстро" << QStringList{"бежать: быстро"} << none;
        // A bracket at the start is removed without becoming a note, unlike one that follows some
        // text.
        QTest::addRow("leading bracket") << "(разг.) тачка" << "тачка" << QStringList{"тачка"} << none;
        QTest::addRow("bracket inside") << "дом (здание) большой" << "дом большой" << QStringList{"дом большой"} << "здание) большой";
        QTest::addRow("unclosed bracket") << "дом, жильё (устар" << "дом, жильё" << QStringList{"дом", "жильё"} << "устар";
        // Removing the brackets would leave nothing, so the input itself is kept. An empty input
        // likewise gives one empty variant, not an empty list.
        QTest::addRow("only brackets") << "()" << "()" << QStringList{"()"} << none;
        QTest::addRow("empty") << "" << "" << QStringList{""} << none;
        QTest::addRow("plain") << "  кот \n" << "кот" << QStringList{"кот"} << none;
        QTest::addRow("collapsed white space") << "большой\t  дом" << "большой дом" << QStringList{"большой дом"} << none;
        QTest::addRow("no-break space collapsed") << "большой\u00a0дом" << "большой дом" << QStringList{"большой дом"} << none;
        QTest::addRow("two plain spaces collapsed") << "большой  дом; кот" << "большой дом" << QStringList{"большой дом", "кот"} << none;
        // The white space before "2)" has to go first, or the number would not be found at the
        // start of the part.
        QTest::addRow("number after a tab") << "кот; \t2) пёс" << "кот" << QStringList{"кот", "пёс"} << none;
        QTest::addRow("number without bracket stays") << "1. дом" << "1. дом" << QStringList{"1. дом"} << none;
        QTest::addRow("repeats stay") << "дом, дом" << "дом, дом" << QStringList{"дом", "дом"} << none;
        QTest::addRow("trailing commas and empty parts") << "кот,,; ; пёс," << "кот" << QStringList{"кот", "пёс"} << none;
        QTest::addRow("second of two") << "яблоко; яблоня" << "яблоко" << QStringList{"яблоко", "яблоня"} << none;
    }
    void translationVariants()
    {
        QFETCH(QString, input);
        QFETCH(QString, primary);
        QFETCH(QStringList, variants);
        QFETCH(QString, note);
        const auto got = vesk::words::translationVariants(input);
        QCOMPARE(got.primary, primary);
        QCOMPARE(got.variants, variants);
        // `value_or` maps a missing note to the marker used in the rows, so an empty note would
        // still differ from none.
        QCOMPARE(got.note.value_or("<none>"), note);
        // The shortcut must agree with the full split for each row.
        QCOMPARE(vesk::words::primaryVariant(input), primary);
    }
};

// Supplies a `main` with a `QCoreApplication`, so no display is needed. The moc include after it
// is required because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(TstWordRecords)
#include "tst_wordrecords.moc"
