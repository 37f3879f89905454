// Run by hand: build/bench/answers/bench_markdown [kilobytes]
//
// Prints the time to render the worst inline Markdown the AI could send: a text made only of
// openers that never close ("*a *a *a …", and the same for the other marks), with the
// program's size limit and with the whole text rendered as Markdown.
#include "wordcard/InlineMarkdown.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vesk::wordcard;

namespace {

template<typename F>
double bestMs(int runs, F f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    const qsizetype bytes = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024) * 1024;
    std::printf("text: %.1f MB of one repeated unit\n", bytes / 1e6);
    std::printf("%-12s %14s %18s\n", "unit", "with the limit", "all as Markdown");
    for (const char *unit : {"*a ", "_a ", "~~a ", "**a ", "[a ", "`a ", "[a](b ", "[a]() "}) {
        const QString u = QString::fromLatin1(unit);
        const QString text = u.repeated(bytes / u.size());
        const double limited = bestMs(5, [&] { (void)inlineMarkdownToHtml(text); });
        const double whole = bestMs(5, [&] { (void)inlineMarkdownToHtml(text, text.size()); });
        std::printf("%-12s %11.1f ms %15.1f ms\n", qPrintable(QStringLiteral("\"%1\"").arg(u)), limited, whole);
    }
    return 0;
}
