// Run by hand: QT_QPA_PLATFORM=offscreen build-release/bench/compare/bench_compare [words]
//
// The comparison sheet's work for one keystroke over a large word list: the suggestions and
// the typed-text rule worked out from the list (target: under 2 ms), and the sheet's rows
// built again for the new text, 60 of them at most (target: under 8 ms).
#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "compare/CompareRules.h"
#include "compare/ui/CompareSheet.h"
#include "core/i18n/Localization.h"
#include "demo/DemoWords.h"
#include "words/WordsStore.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <future>

using namespace vesk;

namespace {

// Takes its own copy, so sorting leaves the caller's samples in the order they were measured. The
// list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count this is the upper of the two middle samples: 300 rule timings give index
    // 150, 150 row timings index 75.
    return v[v.size() / 2];
}

// What the learner types and erases, one key at a time.
const QStringList &keystrokes()
{
    static const QStringList texts{"", "e", "en", "ent", "en", "e", "", "s", "st", "sta", "st", "s", "", "zq", "z"};
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, because Qt picks its platform plugin while
    // constructing it; this also overrides a value from the shell.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::platform::Program<QApplication> app(argc, argv);
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10'000;

    const QByteArray body =
        QJsonDocument(QJsonObject{{"data", test::DemoWords::generated(count)}}).toJson(QJsonDocument::Compact);
    std::promise<QUrl> listening;
    QEventLoop *serverLoop = nullptr;
    // The back end is created inside the thread, so its events are handled by the loop there and
    // it can answer while the main thread waits for a reply.
    QThread *server = QThread::create([&] {
        test::FakeBackend fake;
        fake.listen();
        fake.on("GET", "/words", test::Response::text(200, body, "application/json"));
        fake.on("GET", "/compare/sessions", test::Response::data(QJsonArray{}));
        QEventLoop loop;
        serverLoop = &loop;
        // Published only once the routes and serverLoop are set: the main thread's get() returns
        // after this, so it sees both.
        listening.set_value(fake.baseUrl());
        loop.exec();
    });
    server->start();
    {
        // This scope ends before the server is stopped, so the sheet, the store and the client go
        // while the back end still runs.
        APIClient client(listening.get_future().get(), std::make_unique<test::MemorySecretStore>());
        words::WordsStore store(client);
        QCoro::waitFor(store.load(true));
        const words::Word own = store.words().first();

        std::vector<double> rules;
        for (int round = 0; round < 20; ++round) {
            for (const QString &query : keystrokes()) {
                QElapsedTimer t;
                t.start();
                const QList<words::Word> listed = compare::suggestions(store.words(), own, query);
                const bool typed = compare::canCompareTyped(query, own, listed);
                rules.push_back(t.nsecsElapsed() / 1e6);
                (void)typed;
            }
        }

        compare::ui::CompareSheet sheet(own, &store, client);
        sheet.show();
        // Handles the events that showing the sheet has queued, so that the first sample doesn't
        // include them.
        QCoreApplication::processEvents();
        std::vector<double> rows;
        for (int round = 0; round < 10; ++round) {
            for (const QString &query : keystrokes()) {
                QElapsedTimer t;
                t.start();
                // Only work done inside setText is timed; repaints left to the event loop aren't,
                // as no events are processed between samples.
                sheet.searchField()->setText(query);
                rows.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        std::printf("%6d words: suggestions and typed-text rule per keystroke %6.3f ms (median, target 2 ms)\n",
                    int(store.words().size()), median(rules));
        std::printf("%6d words: rows built again per keystroke            %6.3f ms (median, target 8 ms)\n",
                    int(store.words().size()), median(rows));
        std::printf("%6d words: slowest of each                          %6.3f ms / %6.3f ms\n",
                    int(store.words().size()), *std::max_element(rules.begin(), rules.end()),
                    *std::max_element(rows.begin(), rows.end()));
    }
    // The loop belongs to the server's thread, so quit is queued to run there.
    QMetaObject::invokeMethod(serverLoop, "quit", Qt::QueuedConnection);
    // A QThread must have finished before it is deleted.
    server->wait();
    delete server;
    Localization::setShared(nullptr);
    return 0;
}
