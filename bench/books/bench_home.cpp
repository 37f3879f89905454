// The values the Home tab derives each time the words or the books change, over 10,000 words and
// 500 books: the book to continue and its last cached page, the words due for review and the
// counts by learning status. The target is one frame (16 ms) in the default Debug build.
#include "home/HomeModel.h"

#include "core/json/Json.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vesk;

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    const QDateTime now = QDateTime::currentDateTimeUtc();

    QList<words::Word> words;
    words.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        words::Word w;
        w.id = QStringLiteral("w%1").arg(i);
        w.word = QStringLiteral("word%1").arg(i);
        w.translation = i % 17 == 0 ? QString() : QStringLiteral("слово");
        w.status = static_cast<words::WordStatus>(i % 4);
        // Most words have been reviewed and carry a due date, the worst case for the count.
        if (i % 10 != 0) {
            w.reviewStage = 1 + i % 5;
            w.nextReviewAt = json::formatIsoDate(now.addSecs((i % 200 - 100) * 3600));
        }
        words.append(w);
    }
    QList<books::Book> books;
    QHash<QString, books::BookWithPages> details;
    for (int i = 0; i < 500; ++i) {
        books::Book b;
        b.id = QStringLiteral("b%1").arg(i);
        b.title = QStringLiteral("Book %1").arg(i);
        b.pageCount = i % 7;
        if (i % 3 != 0)
            b.lastOpenedAt = json::formatIsoDate(now.addSecs(-i * 600));
        books.append(b);
        if (i % 50 == 0) {
            books::BookWithPages d;
            d.id = b.id;
            for (int p = 0; p < 20; ++p) {
                books::BookPage page;
                page.id = QStringLiteral("p%1").arg(p);
                page.pageNum = p + 1;
                d.pages.append(page);
            }
            details.insert(d.id, d);
        }
    }

    constexpr int runs = 30;
    QList<double> times;
    int sink = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        const int index = home::continueReadingIndex(books);
        if (index >= 0 && home::lastCachedPage(details, books[index].id))
            ++sink;
        sink += home::wordsToReviewCount(words, now);
        sink += home::statusCounts(words).total;
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("home derived values, 10000 words + 500 books: median %.2f ms, worst %.2f ms (%d runs, target 16 ms) [%d]\n",
                times[runs / 2], times.last(), runs, sink);
    return times[runs / 2] < 16.0 ? 0 : 1;
}
