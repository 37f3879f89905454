/*
 * Checks how word card JSON becomes records: which members may be missing, which shapes are
 * accepted and which bodies are refused as a whole. Bodies are written as literal JSON in the
 * "data" envelope and passed through APIClient::decodeEnvelope, so the tests cover the envelope
 * and the record together. Valid bodies are compared field by field, invalid ones must end in an
 * ApiError, and the last test covers equality and hashing of the decoded values.
 */
#include "core/net/APIClient.h"
#include "wordcard/WordCardRecords.h"

#include <QTest>

using namespace vesk;

namespace {

// The extra text lands right after the word, inside the "data" object, so it must start with a
// comma. Given nothing, the result is the smallest chat that has both required members, id and
// word.
QByteArray chatJson(const QByteArray &extraMembers)
{
    return "{\"data\": {\"id\": \"c1\", \"word\": \"run\"" + extraMembers + "}}";
}

} // namespace

class TstWordCardRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullChatDecodes()
    {
        // Key styles are mixed on purpose: "pronunciationUk" is in camel case while its neighbours
        // use underscores. The unknown key and the null gender must not make the decoding fail.
        const QByteArray body = chatJson(R"(,
            "language": "English", "language_code": "en-US", "short_definition": "move fast",
            "native_language_code": "ru", "pronunciationUk": "rʌn", "pronunciation_us": "rʌn",
            "related_words": [{"word": "runner", "pos": "noun"}, {"word": "ran"}],
            "examples": ["I **run** daily.", {"text": "She ran.", "translation": "Она бежала."}, {"text": "Run!"}],
            "explain_like_child": "Going fast on your legs.",
            "extras": {"part_of_speech": "verb", "translations": ["бежать", "управлять"], "cefr_level": "A1",
                       "frequency": "high", "register": "neutral",
                       "senses": [{"part_of_speech": "verb", "translation": "бежать", "definition": "move fast",
                                   "examples": ["Run home."]}, {}],
                       "synonyms": [{"word": "sprint", "note": "faster"}], "antonyms": [{"word": "walk"}],
                       "collocations": [{"phrase": "run a business", "meaning": "manage"}], "idioms": [{"phrase": "run wild"}],
                       "usage_notes": "u", "common_mistakes": "m", "memory_tip": "t",
                       "false_friends": [{"word": "ран"}], "conjugations": {"past": "ran", "past_participle": "run"},
                       "gender": null, "plural": "runs", "pronunciation_tip": "short u", "unknown_key": 5}
        )");
        const wordcard::WordChat chat = APIClient::decodeEnvelope<wordcard::WordChat>(body);
        QCOMPARE(chat.id, "c1");
        QCOMPARE(chat.languageCode, "en-US");
        QCOMPARE(chat.pronunciationUk, "rʌn");
        QCOMPARE(chat.nativeLanguageCode, "ru");
        QCOMPARE(chat.relatedWords->size(), 2);
        // A missing "pos" is kept as an absent value, not as an empty string.
        QCOMPARE(chat.relatedWords->at(1), (wordcard::RelatedWord{"ran", std::nullopt}));
        QCOMPARE(chat.examples->size(), 3);
        // An example may be a bare string or an object with a text; both become an
        // ExampleSentence, and the strong marks stay in the text at this stage.
        QCOMPARE(chat.examples->at(0), (wordcard::ExampleSentence{"I **run** daily.", std::nullopt}));
        QCOMPARE(chat.examples->at(1).translation, "Она бежала.");
        const wordcard::WordExtras &x = *chat.extras;
        // The trailing underscore is needed because "register" is a reserved word in C++; the JSON
        // key has none.
        QCOMPARE(x.register_, "neutral");
        // The empty object counts as a sense: every member of a sense is optional, so it is not
        // dropped from the list.
        QCOMPARE(x.senses->size(), 2);
        QCOMPARE(x.senses->at(0).examples, QStringList{"Run home."});
        QCOMPARE(x.idioms->at(0).meaning, std::nullopt);
        QCOMPARE(x.conjugations->value("past"), "ran");
        QCOMPARE(x.conjugations->value("past_participle"), "run");
        QVERIFY(!x.gender);
        QCOMPARE(x.pronunciationTip, "short u");
    }

    void minimalChatAndCard()
    {
        const wordcard::WordChat chat = APIClient::decodeEnvelope<wordcard::WordChat>(chatJson(R"(, "extras": null)"));
        // A null "extras" reads the same as members that were never sent.
        QVERIFY(!chat.extras && !chat.examples && !chat.language);
        // Unlike a chat, a card needs neither id nor word, so this body with examples alone
        // decodes.
        const wordcard::WordCardData card = APIClient::decodeEnvelope<wordcard::WordCardData>(R"({"data": {"examples": [{"text": "a"}, "b"]}})");
        QCOMPARE(card.examples->at(1), (wordcard::ExampleSentence{"b", std::nullopt}));
        QVERIFY(!card.word);
    }

    // One broken member anywhere fails the whole chat; the bad element is not skipped. In "example
    // without text" the first entry is fine and the second still sinks the body. A required word
    // that is null counts as missing.
    void invalidChatFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no id") << QByteArray(R"({"data": {"word": "run"}})");
        QTest::newRow("no word") << QByteArray(R"({"data": {"id": "c1"}})");
        QTest::newRow("numeric id") << QByteArray(R"({"data": {"id": 1, "word": "run"}})");
        QTest::newRow("example without text") << chatJson(R"(, "examples": ["ok", {"translation": "x"}])");
        QTest::newRow("example number") << chatJson(R"(, "examples": [3])");
        QTest::newRow("example null") << chatJson(R"(, "examples": [null])");
        QTest::newRow("synonym without word") << chatJson(R"(, "extras": {"synonyms": [{"note": "n"}]})");
        QTest::newRow("antonym without word") << chatJson(R"(, "extras": {"antonyms": [{"word": null}]})");
        QTest::newRow("false friend without word") << chatJson(R"(, "extras": {"false_friends": [{}]})");
        QTest::newRow("collocation without phrase") << chatJson(R"(, "extras": {"collocations": [{"meaning": "m"}]})");
        QTest::newRow("idiom without phrase") << chatJson(R"(, "extras": {"idioms": [{"phrase": 2}]})");
        QTest::newRow("related word without word") << chatJson(R"(, "related_words": [{"pos": "noun"}])");
        QTest::newRow("level as number") << chatJson(R"(, "extras": {"cefr_level": 2})");
        QTest::newRow("extras as text") << chatJson(R"(, "extras": "none")");
        QTest::newRow("translations as object") << chatJson(R"(, "extras": {"translations": {"a": "b"}})");
        QTest::newRow("conjugation not text") << chatJson(R"(, "extras": {"conjugations": {"past": 1}})");
        // Examples inside a sense are plain strings. The object form accepted in the chat's own
        // "examples" is refused here.
        QTest::newRow("sense example not text") << chatJson(R"(, "extras": {"senses": [{"examples": [{"text": "a"}]}]})");
    }
    void invalidChatFails()
    {
        QFETCH(QByteArray, body);
        try {
            APIClient::decodeEnvelope<wordcard::WordChat>(body);
            QFAIL("decoded");
        } catch (const ApiError &e) {
            // The kind matters as well as the type: a wrong shape has to be reported as a decoding
            // failure and not as some other ApiError.
            QCOMPARE(e.kind(), ApiError::Kind::Decoding);
        }
    }

    void cardFailsLikeChat()
    {
        // Neither body has a word, which a card allows, so the failures come from the numeric
        // level and the example without text.
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<wordcard::WordCardData>(R"({"data": {"extras": {"cefr_level": 2}}})"));
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<wordcard::WordCardData>(R"({"data": {"examples": [{}]}})"));
    }

    void messages()
    {
        const auto list = APIClient::decodeEnvelope<QList<wordcard::WordChatMessage>>(
            R"({"data": [{"id": "1", "role": "user", "content": "hi"}, {"id": "2", "role": "assistant", "content": "hello"}]})");
        QCOMPARE(list.size(), 2);
        // The role decides who spoke: "user" is the learner, "assistant" is not.
        QVERIFY(list[0].isFromLearner() && !list[1].isFromLearner());
        // A single message with null content fails the list, although the first message is
        // complete; a missing role does the same.
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<QList<wordcard::WordChatMessage>>(
            R"({"data": [{"id": "1", "role": "user", "content": "hi"}, {"id": "2", "role": "assistant", "content": null}]})"));
        QVERIFY_THROWS_EXCEPTION(ApiError, APIClient::decodeEnvelope<QList<wordcard::WordChatMessage>>(
            R"({"data": [{"id": "1", "content": "hi"}]})"));
    }

    void equalityAndHashing()
    {
        const wordcard::WordSense a{"verb", "бежать", "d", QStringList{"x"}};
        const wordcard::WordSense b = a;
        QCOMPARE(a, b);
        // Equal values must hash alike, or a lookup in a QHash or QSet would miss them.
        QCOMPARE(qHash(a), qHash(b));
        const wordcard::WordSense noTranslation{"verb", std::nullopt, "d", QStringList{"x"}};
        const wordcard::WordSense emptyTranslation{"verb", QString(""), "d", QStringList{"x"}};
        // An absent translation and an empty one are different values, so a comparison can tell
        // "not given" from "given as empty".
        QVERIFY(!(noTranslation == emptyTranslation));
        const wordcard::WordChatMessage m{"1", "user", "hi"};
        QCOMPARE(qHash(m), qHash(wordcard::WordChatMessage{"1", "user", "hi"}));
    }
};

// QCoreApplication is enough here, so the tests run without a display. The moc file has to be
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstWordCardRecords)
#include "tst_wordcardrecords.moc"
