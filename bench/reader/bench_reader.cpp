// Run by hand: build-release/bench/reader/bench_reader [word count]
//
// On a generated page (5,000 words by default, 12 vocabulary expressions), prints the median
// CPU time of the GUI thread for
//   layout:     segments, sentences and the segment-to-sentence map;
//   first show: the text view's document built and laid out at 700 px;
//   relayout:   the same document laid out at a new width;
//   restyle:    a new active sentence set and one screen of the text painted.
#include "reader/ReadingLayout.h"
#include "reader/ReadingState.h"
#include "reader/ui/ReadingTextView.h"
#include "platform/ProgramStart.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <random>

#include <time.h>

using namespace vesk;
using namespace vesk::reader;
using vesk::reader::ui::ReadingTextView;

namespace {

// CPU time of the calling thread, in milliseconds: steadier than wall time on a busy machine.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Calls f with the run index, so the body can vary its input from run to run, and returns the
// middle of the sorted times: with 15 runs that is index 7, so one slow first run does not shift
// the result. runs must be at least 1, or there is no element to return.
template<typename F>
double medianMs(int runs, F &&f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMs();
        f(i);
        times.append(threadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Used both to write the page and as its vocabulary, so the layout has real expressions to find.
const QStringList kTerms{"take off", "give up", "look forward to", "break the ice", "by and large", "in spite of",
                         "make ends meet", "under the weather", "once in a blue moon", "sympathetic", "eventual",
                         "actual"};

QString generatePage(int words)
{
    static const QStringList common{"the", "little", "prince", "walked", "across", "desert", "and", "saw", "a",
                                    "flower", "that", "had", "three", "petals", "nothing", "more", "said", "he",
                                    "quietly", "to", "himself", "while", "stars", "were", "shining", "above"};
    // The fixed seed gives the same page for the same word count, which keeps times comparable
    // between runs of the program.
    std::mt19937 random(7);
    QString text;
    int inSentence = 0;
    int sentencesInParagraph = 0;
    for (int i = 0; i < words; ++i) {
        if (random() % 60 == 0) {
            const QString &term = kTerms.at(random() % kTerms.size());
            text += term;
            // The loop adds one word itself, so only the extra ones are added here: "look forward
            // to" has two spaces and counts as three words. A term drawn at the very end can take
            // the page a few words past the count.
            i += int(term.count(QLatin1Char(' ')));
        } else {
            QString w = common.at(random() % common.size());
            if (inSentence == 0)
                w[0] = w[0].toUpper();
            text += w;
        }
        // A whole expression counts as one here, so a sentence can end after nine words or
        // expressions at the earliest.
        ++inSentence;
        if (inSentence > 8 && random() % 6 == 0) {
            text += QStringLiteral(". ");
            inSentence = 0;
            // The random number is drawn only once six sentences are complete. Reordering the
            // tests would change every later draw, and so the page.
            if (++sentencesInParagraph > 5 && random() % 3 == 0) {
                text += QStringLiteral("\n\n");
                sentencesInParagraph = 0;
            }
        } else {
            text += random() % 9 == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
        }
    }
    return text + QLatin1Char('.');
}

} // namespace

int main(int argc, char **argv)
{
    const vesk::bench::PrivateSessionBus bus("bench_reader");
    vesk::platform::Program<QApplication> app(argc, argv);
    // Text that is not a number reads as 0 and so gives the minimum of 100 words.
    const int words = argc > 1 ? std::max(100, atoi(argv[1])) : 5000;
    const QString text = generatePage(words);
    QList<books::BookVocabItem> vocab;
    for (const QString &term : kTerms) {
        books::BookVocabItem item;
        item.id = term;
        item.term = term;
        vocab.append(item);
    }

    ReadingLayout layout;
    // The last run's layout is kept, as all the later measurements use it.
    const double layoutMs = medianMs(15, [&](int) { layout = buildReadingLayout(text, vocab); });

    ReadingFocus focus;
    // A new view for each run, so none starts with a document already built; making and destroying
    // it is timed too.
    const double firstShowMs = medianMs(9, [&](int) {
        ReadingTextView view;
        view.resize(700, 800);
        view.setInputs(readingTextInputs(layout, focus, {}, true, 20.7));
        view.heightForWidth(700); // lays the whole document out
    });

    ReadingTextView view;
    view.resize(700, 800);
    view.setInputs(readingTextInputs(layout, focus, {}, true, 20.7));
    view.resize(700, view.heightForWidth(700));
    const double relayoutMs = medianMs(9, [&](int i) {
        // Gives 560, 601, 562, 603 and so on to 568: no width occurs twice, so each run has to lay
        // the text out afresh.
        const int width = 560 + (i % 2) * 40 + i;
        view.resize(width, 800);
        view.heightForWidth(width);
    });
    view.resize(700, view.heightForWidth(700));

    QImage screen(700, 800, QImage::Format_ARGB32_Premultiplied);
    const int sentences = int(layout.sentences.size());
    const double restyleMs = medianMs(15, [&](int i) {
        // Steps by seven sentences: with 100 of them the runs take 0, 7, 14 up to 98. The lower
        // bound of 1 avoids a division by zero on a page without sentences.
        focus.activeSentence = (i * 7) % std::max(1, sentences);
        view.setInputs(readingTextInputs(layout, focus, {}, true, 20.7));
        // The view is as tall as the whole page, so the region limits painting to its top 800
        // pixels.
        view.render(&screen, QPoint(), QRegion(0, 0, 700, 800));
    });

    std::printf("page: %d words, %lld segments, %d sentences, %d expressions\n", words,
                static_cast<long long>(layout.segments.size()), sentences,
                int(std::count_if(layout.segments.cbegin(), layout.segments.cend(),
                                   [](const ReadingSegment &s) { return s.kind == ReadingKind::Expression; })));
    std::printf("layout: %.2f ms\n", layoutMs);
    std::printf("first show: %.2f ms\n", firstShowMs);
    std::printf("relayout: %.2f ms\n", relayoutMs);
    std::printf("restyle: %.2f ms\n", restyleMs);
    return 0;
}
