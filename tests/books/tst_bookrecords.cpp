/*
 * Feeds hand-written JSON to the two decoders of APIClient and checks which answers become
 * records, which are refused as a whole, and how the records compare and hash afterwards. No
 * backend is started: the bytes go straight into decodeEnvelope() or decodeBare(), and a small
 * helper turns a thrown decoding error into a bool the checks can use. Slots ending in _data
 * supply rows to the slot of the same name, which QTest runs once per row. The last slots leave
 * JSON aside and work on records built in memory.
 */
#include "books/BookRecords.h"
#include "core/net/APIClient.h"

#include <QTest>

using namespace vesk;
using namespace vesk::books;

namespace {

// Plain concatenation without escaping, so `data` has to be JSON text already: "[]" gives
// {"data":[]}, while a bare word would give a malformed answer.
QByteArray envelope(const QByteArray &data)
{
    return "{\"data\":" + data + "}";
}

// Whether decoding `bytes` as an envelope of T fails as a decoding error.
template<typename T>
bool failsDecoding(const QByteArray &bytes)
{
    // Only ApiError is caught. An ApiError of another kind gives false, just as a successful
    // decode does, and an exception of another type leaves the helper and fails the test.
    try {
        APIClient::decodeEnvelope<T>(bytes);
        return false;
    } catch (const ApiError &e) {
        return e.kind() == ApiError::Kind::Decoding;
    }
}

BookVocabItem item(const QString &term)
{
    BookVocabItem v;
    v.id = term;
    v.term = term;
    return v;
}

} // namespace

class TstBookRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each member starts with its own comma because it is spliced in behind the term; the
    // "missing" row adds nothing at all. Only the exact raw value is taken: a different case, a
    // leading space, a number or null leaves the category empty, and the item still decodes.
    void categoryIsLenient_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("hasCategory");
        QTest::addRow("lower case") << QByteArray(R"(,"category":"idiom")") << false;
        QTest::addRow("a number") << QByteArray(R"(,"category":3)") << false;
        QTest::addRow("null") << QByteArray(R"(,"category":null)") << false;
        QTest::addRow("missing") << QByteArray() << false;
        QTest::addRow("with spaces") << QByteArray(R"(,"category":" IDIOM")") << false;
        QTest::addRow("exact raw value") << QByteArray(R"(,"category":"IDIOM")") << true;
    }
    void categoryIsLenient()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, hasCategory);
        // For the row "a number" the envelope holds {"id":"v1","term":"t","category":3}. A throw
        // here would fail the row, so reaching the comparison already shows that the odd category
        // did no harm to the item.
        const auto v = APIClient::decodeEnvelope<BookVocabItem>(envelope(R"({"id":"v1","term":"t")" + member + "}"));
        QCOMPARE(v.category.has_value(), hasCategory);
        if (hasCategory)
            QCOMPARE(*v.category, VocabCategory::Idiom);
    }

    void everyCategoryRoundTrips()
    {
        // The loop below only sees what allVocabCategories() returns, so the fixed count is what
        // notices a category left out of that list. Adding a category means changing the 7.
        QCOMPARE(allVocabCategories().size(), 7);
        for (VocabCategory c : allVocabCategories())
            QCOMPARE(vocabCategoryFromRaw(rawValue(c)).value(), c);
        QCOMPARE(rawValue(VocabCategory::LinkingWord), "LINKING_WORD");
        // On its own the category is strict.
        QVERIFY(failsDecoding<VocabCategory>(envelope(R"("idiom")")));
    }

    void oneBadRecordFailsTheWholeAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        const QByteArray page = R"({"id":"p1","book_id":"b1","page_num":1,"text":"t","vocab":[]})";
        QTest::addRow("page without vocab")
            << envelope(R"({"id":"b1","title":"T","pages":[{"id":"p1","book_id":"b1","page_num":1,"text":"t"}]})");
        QTest::addRow("page number as text")
            << envelope(R"({"id":"b1","title":"T","pages":[{"id":"p1","book_id":"b1","page_num":"3","text":"t","vocab":[]}]})");
        // A sound page comes first, so the row shows that a defect in a later, deeper record also
        // discards what was decoded before it.
        QTest::addRow("contrast without right")
            << envelope(R"({"id":"b1","title":"T","pages":[)" + page + R"(,{"id":"p2","book_id":"b1","page_num":2,"text":"t","vocab":[{"id":"v","term":"x","false_friend_contrast":{"wrong":"w"}}]}]})");
        QTest::addRow("item without term")
            << envelope(R"({"id":"b1","title":"T","pages":[{"id":"p1","book_id":"b1","page_num":1,"text":"t","vocab":[{"id":"v"}]}]})");
        // Not wrapped by envelope(): here the answer itself lacks `data`, rather than a record
        // inside it.
        QTest::addRow("no data member") << QByteArray("{}");
        QTest::addRow("translation of the wrong kind")
            << envelope(R"({"id":"b1","title":"T","pages":[{"id":"p1","book_id":"b1","page_num":1,"text":"t","vocab":[{"id":"v","term":"x","translation":5}]}]})");
    }
    void oneBadRecordFailsTheWholeAnswer()
    {
        QFETCH(QByteArray, answer);
        QVERIFY(failsDecoding<BookWithPages>(answer));
    }

    void listsDecode()
    {
        QVERIFY(failsDecoding<QList<Book>>("{}"));
        QVERIFY(failsDecoding<QList<Book>>(envelope(R"([{"id":"b1"}])")));
        QVERIFY(APIClient::decodeEnvelope<QList<Book>>(envelope("[]")).isEmpty());

        // The first record spells its members with underscores and the second in camel case, and
        // both have to be read. The unknown "shelf" is ignored, and a null pageCount counts as
        // absent.
        const auto books = APIClient::decodeEnvelope<QList<Book>>(envelope(
            R"([{"id":"b1","title":"Dune","cover_url":"cover.jpg","page_count":4,"last_opened_at":"2026-01-02T03:04:05Z","shelf":"top"},{"id":"b2","title":"Emma","pageCount":null,"coverUrl":"u"}])"));
        QCOMPARE(books.size(), 2);
        QCOMPARE(books[0].coverUrl.value(), "cover.jpg");
        QCOMPARE(books[0].pageCount.value(), 4);
        QCOMPARE(books[0].lastOpenedAt.value(), "2026-01-02T03:04:05Z");
        QVERIFY(!books[0].createdAt);
        QVERIFY(!books[1].pageCount);
        QCOMPARE(books[1].coverUrl.value(), "u");
    }

    void pagesKeepTheirFields()
    {
        const auto book = APIClient::decodeEnvelope<BookWithPages>(envelope(
            R"({"id":"b1","title":"T","pages":[{"id":"p1","book_id":"b1","page_num":7,"text":"a b","printed_page_label":"xii","photo_url":"u","created_at":"x","vocab":[{"id":"v1","term":"sensible","category":"FALSE_FRIEND","translation":"t","false_friend_contrast":{"wrong":"w","right":"r"}}]}]})"));
        QCOMPARE(book.pages.size(), 1);
        const BookPage &p = book.pages[0];
        // The only page has the number 7, so the value must come from the answer and not from the
        // page's position.
        QCOMPARE(p.pageNum, qint64(7));
        QCOMPARE(p.printedPageLabel.value(), "xii");
        QCOMPARE(p.photoUrl.value(), "u");
        QCOMPARE(*p.vocab[0].category, VocabCategory::FalseFriend);
        QVERIFY(p.vocab[0].falseFriendContrast == (FalseFriendContrast{"w", "r"}));
        QVERIFY(book.page("p1"));
        QVERIFY(!book.page("p2"));
    }

    void readerAnswers()
    {
        // `found` is the one member a look-up must have; the others stay empty when absent, and
        // without `found` the answer is refused.
        const auto lookup = APIClient::decodeEnvelope<WordLookup>(envelope(R"({"found":false})"));
        QVERIFY(!lookup.found);
        QVERIFY(!lookup.translation && !lookup.explain && !lookup.example && !lookup.falseFriendContrast);
        QVERIFY(failsDecoding<WordLookup>(envelope("{}")));
        QVERIFY(failsDecoding<ExpressionResult>(envelope(R"({"explain":"e"})")));

        // ReaderAddResponse has a `data` member of its own, so it is decoded from the whole body.
        // Through decodeEnvelope() that member would be taken for the wrapper. A missing
        // already_exists stays an empty optional, which is distinct from false.
        const auto added = APIClient::decodeBare<ReaderAddResponse>(R"({"data":{"word":"w","translation":"t"}})");
        QVERIFY(!added.data.id);
        QVERIFY(!added.alreadyExists);
        const auto existing = APIClient::decodeBare<ReaderAddResponse>(
            R"({"data":{"id":"w1","word":"w","translation":"t"},"already_exists":true})");
        QCOMPARE(existing.alreadyExists.value(), true);
        QCOMPARE(existing.data.id.value(), "w1");

        const auto ocr = APIClient::decodeEnvelope<OcrResult>(envelope(R"({"full_text":""})"));
        QCOMPARE(ocr.fullText, "");
        QVERIFY(failsDecoding<UploadResult>(envelope(R"({"url":3})")));
    }

    void limitingVocabCountsWords_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("kept");
        QTest::addRow("three words") << "look up to" << true;
        QTest::addRow("five words") << "as far as I know" << false;
        QTest::addRow("spaces and a tab between three") << "look  up\tto" << true;
        // Four words, just at the limit used below. The line break, the em space and the no-break
        // space separate words, and the spaces at both ends add none.
        QTest::addRow("four with line breaks and ends") << " a\nb\u2003c\u00A0d " << true;
        QTest::addRow("five with unusual white space") << "a\u2003b\u3000c\u00A0d\ne" << false;
        QTest::addRow("empty") << "" << true;
        QTest::addRow("white space only") << " \t " << true;
    }
    void limitingVocabCountsWords()
    {
        QFETCH(QString, term);
        QFETCH(bool, kept);
        BookPage page;
        page.id = "p1";
        page.bookId = "b1";
        page.pageNum = 3;
        page.text = "text";
        page.photoUrl = "u";
        // The neighbours have one word each and stay in every row, so a size of 2 with "first" and
        // "last" at the ends means that exactly the middle item went.
        page.vocab = {item("first"), item(term), item("last")};
        const BookPage limited = page.limitingVocab(4);
        QCOMPARE(limited.vocab.size(), kept ? 3 : 2);
        QCOMPARE(limited.vocab.first().term, "first");
        QCOMPARE(limited.vocab.last().term, "last");
        BookPage expected = page;
        expected.vocab = limited.vocab;
        QVERIFY(limited == expected); // the other fields are the page's own
    }

    void equalityCoversEveryField()
    {
        Book a{"b1", "T", std::nullopt, std::nullopt, std::nullopt, 3};
        Book b = a;
        QVERIFY(a == b);
        // Equal records must hash alike to work as keys in QHash or QSet. Nothing is asked of the
        // hashes of unequal ones, which may collide.
        QCOMPARE(qHash(a), qHash(b));
        b.pageCount = std::nullopt;
        QVERIFY(!(a == b));

        BookPage p1;
        p1.vocab = {item("x"), item("y")};
        BookPage p2 = p1;
        // Both pages now hold the same two items in another order, and that has to count as
        // different.
        std::swap(p2.vocab[0], p2.vocab[1]);
        QVERIFY(!(p1 == p2));

        BookVocabItem v1 = item("x");
        BookVocabItem v2 = v1;
        v2.category = VocabCategory::Idiom;
        QVERIFY(!(v1 == v2));
        v1.category = VocabCategory::Idiom;
        QVERIFY(v1 == v2);
        QCOMPARE(qHash(v1), qHash(v2));
    }
};

QTEST_GUILESS_MAIN(TstBookRecords)
#include "tst_bookrecords.moc"
