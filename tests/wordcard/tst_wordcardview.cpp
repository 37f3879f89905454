/*
 * Checks the word card from both ends: the plain functions that turn a decoded chat into chips,
 * headlines, senses, forms and source labels, and the widgets that show them. Test chats start as
 * JSON and go through chatOf, so decoding comes before nearly every card check. The widget tests
 * then read element names, labels and buttons back from what was built. Some state is shared
 * between tests: the language is set once at the start, the speaker's record is cleared before it
 * is used, and the theme is put back after the screenshots.
 */
#include "core/i18n/Localization.h"
#include "platform/Speech.h"
#include "ui/IconChip.h"
#include "ui/Pill.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "wordcard/WordCardContent.h"
#include "wordcard/ui/SelectableText.h"
#include "wordcard/ui/WordCardView.h"
#include "wordcard/ui/WordHelpSheet.h"
#include "wordcard/ui/WordSourcesView.h"
#include "words/WordFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;
using namespace vesk::wordcard::ui;

namespace {

// Takes the place of real speech: it makes no sound and only notes what it was asked to say, so a
// test can check the texts and their order.
struct RecordingSpeaker : platform::Speaker
{
    // Text and language code in call order; the float argument is not kept. One speaker serves the
    // whole class, so a test must clear the list before it counts entries.
    QList<QPair<QString, std::optional<QString>>> spoken;
    void speak(const QString &text, const std::optional<QString> &language, float) override
    {
        spoken.append({text, language});
    }
};

// Decodes a chat from just the fields a test cares about. A missing id or word is filled in, so
// chatOf({}) gives the word "run" with id "c1"; a value given by the test is never overwritten.
wordcard::WordChat chatOf(const QJsonObject &o)
{
    QJsonObject full = o;
    if (!full.contains("id"))
        full["id"] = "c1";
    if (!full.contains("word"))
        full["word"] = "run";
    return json::decodeValue<wordcard::WordChat>(full, "$");
}

// The numbers expected in fullCard and formRowsNeedPast come from this chat, so a change here
// shifts them. Its five examples split into one for the first-example section and four for the
// rest, and they mix objects with bare strings to cover both shapes. Texts starting with NEVER
// SHOWN sit in fields the card must leave out, and the "extra" conjugation is a key that must not
// become a row.
QJsonObject richChat()
{
    return {
        {"word", "run"},
        {"language_code", "en-US"},
        {"short_definition", "To move quickly on your feet."},
        {"pronunciation_uk", "rʌn (uk)"},
        {"pronunciation_us", "rʌn"},
        {"explain_like_child", "When your legs go very fast, you run!"},
        {"related_words", QJsonArray{QJsonObject{{"word", "runner"}, {"pos", "noun"}}, QJsonObject{{"word", "rerun"}}}},
        {"examples", QJsonArray{QJsonObject{{"text", "I **run** every morning."}, {"translation", "Я бегаю каждое утро."}},
                                QJsonObject{{"text", "She **runs** a bakery."}, {"translation", ""}},
                                "They **ran** home.", "Prices run high.", "The film runs for two hours."}},
        {"extras",
         QJsonObject{
             {"part_of_speech", "verb"}, {"cefr_level", "A1"}, {"register", "neutral"}, {"frequency", "very common"},
             {"translations", QJsonArray{"бежать", "управлять", "идти"}},
             {"pronunciation_tip", "Short vowel, like in “sun”."},
             {"usage_notes", "NEVER SHOWN usage"}, {"memory_tip", "NEVER SHOWN memory"},
             {"senses", QJsonArray{QJsonObject{{"part_of_speech", "verb"}, {"translation", "бежать"}, {"definition", "move fast"}},
                                   QJsonObject{{"part_of_speech", "verb"}, {"translation", "управлять"},
                                               {"definition", "to manage a business"},
                                               {"examples", QJsonArray{"She **runs** a shop."}}},
                                   QJsonObject{{"part_of_speech", "noun"}, {"translation", "пробежка"}}}},
             {"collocations", QJsonArray{QJsonObject{{"phrase", "run a risk"}, {"meaning", "рисковать"}}}},
             {"synonyms", QJsonArray{QJsonObject{{"word", "sprint"}, {"note", "very fast, short"}}, QJsonObject{{"word", "dash"}, {"note", ""}}}},
             {"antonyms", QJsonArray{QJsonObject{{"word", "walk"}}}},
             {"idioms", QJsonArray{QJsonObject{{"phrase", "run out of steam"}, {"meaning", "выдохнуться"}}}},
             {"common_mistakes", "Not “runned”: the past is “ran”."},
             {"plural", "runs"},
             {"false_friends", QJsonArray{QJsonObject{{"word", "рано"}, {"note", "means early"}}}},
             {"conjugations", QJsonObject{{"base", "run"}, {"third_person", "runs"}, {"past", "ran"},
                                          {"past_participle", "run"}, {"present_participle", "running"}, {"extra", "x"}}},
         }},
    };
}

// Gathers the text of labels and selectable texts under root, labels first, so the result is good
// for "contains" checks but not for the order on screen. A rich-text label gives its markup, not
// the plain words.
QStringList visibleTexts(QWidget *root)
{
    QStringList out;
    // isVisibleTo asks whether the widget would show if root were shown, so this also works on a
    // card that was never shown, as in headerAlone.
    for (auto *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root))
            out << l->text();
    for (auto *t : root->findChildren<SelectableText *>())
        if (t->isVisibleTo(root))
            out << t->toPlainText();
    return out;
}

} // namespace

class TstWordCardView : public QObject
{
    Q_OBJECT

    RecordingSpeaker speaker;

private Q_SLOTS:
    // Expected texts such as "EXAMPLES (4)" and "Show 2 more" are English, so the language is
    // fixed before the first test runs.
    void initTestCase()
    {
        Localization::shared().setCurrentLang(AppLang::en);
    }

    void detailsAndHeadline()
    {
        // Chips keep their order whatever is missing; an empty text still makes a chip.
        QCOMPARE(detailChips(chatOf({{"extras", QJsonObject{{"gender", "m"}, {"cefr_level", "B2"}, {"register", ""}}}})),
                 (QStringList{"B2", "", "m"}));
        QCOMPARE(detailChips(chatOf({})), QStringList());
        // The UK pronunciation is used only when the US one is absent. An empty US text counts as
        // present and wins, as the next check shows.
        QCOMPARE(cardPronunciation(chatOf({{"pronunciation_uk", "uk"}})), std::optional<QString>("uk"));
        QCOMPARE(cardPronunciation(chatOf({{"pronunciation_uk", "uk"}, {"pronunciation_us", ""}})), std::optional<QString>(""));

        const wordcard::WordChat ai = chatOf({{"extras", QJsonObject{{"translations", QJsonArray{"a", "b", "c"}}}}});
        // Without a saved translation the headline joins the first two of the chat's translations,
        // so "a", "b", "c" gives "a; b". A saved text of nothing but white space is treated the
        // same way.
        QCOMPARE(headlineTranslation(ai, std::nullopt), std::optional<QString>("a; b"));
        QCOMPARE(headlineTranslation(ai, QString(" \n ")), std::optional<QString>("a; b"));
        // A saved translation is split at the colon: the part before it is the headline, the part
        // after it the gloss. With no colon there is no gloss, even when the text has brackets.
        QCOMPARE(headlineTranslation(ai, QString("бег: run = бег")), std::optional<QString>("бег"));
        QCOMPARE(headlineTranslation(chatOf({}), std::nullopt), std::nullopt);
        QCOMPARE(translationGloss(QString("бег: run = бег")), std::optional<QString>("run = бег"));
        QCOMPARE(translationGloss(QString("бег (спорт)")), std::nullopt);
    }

    // The card leaves out the sense that its headline already covers, and each row names the
    // senses that should remain.
    void senses_data()
    {
        QTest::addColumn<QJsonObject>("extras");
        QTest::addColumn<QStringList>("others");
        const QJsonArray two{QJsonObject{{"translation", "A"}}, QJsonObject{{"translation", "b"}}};
        QTest::newRow("one sense") << QJsonObject{{"senses", QJsonArray{QJsonObject{{"translation", "a"}}}}} << QStringList{};
        // The reference " b " matches the sense "b" once trimmed, so the second sense is the one
        // left out and "A" stays.
        QTest::newRow("second matches") << QJsonObject{{"senses", two}, {"translations", QJsonArray{" b "}}} << QStringList{"A"};
        // When no sense matches the reference, the first one is left out instead, so "b" remains.
        QTest::newRow("none matches") << QJsonObject{{"senses", two}, {"translations", QJsonArray{"z"}}} << QStringList{"b"};
        // With no translations in the chat the reference is missing too, and the sense without a
        // translation counts as its match. That sense is dropped, and "a" stays although it comes
        // first.
        QTest::newRow("no translation, no reference")
            << QJsonObject{{"senses", QJsonArray{QJsonObject{{"translation", "a"}}, QJsonObject{{"definition", "d"}}}}}
            << QStringList{"a"};
    }
    void senses()
    {
        QFETCH(QJsonObject, extras);
        QFETCH(QStringList, others);
        QStringList got;
        // A sense without a translation is written as "-", so one that wrongly stayed would show
        // up in the comparison rather than pass as an empty text.
        for (const wordcard::WordSense &s : otherSenses(chatOf({{"extras", extras}})))
            got << s.translation.value_or("-");
        QCOMPARE(got, others);
    }

    // The stored form may hold variants parted by a slash; these are trimmed and compared without
    // regard to case. The typed word is taken as it is, so " ran" does not match "ran", and an
    // empty one matches nothing, not even an empty form.
    void forms_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("slash pieces") << "dreamed/Dreamt" << "DREAMT" << true;
        QTest::newRow("pieces trimmed") << "dreamed / dreamt" << "dreamt" << true;
        QTest::newRow("typed leading space") << "ran" << " ran" << false;
        QTest::newRow("empty typed") << "" << "" << false;
        QTest::newRow("other") << "ran" << "run" << false;
    }
    void forms()
    {
        QFETCH(QString, value);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        QCOMPARE(formMatches(value, typed), match);
    }

    void formRowsNeedPast()
    {
        // The past form decides whether there are rows at all: a base and a past participle
        // without it give an empty list.
        QVERIFY(formRows(chatOf({{"extras", QJsonObject{{"conjugations", QJsonObject{{"base", "go"}, {"past_participle", "gone"}}}}}}),
                         std::nullopt)
                    .isEmpty());
        const auto rows = formRows(chatOf(richChat()), QString("run"));
        QStringList keys;
        QList<bool> met;
        for (const FormRow &r : rows) {
            keys << r.key;
            met << r.youMet;
        }
        // The order belongs to formRows, not to the data: QJsonObject keeps its keys sorted, which
        // would put "past" before "third_person". The "extra" key gives no row.
        QCOMPARE(keys, (QStringList{"base", "third_person", "past", "past_participle", "present_participle"}));
        // "run" is both the base and the past participle, so two rows are marked as met, not just
        // the first match.
        QCOMPARE(met, (QList<bool>{true, false, false, true, false}));
        // A related word without a part of speech keeps its empty brackets, "rerun ()"; the same
        // text is expected on the full card.
        QCOMPARE(relatedFormsText({{"runner", QString("noun")}, {"rerun", std::nullopt}}), QString("runner (noun)  ·  rerun ()"));
    }

    void sourceLabels()
    {
        // Builds a book source that differs only in its page data, so each check below shows which
        // of the two page fields is used.
        auto book = [](std::optional<QString> label, std::optional<qint64> num) {
            words::WordSource s;
            s.kind = "book";
            s.bookTitle = "Dune";
            s.pageLabel = label;
            s.pageNum = num;
            return sourceLabel(s);
        };
        // The page label wins over the page number: "xii" with 12 gives "p. xii". The number is
        // used only when there is no label, and with neither the title stands alone.
        QCOMPARE(book(QString("xii"), 12), QString("Dune · p. xii"));
        QCOMPARE(book(std::nullopt, 12), QString("Dune · p. 12"));
        QCOMPARE(book(std::nullopt, std::nullopt), QString("Dune"));
        // Kinds are compared with their exact case, so the capitalised "Claude" falls through to
        // the same label as "mcp".
        for (const auto &[kind, key] : QList<QPair<QString, QString>>{{"claude", "books.sourceClaude"},
                                                                    {"chatgpt", "books.sourceChatgpt"},
                                                                    {"Claude", "books.sourceMcp"},
                                                                    {"mcp", "books.sourceMcp"}}) {
            words::WordSource s;
            s.kind = kind;
            QCOMPARE(sourceLabel(s), localized(key));
        }
    }

    // One book and four other sources are enough to tell the icons apart and to leave some over
    // when the limit is 2.
    void sourcesView()
    {
        QList<words::WordSource> five;
        for (int i = 0; i < 5; ++i) {
            words::WordSource s;
            s.kind = i == 0 ? "book" : "claude";
            s.bookTitle = "Dune";
            five << s;
        }
        WordSourcesView limited(five, 2, QString("  Old French\t"));
        // The origin chip comes first and does not count towards the limit: one origin plus two
        // sources makes three chips, and the label says "+3" for the 5 - 2 sources left over.
        QCOMPARE(limited.chips().size(), 3);
        QCOMPARE(limited.chips().at(0)->iconName(), QString("mappin.and.ellipse"));
        QCOMPARE(limited.chips().at(0)->fullText(), QString("Old French"));
        QCOMPARE(limited.chips().at(1)->iconName(), QString("book.closed"));
        QCOMPARE(limited.chips().at(2)->iconName(), QString("sparkles"));
        QVERIFY(limited.moreLabel());
        QCOMPARE(limited.moreLabel()->text(), QString("+3"));

        WordSourcesView all(five);
        QCOMPARE(all.chips().size(), 5);
        QVERIFY(!all.moreLabel());
        // Two sources with a limit of 2 is the boundary: nothing is hidden, so there must be no
        // "+0" label.
        WordSourcesView exact(five.mid(0, 2), 2);
        QVERIFY(!exact.moreLabel());
        // An origin of only spaces counts as no origin, which leaves the view empty; a real origin
        // is enough to fill it without any source.
        WordSourcesView nothing({}, std::nullopt, QString("   "));
        QVERIFY(nothing.isEmpty());
        WordSourcesView originOnly({}, std::nullopt, QString("Latin"));
        QCOMPARE(originOnly.chips().size(), 1);
    }

    void headerAlone()
    {
        // The inputs are, in order, the chat, the saved translation, the form the learner met, the
        // saved word and the add action. With only a word in the chat, every section but the
        // header must stay away.
        WordCardView card({chatOf({{"word", "Run"}}), std::nullopt, std::nullopt, std::nullopt, {}}, {});
        QCOMPARE(card.elementNames(), QStringList{"header"});
        QVERIFY(visibleTexts(&card).contains("Run"));
    }

    void fullCard()
    {
        // The add action below holds a reference to this list, so the list is declared before the
        // card and outlives it.
        QStringList added;
        WordCardInputs in{chatOf(richChat()), QString("бежать: run = бег"), QString("ran"), std::nullopt,
                          [&](const QString &w) { added << w; }};
        SectionServices services;
        services.speaker = &speaker;
        WordCardView card(in, services);
        card.resize(640, 2000);
        card.show();
        // The names come in the order of the sections on the card, so this check fails on a moved
        // section as well as on a missing or extra one.
        QCOMPARE(card.elementNames(),
                 (QStringList{"header", "details", "translations", "firstExample", "pronunciationTip", "otherMeanings",
                              "examples", "commonCombinations", "synonyms", "commonMistakes", "explainLikeChild", "plural",
                              "relatedForms", "antonyms", "idioms", "forms", "falseFriends"}));
        const QStringList texts = visibleTexts(&card);
        // "EXAMPLES (4)" counts the examples after the first, 5 - 1, and not the two shown at the
        // start. The headline and its gloss both come from the saved translation, split at the
        // colon.
        for (const char *t : {"бежать", "run = бег", "rʌn", "EXAMPLES (4)", "RELATED FORMS", "runner (noun)  ·  rerun ()",
                              "— She runs a shop.", "very fast, short"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        // Both pronunciations are in the chat, so the UK one must not appear beside the US one.
        for (const QString &t : texts)
            QVERIFY2(!t.contains("NEVER SHOWN") && !t.contains("rʌn (uk)"), qPrintable(t));
        QVERIFY(!texts.contains("dash ")); // an empty note adds no line
        // Chips: the first in the accent.
        auto *details = card.element("details");
        QCOMPARE(details->findChildren<QWidget *>().size() >= 5, true);

        // The "you met" form: "ran" is the past.
        const auto met = card.element("forms")->findChildren<QLabel *>("formYouMet");
        QCOMPARE(met.size(), 1);
        QCOMPARE(met.first()->text(), QString("ran"));
        QCOMPARE(card.element("forms")->findChildren<vesk::ui::Pill *>().size(), 1);

        // The first example: marks gone, the marked word in the accent; listen speaks it bare.
        auto *example = card.element("firstExample")->findChild<QLabel *>("exampleText");
        QVERIFY(!example->text().contains("**"));
        QVERIFY(example->text().contains(vesk::ui::Theme::accent().name()));
        // The record may hold entries from elsewhere, and the checks below count exactly two: the
        // example first, then the word with the chat's language code.
        speaker.spoken.clear();
        QTest::mouseClick(card.listenButton(), Qt::LeftButton);
        QTest::mouseClick(card.speakButton(), Qt::LeftButton);
        QCOMPARE(speaker.spoken.size(), 2);
        QCOMPARE(speaker.spoken.at(0).first, QString("I run every morning."));
        QCOMPARE(speaker.spoken.at(1).first, QString("run"));
        QCOMPARE(speaker.spoken.at(1).second, std::optional<QString>("en-US"));

        // More examples: two shown, then all four, and the button goes.
        auto countExamples = [&] {
            return card.element("examples")->findChildren<SelectableText *>().size();
        };
        QCOMPARE(countExamples(), 3); // two texts and one translation, an empty one
        QVERIFY(card.moreExamplesButton());
        // Two of the four remaining examples are shown, so the button offers 4 - 2 = 2.
        QCOMPARE(card.moreExamplesButton()->text(), QString("Show 2 more"));
        QTest::mouseClick(card.moreExamplesButton(), Qt::LeftButton);
        // QTRY_VERIFY keeps the event loop running while it waits, so the section may also be
        // rebuilt after the click has returned.
        QTRY_VERIFY(card.showsAllExamples());
        QTRY_VERIFY(!card.moreExamplesButton());
        // The two examples added here are bare strings without a translation, so each brings one
        // text: 3 + 2 = 5.
        QCOMPARE(countExamples(), 5);

        // Selectable texts hand a picked word to the add action.
        auto *headline = card.element("translations")->findChild<SelectableText *>();
        headline->selectAll();
        headline->addSelection();
        QCOMPARE(added, QStringList{"бежать"});
    }

    // The examples section starts with the second example, so a chat with one has no such section.
    // Three examples leave two, which both fit, and the button is not needed.
    void singleExampleHasNoSection()
    {
        WordCardView card({chatOf({{"examples", QJsonArray{"One **a**"}}}), std::nullopt, std::nullopt, std::nullopt, {}}, {});
        QCOMPARE(card.elementNames(), (QStringList{"header", "firstExample"}));
        WordCardView three({chatOf({{"examples", QJsonArray{"1", "2", "3"}}}), std::nullopt, std::nullopt, std::nullopt, {}}, {});
        QVERIFY(three.element("examples"));
        QVERIFY(!three.moreExamplesButton());
    }

    // The explanations follow the language code given to the sheet, while the title stays in the
    // language of the app. A code such as "de", or none at all, falls back to English.
    void helpSheetLanguages()
    {
        WordHelpSheet ru(QString("ru"));
        QCOMPARE(ru.titleLabel()->text(), localized("wordChat.helpTitle", {}, AppLang::en));
        QCOMPARE(ru.explanations().size(), 3);
        QCOMPARE(ru.explanations().at(1)->text(), localized("wordChat.originHelp", {}, AppLang::ru));
        for (const std::optional<QString> &code : {std::optional<QString>("de"), std::optional<QString>()}) {
            WordHelpSheet other(code);
            QCOMPARE(other.explanations().at(0)->text(), localized("wordChat.doubleTapHint", {}, AppLang::en));
        }
        QVERIFY(ru.explanations().at(0)->wordWrap());
    }

    // A short help text must give a card lower than the usual minimum for sheets, yet with no row
    // cut off.
    void helpSheetCardFitsItsRows()
    {
        QWidget window;
        window.resize(1100, 760);
        window.show();
        auto *help = new WordHelpSheet(QString("en"));
        vesk::ui::Sheet *sheet = vesk::ui::Sheet::present(&window, help);
        // The sizes are polled because they may settle only after the sheet has been presented;
        // the plain checks below rely on that final size.
        QTRY_COMPARE(sheet->cardGeometry().width(), WordHelpSheet::width);
        QTRY_COMPARE(help->size(), sheet->cardGeometry().size());
        QVERIFY(sheet->cardGeometry().height() < vesk::ui::SheetMetrics::minimum.height());
        // Every row shows whole, and the Done button sits inside the card.
        for (QLabel *text : help->explanations())
            QVERIFY(text->height() >= text->heightForWidth(text->width()));
        QVERIFY(help->rect().contains(help->doneButton()->geometry()));
    }

    // Screenshots of the full card (light and dark) when VESK_SHOTS names a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("VESK_SHOTS");
        // Without the variable the test is skipped rather than passed, so an ordinary run writes
        // no files.
        if (dir.isEmpty())
            QSKIP("VESK_SHOTS not set");
        words::Word saved = decodedWord(wordJson("w1", {{"word", "run"}, {"origin", "The Old Man and the Sea"}}));
        for (auto appearance : {vesk::ui::Appearance::Light, vesk::ui::Appearance::Dark}) {
            // The appearance is set before any widget of this round is made, and the background
            // colour below is read after it, so each picture is drawn wholly in one theme.
            vesk::ui::Theme::instance().setAppearance(appearance);
            QWidget frame;
            frame.setAutoFillBackground(true);
            QPalette p = frame.palette();
            p.setColor(QPalette::Window, vesk::ui::Theme::background());
            frame.setPalette(p);
            auto *l = new QVBoxLayout(&frame);
            l->setContentsMargins(24, 24, 24, 24);
            l->addWidget(new WordCardView({chatOf(richChat()), QString("бежать: run = бег"), QString("ran"), saved, {}}, {}));
            l->addStretch(1);
            frame.resize(680, 2100);
            frame.show();
            QCoreApplication::processEvents(); // laid out before the shot
            const QString tag = appearance == vesk::ui::Appearance::Dark ? "dark" : "light";
            frame.grab().save(dir + QString("/card-%1.png").arg(tag));
            WordHelpSheet help(QString("ru"));
            help.setAutoFillBackground(true);
            help.setPalette(p);
            help.show();
            QCoreApplication::processEvents(); // laid out before the shot
            help.grab().save(dir + QString("/help-%1.png").arg(tag));
        }
        // The theme is one object for the whole process, so it goes back to light for whatever
        // runs next.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstWordCardView)
#include "tst_wordcardview.moc"
