// Answer checking and recall tips: normalising, the accepted answers of both directions, the
// primary translation, the letters and context of the tips.
#include "training/RecallTips.h"
#include "training/TrainingFixture.h"
#include "words/TranslationVariants.h"

#include <QTest>

using namespace vesk;
using namespace vesk::training;
using vesk::test::W;

namespace {

// Card with nothing but the two pronunciations. nullopt leaves one out, which tipsByDirection
// tells apart from an empty string.
wordcard::WordCardData card(std::optional<QString> uk, std::optional<QString> us)
{
    wordcard::WordCardData c;
    c.pronunciationUk = std::move(uk);
    c.pronunciationUs = std::move(us);
    return c;
}

} // namespace

class TstAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalizeAnswer_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("spaces, capitals, article, bang") << "  The Cat!" << "cat";
        QTest::addRow("yo folds to ye") << "Ёлка" << "елка";
        // The article goes together with both spaces after it, so the result does not start with a
        // space.
        QTest::addRow("article before double space") << "an  apple" << "apple";
        // Stripping runs once, not until no article is left at the front.
        QTest::addRow("one article only") << "the a cat" << "a cat";
        QTest::addRow("hyphen") << "well-known" << "well known";
        // An article is dropped only if a word follows it. Otherwise the answer "a" would turn
        // into an empty text, and an empty input is never accepted.
        QTest::addRow("lone article stays") << "a" << "a";
        QTest::addRow("guillemets and quotes") << "«дом» \"house\"" << "дом house";
        QTest::addRow("only punctuation") << ",.!?" << "";
        QTest::addRow("typographic apostrophe stays") << "don’t" << "don’t";
        // A tab between words is not turned into a space, so this input stays different from "big
        // cat".
        QTest::addRow("tab inside stays") << "big\tcat" << "big\tcat";
    }
    void normalizeAnswer()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(vesk::words::normalizeAnswer(input), expected);
    }

    void primaryTranslation_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The text is cut at the colon because an equals sign follows it, and the rest is trimmed.
        QTest::addRow("gloss cut") << " бежать : run = move fast\n" << "бежать";
        QTest::addRow("colon without equals") << "бежать: быстро" << "бежать: быстро";
        // Cutting at the opening colon would leave nothing, so the text stays whole, second colon
        // and equals sign included.
        QTest::addRow("colon opening the text") << ":a: b = c" << ":a: b = c";
        // The remark stays in the primary translation, although it is not accepted as an answer of
        // its own (see accepted_data).
        QTest::addRow("brackets stay") << "дом (здание)" << "дом (здание)";
    }
    void primaryTranslation()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(vesk::words::primaryTranslation(input), expected);
    }

    void accepted_data()
    {
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("english");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("accepted");
        const int native = int(words::RecallDirection::ToNative), english = int(words::RecallDirection::ToEnglish);
        // The stored "пёс" and the typed "Пес" both become "пес", so the second variant matches.
        QTest::addRow("yo folding") << "собака, пёс" << "dog" << native << "Пес" << true;
        // Towards the native language a start of three letters is enough: "соб" begins "собака".
        QTest::addRow("three-letter start") << "собака, пёс" << "dog" << native << "Соб" << true;
        QTest::addRow("two letters too short") << "собака, пёс" << "dog" << native << "со" << false;
        // The start rule works one way: the input may be a start of the answer, but an answer that
        // is a start of the input does not count.
        QTest::addRow("longer than the answer") << "собака, пёс" << "dog" << native << "собаками" << false;
        QTest::addRow("english with article") << "собака" << "dog" << english << "The Dog" << true;
        QTest::addRow("english start not enough") << "собака" << "dog" << english << "do" << false;
        // Three letters would be enough towards the native language, so this row, unlike the
        // two-letter one above, fails just because ToEnglish takes no starts.
        QTest::addRow("english start of three") << "собака" << "doggy" << english << "dog" << false;
        QTest::addRow("empty never") << "собака" << "dog" << native << "" << false;
        QTest::addRow("punctuation never") << "собака" << "dog" << native << ",.!?" << false;
        QTest::addRow("bracket remark is no answer") << "дом (здание)" << "house" << native << "здание" << false;
        // Canonically equivalent spellings are one answer, whichever side is precomposed.
        QTest::addRow("typed breve apart") << "йод" << "iodine" << native << "и\u0306од" << true;
        // Here the stored side has и followed by U+0306 and the typed side the single letter й, so
        // both sides need the same composing.
        QTest::addRow("stored breve apart") << "и\u0306од" << "iodine" << native << "Йод" << true;
        QTest::addRow("typed accent apart") << "кафе" << "café" << english << "Cafe\u0301" << true;
        QTest::addRow("stored accent apart") << "кафе" << "cafe\u0301" << english << "café" << true;
        // Е with U+0308 is Ё, which folds to е. Folding before the two are joined would leave the
        // mark behind and miss "елка".
        QTest::addRow("capital yo typed apart") << "елка" << "fir" << native << "Е\u0308лка" << true;
        // Four code units are typed, but they compose to the three letters "йог", which just reach
        // the minimum for a start.
        QTest::addRow("start typed apart") << "йогурт" << "yogurt" << native << "и\u0306ог" << true;
        QTest::addRow("an accent is not dropped") << "кафе" << "café" << english << "cafe" << false;
    }
    void accepted()
    {
        QFETCH(QString, translation);
        QFETCH(QString, english);
        QFETCH(int, direction);
        QFETCH(QString, input);
        QFETCH(bool, accepted);
        // No card is passed below, so the accepted answers come from the word alone.
        const words::Word word = W("1").word(english).translation(translation);
        const auto dir = words::RecallDirection(direction);
        QCOMPARE(isAnswerAccepted(input, training::acceptedAnswers(word, std::nullopt, dir), dir), accepted);
    }

    void emptyAnswerNeverMatchesEmptyInput()
    {
        // The accepted answer is empty and the input normalises to nothing, so comparing the two
        // keys would give a match. Empty input therefore has to be refused on its own, in both
        // directions.
        for (const auto dir : {words::RecallDirection::ToNative, words::RecallDirection::ToEnglish})
            QVERIFY(!isAnswerAccepted(QStringLiteral("  ?! "), QStringList{QString()}, dir));
    }

    void acceptedAnswersTakeTheCardOnceEach()
    {
        // Comma and semicolon both separate variants. The second "дом" is dropped as a duplicate,
        // and "жильё" is listed in its normalised form "жилье".
        const words::Word word = W("1").translation("дом, дом; жильё");
        wordcard::WordCardData c;
        // The extras are optional and must be set before the lines below write through them.
        c.extras = vesk::wordcard::WordExtras{};
        // "Дом" normalises to the "дом" already taken from the word and the empty text is skipped,
        // so this list adds just "здание".
        c.extras->translations = QStringList{"Дом", "здание", ""};
        vesk::wordcard::WordSense withTranslation;
        withTranslation.translation = QStringLiteral("строение");
        // The first sense has no translation and adds nothing. The second comes last in the
        // result: word, then card translations, then senses.
        c.extras->senses = QList<vesk::wordcard::WordSense>{vesk::wordcard::WordSense{}, withTranslation};
        QCOMPARE(training::acceptedAnswers(word, c, words::RecallDirection::ToNative),
                 (QStringList{"дом", "жилье", "здание", "строение"}));
        wordcard::WordCardData bare;
        QCOMPARE(training::acceptedAnswers(word, bare, words::RecallDirection::ToNative), (QStringList{"дом", "жилье"}));
        // Towards English the card's translations are left out and the word itself is the one
        // answer, without its article, capitals and outer spaces.
        QCOMPARE(training::acceptedAnswers(W("2").word("  The Run "), c, words::RecallDirection::ToEnglish), QStringList{"run"});
        // A word that normalises to nothing gives an empty list, not a list holding an empty text.
        QCOMPARE(training::acceptedAnswers(W("3").word("?!"), c, words::RecallDirection::ToEnglish), QStringList{});
    }

    void contextTip_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("example");
        QTest::addColumn<QStringList>("cardExamples");
        QTest::addColumn<QString>("expected"); // "<none>" for none
        // The blank swallows the ending: "runs" becomes "_____", not "_____s". It is five
        // underscores wide for "run", "runs" and "a.m." alike, so it does not tell the length.
        QTest::addRow("ending blanked") << "run" << "She runs every morning" << QStringList{} << "She _____ every morning";
        // "outrun" contains "run" but not at the start of a word, so the word's own example fails
        // and the card's is tried. There both hits are blanked, the capital one too.
        QTest::addRow("no boundary, next candidate") << "run" << "They outrun us" << QStringList{"Run faster, run!"} << "_____ faster, _____!";
        QTest::addRow("no candidate matches") << "run" << "They outrun us" << QStringList{"Walk"} << "<none>";
        // The dots must be taken literally; as pattern characters they would match "axmx" as well.
        QTest::addRow("metacharacters literal") << "a.m." << "at 7 axmx then 7 a.m. again" << QStringList{} << "at 7 axmx then 7 _____ again";
        QTest::addRow("no example, card only") << "" << "" << QStringList{} << "<none>";
    }
    void contextTip()
    {
        QFETCH(QString, word);
        QFETCH(QString, example);
        QFETCH(QStringList, cardExamples);
        QFETCH(QString, expected);
        W w("1");
        // The row without a word still needs one to search for, and "zzz" occurs in none of the
        // examples.
        w.word(word.isEmpty() ? QStringLiteral("zzz") : word);
        // A row without an example leaves the field at its default instead of setting an empty
        // text.
        if (!example.isEmpty())
            w.example(example);
        wordcard::WordCardData c;
        QList<vesk::wordcard::ExampleSentence> examples;
        for (const QString &text : cardExamples)
            examples.append({text, std::nullopt});
        c.examples = examples;
        QCOMPARE(training::contextTip(w, c).value_or("<none>"), expected);
    }

    void letters_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("first");  // "<none>" for none
        QTest::addColumn<int>("length");
        const int native = int(words::RecallDirection::ToNative), english = int(words::RecallDirection::ToEnglish);
        // Spaces are not counted: 4 letters of "look" and 2 of "up" make 6.
        QTest::addRow("phrase") << "look up" << "искать" << english << "l" << 6;
        // Letters come from the first variant after trimming, so "дом" gives "д" and 3, and
        // "здание" plays no part.
        QTest::addRow("first variant") << "house" << "  дом, здание" << native << "д" << 3;
        // A flag is two code points in four UTF-16 units, yet counts as one letter: 1 + 2 for "uk"
        // = 3. Counting QChars would give 6 and cut the flag apart.
        QTest::addRow("flag is one") << "🇬🇧 uk" << "x" << english << "🇬🇧" << 3;
        // U+0301 belongs to the "e" before it, so five code units count as 4 letters.
        QTest::addRow("combining accent is one") << "cafe\u0301" << "x" << english << "c" << 4;
        // With no letters the length is still set, to 0, while the first letter is absent.
        QTest::addRow("empty translation") << "house" << "" << native << "<none>" << 0;
    }
    void letters()
    {
        QFETCH(QString, word);
        QFETCH(QString, translation);
        QFETCH(int, direction);
        QFETCH(QString, first);
        QFETCH(int, length);
        const words::Word w = W("1").word(word).translation(translation);
        const auto dir = words::RecallDirection(direction);
        // One opened tip does not reveal the length yet; it takes the second.
        QCOMPARE(tipContent(w, std::nullopt, 1, dir).length, std::nullopt);
        // 5 lies beyond the last tip and must show the same as 2.
        for (const int opened : {2, 5}) {
            const TipContent tips = tipContent(w, std::nullopt, opened, dir);
            QCOMPARE(tips.firstLetter.value_or("<none>"), first);
            QCOMPARE(tips.length, std::optional<int>(length));
        }
    }

    void tipsByDirection()
    {
        const words::Word w = W("1").word("run").translation("бежать").example("I run daily");
        wordcard::WordCardData c = card(QStringLiteral("/rʌn/"), QStringLiteral("/rən/"));
        c.extras = vesk::wordcard::WordExtras{};
        c.extras->partOfSpeech = QStringLiteral("verb");
        c.extras->synonyms = QList<vesk::wordcard::SynonymEntry>{{QStringLiteral("sprint"), std::nullopt}};

        // Even a count of -1 shows part of speech and pronunciation towards the native language;
        // the synonym waits for the first opened tip.
        TipContent native0 = tipContent(w, c, -1, words::RecallDirection::ToNative);
        QCOMPARE(native0.pos, std::optional<QString>("verb"));
        QCOMPARE(native0.ipa, std::optional<QString>("/rʌn/")); // UK wins
        QCOMPARE(native0.synonym, std::nullopt);
        QCOMPARE(tipContent(w, c, 1, words::RecallDirection::ToNative).synonym, std::optional<QString>("sprint"));
        QCOMPARE(tipContent(w, c, 1, words::RecallDirection::ToNative).context, std::nullopt);

        const TipContent english1 = tipContent(w, c, 1, words::RecallDirection::ToEnglish);
        // Towards English the pronunciation would give away the word that is asked for, so it is
        // withheld even though the card has it.
        QCOMPARE(english1.ipa, std::nullopt);
        QCOMPARE(english1.synonym, std::nullopt);
        // The card has no examples, so the sentence comes from the word's own example.
        QCOMPARE(english1.context, std::optional<QString>("I _____ daily"));

        QCOMPARE(tipContent(w, card(std::nullopt, QStringLiteral("/rən/")), 0, words::RecallDirection::ToNative).ipa,
                 std::optional<QString>("/rən/"));
        // An empty UK pronunciation still wins: the US one is not shown.
        QCOMPARE(tipContent(w, card(QString(), QStringLiteral("/rən/")), 0, words::RecallDirection::ToNative).ipa,
                 std::optional<QString>(QString()));

        // Without a card: nothing before the second tip for ToNative; the word's own example for ToEnglish.
        QCOMPARE(tipContent(w, std::nullopt, 1, words::RecallDirection::ToNative), TipContent{});
        QCOMPARE(tipContent(w, std::nullopt, 1, words::RecallDirection::ToEnglish).context, std::optional<QString>("I _____ daily"));
    }
};

QTEST_GUILESS_MAIN(TstAnswers)
#include "tst_answers.moc"
