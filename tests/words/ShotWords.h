/*
 * Turns a fixed table into the JSON list of words that the back end would send. A row holds a
 * word, its translation, its status and its type; the other members are computed from the row
 * number, so the list is the same on each run. wordJson() supplies what the rows don't set, such
 * as the languages.
 */
#pragma once

#include "WordFixture.h"

// Thirty varied words for screenshots of the word screens.
namespace vesk::test {

inline QJsonArray variedWords()
{
    static const char *const rows[][4] = {
        {"take off", "взлетать; снимать (одежду)", "learning", "PHRASAL_VERB"},
        {"break the ice", "растопить лёд, начать разговор", "new", "IDIOM"},
        {"serendipity", "счастливая случайность", "learned", ""},
        {"look forward to", "с нетерпением ждать", "learning", "PHRASAL_VERB"},
        {"make a decision", "принять решение", "new", "COLLOCATION"},
        {"magazine", "журнал (не магазин!)", "learning", "FALSE_FRIEND"},
        {"hypothesis", "гипотеза, предположение", "postponed", "ACADEMIC"},
        {"nevertheless", "тем не менее", "learned", "LINKING_WORD"},
        {"a storm in a teacup", "буря в стакане воды", "new", "IDIOM"},
        {"<b>x</b>", "literal markup stays text", "new", ""},
        {"ubiquitous", "", "new", ""},
        {"bright", "яркий; умный, сообразительный; светлый; блестящий, выдающийся, замечательный; радостный, весёлый", "learning", "FIGURATIVE"},
        {"give up", "сдаваться, бросать", "learned", "PHRASAL_VERB"},
        {"heavy rain", "сильный дождь", "new", "COLLOCATION"},
        {"furthermore", "более того", "learning", "LINKING_WORD"},
        {"cut corners", "халтурить, экономить на качестве", "postponed", "IDIOM"},
        {"resilient", "стойкий, жизнестойкий", "new", ""},
        {"empirical", "эмпирический", "learning", "ACADEMIC"},
        {"carry on", "продолжать", "learned", "PHRASAL_VERB"},
        {"sympathetic", "сочувствующий (не симпатичный)", "new", "FALSE_FRIEND"},
        {"a piece of cake", "проще простого", "learned", "IDIOM"},
        {"meticulous", "дотошный, скрупулёзный", "learning", ""},
        {"strong coffee", "крепкий кофе", "new", "COLLOCATION"},
        {"whereas", "тогда как", "new", "LINKING_WORD"},
        {"run out of", "закончиться, иссякнуть", "learning", "PHRASAL_VERB"},
        {"paradigm", "парадигма", "postponed", "ACADEMIC"},
        {"ephemeral", "мимолётный", "new", ""},
        {"burn bridges", "сжечь мосты", "learning", "FIGURATIVE"},
        {"get along with", "ладить с кем-либо", "new", "PHRASAL_VERB"},
        {"eloquent", "красноречивый", "learned", ""},
    };
    QJsonArray out;
    // The bound is the table's row count written out: with fewer rows the loop would read past the
    // end, and further rows would be left out.
    for (int i = 0; i < 30; ++i) {
        // The modulus keeps progress within 0 to 100 and scatters it: rows 0 to 3 get 0, 37, 74
        // and 10. Dates run from 2026-03-30 in row 0 back to 2026-03-01 in row 29, so the list is
        // already newest first.
        QJsonObject w{{"word", rows[i][0]},
                      {"translation", rows[i][1]},
                      {"status", rows[i][2]},
                      {"progress", (i * 37) % 101},
                      {"created_at", QString("2026-03-%1T09:00:00Z").arg(30 - i, 2, 10, QChar('0'))}};
        // An empty type leaves the member out instead of sending an empty string.
        if (*rows[i][3])
            w.insert("type", rows[i][3]);
        if (i % 4 == 1)
            w.insert("note_count", i % 5 + 1);
        // Row 10 gets sources here and an origin below, on top of its empty translation.
        if (i % 5 == 0)
            w.insert("sources", QJsonArray{QJsonObject{{"kind", "book"}, {"book_title", "The Hobbit"}, {"page_num", 12 + i}},
                                           QJsonObject{{"kind", "claude"}}, QJsonObject{{"kind", "chatgpt"}}});
        if (i % 7 == 3)
            w.insert("origin", "Podcast, episode 4");
        out.append(wordJson(QString("s%1").arg(i), w));
    }
    return out;
}

} // namespace vesk::test
