#include "ProcessMemory.h"
#include "TaskRunner.h"
#include "WordStoreFixture.h"
#include "demo/DemoWords.h"

#include "core/threads/FreedMemory.h"
#include "core/threads/WorkerPool.h"
#include "platform/ProgramStart.h"
#include "words/WordsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThreadPool>

using namespace vesk;
using namespace vesk::test;

namespace {

// How much more than after an unchanged reload the process may hold, in KiB. On two and on six
// busy cores, reloads that fell back once or twenty times, or came written another way, left
// between 0.5 MiB less and 1.3 MiB more than unchanged ones did, and twenty that failed twice
// 0 to 2 MiB more (1 MiB on average): the huge pages a whole answer's parse took while it filled
// its buffers, some of which stay in the worker threads' heaps until their room is reused. Where
// that room kept the parse's huge-page advice after it was freed, the kernel went on filling the
// heaps' freed room with huge pages: 7 to 17 MiB more after twenty that failed twice, more with
// more cores. Where the heaps kept the parser's room itself: 5 MiB and more for one reload that
// fell back, 30 MiB and more, and growing, for twenty.
constexpr qint64 kMarginKiB = 3 * 1024;

QByteArray listAnswer(int words)
{
    return QJsonDocument(QJsonObject{{"data", DemoWords::generated(words)}}).toJson(QJsonDocument::Compact);
}

// The same list as another server would write it: indented, each word's members in the opposite
// order, and a member ahead of the list.
QByteArray rewritten(const QByteArray &answer)
{
    const QJsonArray list = QJsonDocument::fromJson(answer).object().value("data").toArray();
    QByteArray out = "{\n  \"count\": " + QByteArray::number(list.size()) + ",\n  \"data\": [\n";
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject word = list.at(i).toObject();
        const QStringList keys = word.keys();
        out += "    {\n";
        for (qsizetype k = keys.size() - 1; k >= 0; --k) {
            const QByteArray value = QJsonDocument(QJsonArray{word.value(keys.at(k))}).toJson(QJsonDocument::Compact);
            out += "      \"" + keys.at(k).toUtf8() + "\": " + value.sliced(1, value.size() - 2) + (k > 0 ? ",\n" : "\n");
        }
        out += i + 1 < list.size() ? "    },\n" : "    }\n";
    }
    out += "  ]\n}\n";
    return out;
}

} // namespace

// A reload of a long list whose answer could not be read as it arrived (and was asked for again
// and read whole, or failed again) leaves the process holding what an unchanged reload leaves: nothing it went
// through stays in, nor adds up reload after reload. Started as the program starts.
class TstReloadMemory : public QObject, protected WordStoreFixture
{
    Q_OBJECT

    // Reloads once the back end answers `answer` (and then `then`, should the store ask again),
    // and returns the anonymous memory once the load and its index are over and what they freed
    // was handed back.
    qint64 reloadWith(const QByteArray &answer, const QByteArray &then)
    {
        fake->enqueue("GET", "/words", Response::text(200, answer, "application/json"));
        fake->on("GET", "/words", Response::text(200, then, "application/json"));
        if (!run(store->load(true), 120000).ok())
            return -1;
        if (!QTest::qWaitFor([&] { return !store->isLoadInFlight() && store->containsIndexReady(); }, 120000))
            return -1;
        // The answer's buffers go with its reply, deleted on a later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        releaseFreedMemory();
        workerPool().waitForDone();
        return processMemoryKiB();
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void aReloadLeavesWhatAnUnchangedOneLeaves_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("again"); // the store asking again gets the same answer, not the list
        QTest::addColumn<int>("times");
        const QByteArray list = listAnswer(10000);
        const qsizetype at = list.indexOf("\"word\":\"", list.size() / 2) + 8;
        const QByteArray notUtf8 = QByteArray(list).replace(at, 1, "\xff");
        QTest::newRow("unchanged, 20 times") << list << false << 20;
        QTest::newRow("a word not in UTF-8") << notUtf8 << false << 1;
        QTest::newRow("a word not in UTF-8, 20 times") << notUtf8 << false << 20;
        QTest::newRow("written another way") << rewritten(list) << false << 1;
        QTest::newRow("a word not in UTF-8 both times, 20 times") << notUtf8 << true << 20;
    }
    void aReloadLeavesWhatAnUnchangedOneLeaves()
    {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__) || !defined(Q_OS_LINUX)
        QSKIP("reads what the GNU C library's heaps hold in pages on Linux");
#else
        QFETCH(QByteArray, answer);
        QFETCH(bool, again);
        QFETCH(int, times);
        const QByteArray list = listAnswer(10000);
        qint64 unchanged = 0;
        for (int i = 0; i < 3; ++i)
            unchanged = reloadWith(list, list);
        QVERIFY(unchanged > 0);
        qint64 peak = 0;
        for (int i = 0; i < times; ++i) {
            QVERIFY(reloadWith(answer, again ? answer : list) > 0);
            peak = std::max(peak, reloadWith(list, list));
        }
        const qint64 after = reloadWith(list, list);
        QVERIFY(after > 0);
        qInfo("anonymous at rest: unchanged %lld KiB, after %lld KiB (%+lld), highest on the way %lld KiB; on huge pages "
              "%lld KiB",
              unchanged, after, after - unchanged, peak, processMemoryKiB("AnonHugePages:"));
        QVERIFY2(after - unchanged < kMarginKiB, qPrintable(QStringLiteral("%1 KiB more").arg(after - unchanged)));
#endif
    }
};

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    TstReloadMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reloadmemory.moc"
