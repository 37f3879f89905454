// Gallery pages of the word card: a card with every section filled, the sources chips and the
// help sheet. Nothing here talks to a back end.
#include "../Gallery.h"

#include "wordcard/ui/WordCardView.h"
#include "wordcard/ui/WordHelpSheet.h"
#include "wordcard/ui/WordSourcesView.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace vesk::wordcard;
using namespace vesk::wordcard::ui;

namespace vesk::gallery {

namespace {

// Builds the sample from JSON and decodes it, so the card is fed by the same decoder type as any
// other WordChat and the keys here must be ones it knows. Optional parts are varied on purpose:
// the first sense has only a translation, while the second adds a definition and examples.
wordcard::WordChat sampleChat()
{
    // The examples mix two forms, objects with a text and a translation, and bare strings. Three
    // of the four mark the word with `**`, and "Prices run high." has no marks, so both cases
    // appear on one card.
    const QJsonObject o{
        {"id", "c1"},
        {"word", "run"},
        {"language_code", "en-US"},
        {"short_definition", "To move quickly on your feet."},
        {"pronunciation_us", "rʌn"},
        {"explain_like_child", "When your legs go very fast, you run!"},
        {"related_words", QJsonArray{QJsonObject{{"word", "runner"}, {"pos", "noun"}}, QJsonObject{{"word", "rerun"}, {"pos", "verb"}}}},
        {"examples", QJsonArray{QJsonObject{{"text", "I **run** every morning."}, {"translation", "Я бегаю каждое утро."}},
                                QJsonObject{{"text", "She **runs** a bakery."}, {"translation", "Она управляет пекарней."}},
                                "They **ran** home.", "Prices run high."}},
        {"extras",
         QJsonObject{
             {"part_of_speech", "verb"}, {"cefr_level", "A1"}, {"register", "neutral"},
             {"translations", QJsonArray{"бежать", "управлять"}},
             {"pronunciation_tip", "Short vowel, like in “sun”."},
             {"senses", QJsonArray{QJsonObject{{"part_of_speech", "verb"}, {"translation", "бежать"}},
                                   QJsonObject{{"part_of_speech", "verb"}, {"translation", "управлять"},
                                               {"definition", "to manage a business"},
                                               {"examples", QJsonArray{"She **runs** a shop."}}}}},
             {"collocations", QJsonArray{QJsonObject{{"phrase", "run a risk"}, {"meaning", "рисковать"}}}},
             {"synonyms", QJsonArray{QJsonObject{{"word", "sprint"}, {"note", "very fast, short"}}}},
             {"antonyms", QJsonArray{QJsonObject{{"word", "walk"}}}},
             {"idioms", QJsonArray{QJsonObject{{"phrase", "run out of steam"}, {"meaning", "выдохнуться"}}}},
             {"common_mistakes", "Not “runned”: the past is “ran”."},
             {"plural", "runs"},
             {"false_friends", QJsonArray{QJsonObject{{"word", "рано"}, {"note", "means early"}}}},
             {"conjugations", QJsonObject{{"base", "run"}, {"third_person", "runs"}, {"past", "ran"},
                                          {"past_participle", "run"}, {"present_participle", "running"}}},
         }},
    };
    return json::decodeValue<wordcard::WordChat>(o, "$");
}

void registerWordCardPages(Registry &registry)
{
    // The page is far taller than the others, 1900 pixels, because the sample fills so many
    // sections of a single card.
    registry.add({QStringLiteral("word-card"), QSize(700, 1900), [] {
                      auto *canvas = new Canvas();
                      // The chat is decoded afresh whenever the builder runs, so no state is
                      // shared between two builds of the page.
                      canvas->section(QStringLiteral("WordCardView"),
                                      new WordCardView({sampleChat(), QString("бежать: run = бег"), QString("ran"),
                                                        std::nullopt, {}},
                                                       {}));
                      return canvas;
                  }});
    registry.add({QStringLiteral("word-sources-help"), QSize(620, 520), [] {
                      auto *canvas = new Canvas();
                      words::WordSource book;
                      // Only the book gets a title and a page number. The other two sources set
                      // nothing but their kind, so the chips are shown both with and without
                      // details.
                      book.kind = "book";
                      book.bookTitle = "Dune";
                      book.pageNum = 12;
                      words::WordSource claude;
                      claude.kind = "claude";
                      words::WordSource other;
                      other.kind = "mcp";
                      // Three sources are given against a limit of 2, so one is over the limit and
                      // the page shows how the view deals with the surplus. With two sources or
                      // fewer that case would not appear.
                      canvas->section(QStringLiteral("WordSourcesView (limit 2)"),
                                      new WordSourcesView({book, claude, other}, 2, QString("Old French")));
                      // Placed in the canvas as an ordinary section, not presented over a window,
                      // so it can be seen together with the chips above.
                      canvas->section(QStringLiteral("WordHelpSheet"), new WordHelpSheet(QString("ru")));
                      return canvas;
                  }});
}

} // namespace

// The function sits in the unnamed namespace, so it can be named here but not from another source
// file; this line is its only use.
VESK_GALLERY_PAGES(registerWordCardPages)

} // namespace vesk::gallery
