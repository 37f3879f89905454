/*
 * Checks the rules behind the word card screens that need no backend: which deeper chips are
 * offered and in which language, how prompts become site addresses, which saved word belongs to a
 * term, what the word form accepts and sends, and how inline Markdown turns into HTML. The tests
 * call free functions with small values made by the helpers below and compare the results exactly.
 * The interface language is shared by the whole process, so it is set once before the first test,
 * and a test that changes it sets it back.
 */
#include "core/settings/Defaults.h"
#include "wordcard/GoDeeper.h"
#include "wordcard/InlineMarkdown.h"
#include "wordcard/SavedWord.h"
#include "wordcard/WordForm.h"
#include "words/WordFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <ctime>

using namespace vesk;
using namespace vesk::wordcard;

namespace {

// Builds a chat for "run" with just the parts a test asks for. With no senses and no translations
// there are no extras at all, which is the barest case the rules must handle.
wordcard::WordChat chat(std::optional<QString> nativeCode = std::nullopt, int senses = 0,
              std::optional<QStringList> translations = std::nullopt)
{
    wordcard::WordChat c;
    c.id = "c1";
    c.word = "run";
    c.nativeLanguageCode = nativeCode;
    if (senses > 0 || translations) {
        c.extras = wordcard::WordExtras{};
        // The senses are empty objects, since the chip rule depends on how many there are. With 0
        // the list stays absent instead of empty.
        if (senses > 0)
            c.extras->senses = QList<wordcard::WordSense>(senses);
        c.extras->translations = translations;
    }
    return c;
}

// Keeps the order, so comparing the result checks both which chips are shown and where they stand.
QStringList keys(const QList<DeeperChip> &chips)
{
    QStringList out;
    for (const DeeperChip &c : chips)
        out << c.key;
    return out;
}

words::Word word(const QString &id, const QJsonObject &changes)
{
    return test::decodedWord(test::wordJson(id, changes));
}

} // namespace

class TstWordCardRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Localization is one shared object; a fixed start keeps the results independent of the
        // machine's language.
        Localization::shared().setCurrentLang(AppLang::en);
    }

    // ---- go deeper ----

    void chipVisibility()
    {
        // The full row in its fixed order, for a chat without senses and with a known meaning.
        const QStringList all{"meanings", "simple", "ruMeaning", "dialogue", "real", "mistakes", "memory", "practice", "chatgpt", "claude"};
        QCOMPARE(keys(deeperChips(chat(), "бежать")), all);

        QStringList noMeaning = all;
        noMeaning.removeOne("ruMeaning");
        // Without a meaning there is nothing to ask about, so "ruMeaning" alone drops out and the
        // rest keep their order.
        QCOMPARE(keys(deeperChips(chat(), "")), noMeaning);

        // Two senses: no "meanings", and "simple" becomes the filled chip.
        const auto chips = deeperChips(chat({}, 2), "x");
        QCOMPARE(chips.first().key, "simple");
        QVERIFY(chips.first().filled);
        // The filled look goes to the leading chip and does not spread to the next.
        QVERIFY(!chips.at(1).filled);
        // One sense is still below the limit, so "meanings" stays in front.
        QCOMPARE(deeperChips(chat({}, 1), "x").first().key, "meanings");
        // The last chip, "claude", leads to a site; the first one does not.
        QVERIFY(chips.last().opensSite && !chips.first().opensSite);
    }

    void meaning()
    {
        // The saved translation's primary part, trimmed, wins over the card's translations.
        QCOMPARE(meaningText(chat({}, 0, QStringList{"мчаться"}), QString("  бежать, мчаться; управлять (бизнесом)")), "бежать, мчаться");
        // With no saved translation the card's first one is used, trimmed of its space and line
        // break; the later "x" is ignored.
        QCOMPARE(meaningText(chat({}, 0, QStringList{" мчаться\n", "x"}), std::nullopt), "мчаться");
        // An empty list and a chat without extras both give an empty string, which in turn hides
        // the "ruMeaning" chip.
        QCOMPARE(meaningText(chat({}, 0, QStringList{}), std::nullopt), "");
        QCOMPARE(meaningText(chat(), std::nullopt), "");
    }

    void languageFollowsTheChatNotTheInterface()
    {
        Localization::shared().setCurrentLang(AppLang::ru);
        // The interface is set to Russian so that an answer taken from it would show: a chat with
        // "de", or with no native language, must still come out English.
        const wordcard::WordChat en = chat("de");
        QCOMPARE(chipLanguage(en), AppLang::en);
        QCOMPARE(chipLanguage(chat()), AppLang::en);
        QCOMPARE(deeperTitle(en), "GO DEEPER");
        QCOMPARE(deeperPrompt("simple", en, "бежать"), "Explain “run” in very simple words, as if I were a child.");
        // Now the other way round: an English interface and a chat whose native language is "ru".
        Localization::shared().setCurrentLang(AppLang::en);
        const wordcard::WordChat ru = chat("ru");
        QCOMPARE(deeperTitle(ru), "ГЛУБЖЕ");
        // Position 2 is "ruMeaning", because this chat has no senses and so keeps all ten chips.
        QCOMPARE(deeperChips(ru, "бежать").at(2).label, "Почему «бежать»?");
        // 21 characters reach just into the quoted meaning: 18 up to and including the opening
        // quote, then the three letters "беж".
        QCOMPARE(deeperPrompt("ruMeaning", ru, "бежать").left(21), "Почему перевод — «беж");
        // Sites get the chat's word, never the meaning.
        QVERIFY(deeperPrompt("chatgpt", ru, "бежать").contains("«run»"));
    }

    void siteUrls()
    {
        const ExternalChatSites sites;
        // The prompt holds characters with a meaning of their own in a query: a bare & would start
        // a new item, and a bare + may be read as a space.
        const QString prompt = "Help me with “run” & a+b=c?";
        const auto url = externalChatUrl("claude", prompt, sites);
        QVERIFY(url);
        QCOMPARE(url->host(), "claude.ai");
        QCOMPARE(url->path(), "/new");
        // Decoding must give back one item with the prompt unchanged.
        QCOMPARE(QUrlQuery(*url).queryItems(QUrl::FullyDecoded), (QList<QPair<QString, QString>>{{"q", prompt}}));
        QVERIFY(url->toString(QUrl::FullyEncoded).contains("a%2Bb%3Dc%3F"));

        ExternalChatSites custom;
        custom.chatgpt = "https://chat.example.org/?model=x";
        // The configured address has a query of its own, "model=x", which is replaced and not
        // extended.
        const auto replaced = externalChatUrl("chatgpt", "p", custom);
        QCOMPARE(replaced->query(QUrl::FullyEncoded), "q=p"); // exactly one item
        // "simple" is a chip that opens no site, so it has no address.
        QVERIFY(!externalChatUrl("simple", "p", sites));
        // A configured address is checked too: another scheme, or text that is no address, gives
        // no URL instead of a broken one.
        custom.chatgpt = "javascript:alert(1)";
        QVERIFY(!externalChatUrl("chatgpt", "p", custom));
        custom.chatgpt = "not a url at all";
        QVERIFY(!externalChatUrl("chatgpt", "p", custom));

        QTemporaryDir dir;
        Defaults defaults(dir.filePath("d.json"));
        // One key is stored, so Claude's address changes and ChatGPT's keeps its built-in value.
        defaults.set("external_chat_claude_url", "https://ai.example.com/new");
        QCOMPARE(ExternalChatSites::fromDefaults(defaults).claude, "https://ai.example.com/new");
        QCOMPARE(ExternalChatSites::fromDefaults(defaults).chatgpt, ExternalChatSites().chatgpt);
    }

    // ---- the saved word of a term ----

    void savedWords()
    {
        const QList<words::Word> words{word("a", {{"word", "RUN"}, {"translation", ""}}), word("b", {{"word", "run"}, {"translation", "бежать"}}),
                                word("c", {{"word", "Cafe\u0301"}, {"translation", "кафе"}})};
        // Both "a" and "b" match when case is ignored; the first in the list wins.
        QCOMPARE(savedWordFor(words, "Run")->id, "a");             // case differs: found
        QVERIFY(!savedWordFor(words, " run"));                      // spaces: not found
        QCOMPARE(savedTranslationFor(words, "run"), "бежать");     // empty translation passed over
        // The saved word spells é as e plus a combining accent, while the term uses the single
        // character. They look the same and must match.
        QCOMPARE(savedWordFor(words, "caf\u00e9")->id, "c");        // canonically equivalent
        QVERIFY(!savedTranslationFor(words, "walk"));
    }

    // ---- the word form ----

    void submitRule_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<bool>("can");
        QTest::newRow("both") << "run" << "бежать" << true;
        QTest::newRow("word of spaces") << " \t\u00a0" << "бежать" << false;
        QTest::newRow("translation of spaces") << "run" << "   " << false;
        // Spaces, tabs and non-breaking spaces count as empty, but a line break does not, so this
        // row may be submitted.
        QTest::newRow("translation a line break") << "run" << "\n" << true;
        QTest::newRow("empty word") << "" << "x" << false;
    }
    void submitRule()
    {
        QFETCH(QString, word);
        QFETCH(QString, translation);
        QFETCH(bool, can);
        QCOMPARE(canSubmit(WordFormValues{word, translation, {}, {}, {}}), can);
    }

    void suggestions()
    {
        QList<words::Word> words;
        for (int i = 0; i < 6; ++i)
            words << word(QString::number(i), {{"origin", QString("Book %1").arg(i)},
                                               {"created_at", QString("2025-01-0%1T10:00:00Z").arg(i + 1)}});
        // "Book 0" has the oldest date and falls off, since five suggestions are the most given;
        // the others run from newest to oldest.
        QCOMPARE(originSuggestions(words), (QStringList{"Book 5", "Book 4", "Book 3", "Book 2", "Book 1"}));

        // Undated words come last; case and spaces fold into the newest spelling.
        QList<words::Word> mixed{
            word("a", {{"origin", "  the hobbit "}, {"created_at", "2025-01-01T00:00:00Z"}}),
            word("b", {{"origin", "Old film"}}),
            word("c", {{"origin", "The Hobbit"}, {"created_at", "2025-03-01T00:00:00.500Z"}}),
            word("d", {{"origin", "   "}, {"created_at", "2026-01-01T00:00:00Z"}}),
            word("e", {{"created_at", "2026-01-01T00:00:00Z"}}),
        };
        // "the hobbit" from January and "The Hobbit" from March are one origin, shown in the March
        // spelling; its fractional seconds must not spoil the date. The blank origin and the
        // missing one add nothing, although their words are the newest.
        QCOMPARE(originSuggestions(mixed), (QStringList{"The Hobbit", "Old film"}));
        QVERIFY(originSuggestions({word("x", {})}).isEmpty());
    }

    void chipTitles()
    {
        // 36 characters is the longest title shown whole. At 37 the text is cut to 35 and an
        // ellipsis added, which makes 36 again.
        const QString exact(36, 'a');
        QCOMPARE(originChipTitle(exact), exact);
        const QString longer = QString(35, 'b') + "cd";
        QCOMPARE(originChipTitle(longer), QString(35, 'b') + QChar(0x2026));
    }

    void editBodies()
    {
        const words::Word w = word("w1", {{"transcription", "rʌn"}, {"example", "Run!"}, {"origin", "Book"},
                                   {"description", "d"}, {"tip", "t"}, {"type", "IDIOM"}, {"status", "learning"},
                                   {"progress", 40}});
        // Values as the form shows them on opening. They serve again below as the base that tells
        // the learner's changes from fields left alone.
        WordFormValues v = formValues(w);
        QCOMPARE(v, (WordFormValues{"word w1", "перевод w1", "rʌn", "Run!", "Book"}));
        v.word = " run ";
        v.translation = " бежать ";
        v.transcription.clear();
        v.origin.clear();
        const QJsonObject body = editBody(w, formValues(w), v).toJson();
        // The word is trimmed on sending, the translation is not.
        QCOMPARE(body.value("word").toString(), "run");
        QCOMPARE(body.value("translation").toString(), " бежать ");
        // A text that was there and has been cleared is sent as an empty string, so that the
        // clearing reaches the server; leaving it out would not say so.
        QCOMPARE(body.value("transcription"), QJsonValue(""));
        QCOMPARE(body.value("origin"), QJsonValue(""));
        QCOMPARE(body.value("example").toString(), "Run!");
        // Members the form does not show, such as status, progress and type, are carried over from
        // the word.
        QCOMPARE(body.value("status").toString(), "learning");
        QCOMPARE(body.value("progress").toInt(), 40);
        QCOMPARE(body.value("type").toString(), "IDIOM");
        QCOMPARE(body.value("language").toString(), "en");
        QCOMPARE(body.value("translatedTo").toString(), "ru");
        QCOMPARE(body.value("description").toString(), "d");

        // A word without these texts: empty fields are left out, the origin is always sent.
        const QJsonObject bare = editBody(word("w2", {}), formValues(word("w2", {})), formValues(word("w2", {}))).toJson();
        QVERIFY(!bare.contains("transcription") && !bare.contains("example") && !bare.contains("type")
                && !bare.contains("tip") && !bare.contains("description"));
        QCOMPARE(bare.value("origin"), QJsonValue(""));

        // The list's copy moved on while the form was open: the learner's one change goes on top
        // of it, and what the learner left alone is not taken back to the older copy.
        const words::Word newer = word("w1", {{"transcription", "rʌn"}, {"example", "Run!"}, {"origin", "Dune"},
                                       {"translation", "мчаться"}, {"status", "learning"}, {"progress", 70}});
        // The form was opened on the older copy and just the example is changed. Translation and
        // origin equal their opening values, so the newer "мчаться" and "Dune" must win over them.
        WordFormValues edited = formValues(w);
        edited.example = "Run, Forest!";
        const QJsonObject merged = editBody(newer, formValues(w), edited).toJson();
        QCOMPARE(merged.value("progress").toInt(), 70);
        QCOMPARE(merged.value("translation").toString(), "мчаться");
        QCOMPARE(merged.value("origin").toString(), "Dune");
        QCOMPARE(merged.value("example").toString(), "Run, Forest!");
        QVERIFY(!merged.contains("tip")); // the current copy has none
    }

    // ---- inline Markdown ----

    void markdown_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << "plain text" << "plain text";
        QTest::newRow("strong") << "a **b** c" << "a <b>b</b> c";
        QTest::newRow("emphasis") << "*x* and _y_" << "<i>x</i> and <i>y</i>";
        // An underscore between letters is no mark, so identifiers stay whole.
        QTest::newRow("snake case") << "snake_case_name" << "snake_case_name";
        // Inside code the marks are plain text, but HTML characters are still escaped.
        QTest::newRow("code keeps marks") << "`**a** <b>`" << "<code>**a** &lt;b&gt;</code>";
        QTest::newRow("strike") << "~~old~~ new" << "<s>old</s> new";
        QTest::newRow("nested") << "**bold *it* now**" << "<b>bold <i>it</i> now</b>";
        // A star with spaces around it opens nothing, and an opener without a partner stays in the
        // text as typed.
        QTest::newRow("unclosed") << "2 * 3 = 6 and **x" << "2 * 3 = 6 and **x";
        QTest::newRow("html escaped") << "<script>alert('x')</script> & co"
                                      << "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; co";
        QTest::newRow("https link") << "[site](https://example.com/a?b=1&c=2)"
                                    << "<a href=\"https://example.com/a?b=1&amp;c=2\">site</a>";
        QTest::newRow("mailto") << "[mail](mailto:a@b.c)" << "<a href=\"mailto:a@b.c\">mail</a>";
        QTest::newRow("file link refused") << "[y](file:///etc/passwd)" << "y";
        // The address ends at the first closing bracket, which leaves "javascript:alert(1" to be
        // refused and the second bracket as ordinary text after the label.
        QTest::newRow("javascript refused") << "[y](javascript:alert(1))" << "y)";
        // A quote could end the href attribute early, so such an address is refused and the label
        // alone remains.
        QTest::newRow("quote in address") << "[y](https://a.b/\"onclick=x)"
                                          << "y";
        // HTML typed into the text is shown as text, while the Markdown beside it still works.
        QTest::newRow("html link") << "**x** <a href='file:///etc/passwd'>y</a>"
                                   << "<b>x</b> &lt;a href=&#39;file:///etc/passwd&#39;&gt;y&lt;/a&gt;";
        QTest::newRow("line break") << "a\nb" << "a<br>b";
        QTest::newRow("escaped star") << "\\*not\\*" << "*not*";
        // The star before "b" follows a space and cannot close, so the first star pairs with the
        // last one.
        QTest::newRow("opener after a space is skipped") << "*a *b* c" << "<i>a *b</i> c";
        QTest::newRow("unclosed opener before a span") << "*a _b_ c" << "*a <i>b</i> c";
        QTest::newRow("repeated unclosed openers") << "*a *b *c" << "*a *b *c";
        QTest::newRow("marks right after the opener") << "***a" << "***a";
        // A link with an empty address stays as typed and must not keep the next link from being
        // found.
        QTest::newRow("empty address, then a link") << "[a]() [b](https://x.y)"
                                                    << "[a]() <a href=\"https://x.y\">b</a>";
        QTest::newRow("unclosed code, then a span") << "`a *b*" << "`a <i>b</i>";
    }

    // Past the limit the rest shows as escaped plain text.
    void markdownLimit()
    {
        // "**a** " is 6 characters, so head is exactly as long as the limit and the marks added
        // after it lie wholly beyond.
        const QString head = "**a** " + QString(kInlineMarkdownLimit - 6, 'x');
        const QString html = inlineMarkdownToHtml(head + "**b** <i>");
        QVERIFY(html.startsWith("<b>a</b> xxx"));
        QVERIFY(html.endsWith("xxx**b** &lt;i&gt;"));
        // Text of exactly the limit is still rendered in full.
        QCOMPARE(inlineMarkdownToHtml(head), "<b>a</b> " + QString(kInlineMarkdownLimit - 6, 'x'));
    }

    // Openers that never close cost time in proportion to the text: twice the text may take at
    // most three times as long (processor time, best of several runs, the whole text rendered
    // as Markdown).
    void markdownStaysLinear_data()
    {
        QTest::addColumn<QString>("unit");
        for (const char *unit : {"*a ", "_a ", "~~a ", "**a ", "[a ", "`a ", "[a](b ", "[a]() "})
            QTest::newRow(unit) << QString::fromLatin1(unit);
    }
    void markdownStaysLinear()
    {
        QFETCH(QString, unit);
        const auto bestOf = [&](qsizetype length) {
            // Whole units only: "[a](b " is 6 characters, so 100,000 gives 16,666 repeats, or
            // 99,996 characters.
            const QString text = unit.repeated(length / unit.size());
            qint64 best = std::numeric_limits<qint64>::max();
            for (int round = 0; round < 5; ++round) {
                timespec begin{}, end{};
                // Processor time of this thread leaves out the time spent waiting while other
                // programs run.
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begin);
                // The text's own length is passed as the limit; the default would cut the work
                // short and hide how the time grows.
                const QString html = inlineMarkdownToHtml(text, text.size());
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
                // The nanosecond difference may be negative and the seconds make up for it: from 1
                // s 900,000,000 ns to 2 s 100,000,000 ns is 1,000,000,000 - 800,000,000 =
                // 200,000,000 ns.
                best = std::min(best, (end.tv_sec - begin.tv_sec) * 1'000'000'000LL + end.tv_nsec - begin.tv_nsec);
                Q_ASSERT(html.size() >= text.size());
            }
            return best;
        };
        // A busy machine can slow one measurement; a quadratic renderer fails every attempt.
        // With the sanitizers' checks each character costs some twenty times as much: shorter
        // texts show a quadratic renderer as well and keep the run within its time.
#if defined(__SANITIZE_ADDRESS__)
        constexpr qsizetype shortText = 20'000;
#else
        constexpr qsizetype shortText = 100'000;
#endif
        qint64 small = 0, large = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            small = bestOf(shortText);
            large = bestOf(2 * shortText);
            // Twice the text costs about 2 times as much when linear and about 4 times when
            // quadratic; 3 lies between and leaves room for noise.
            if (large <= 3 * small)
                break;
        }
        QVERIFY2(large <= 3 * small, qPrintable(QStringLiteral("%1 characters: %2 ms, twice as many: %3 ms")
                                                   .arg(shortText).arg(small / 1e6).arg(large / 1e6)));
    }
    void markdown()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(inlineMarkdownToHtml(in), out);
    }

    void strongMarksStripped()
    {
        // Only the strong marks go. The HTML is left as it was, unescaped, so the result is plain
        // text and not markup for a rich text view.
        QCOMPARE(stripStrongMarks("**x** <a href='file:///etc/passwd'>y</a>"), "x <a href='file:///etc/passwd'>y</a>");
    }
};

QTEST_GUILESS_MAIN(TstWordCardRules)
#include "tst_wordcardrules.moc"
