// Run by hand: build/bench/answers/bench_stream [kilobytes]
//
// Prints the time to read a streamed text answer through the fake back end with a word
// boundary every other byte ("a a a …"), the receiver keeping every text it is given, as a
// view does.
#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "platform/ProgramStart.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vesk;

namespace {

QCoro::Task<QString> ask(APIClient &client, int *publications, QString *kept)
{
    ApiRequest request{.path = "/reader/ask", .body = QJsonObject{{"q", "hi"}}};
    APIClient::TextReceiver receiver = [publications, kept](const QString &text) {
        ++*publications;
        *kept = text;
    };
    co_return co_await client.streamText(std::move(request), std::move(receiver));
}

} // namespace

int main(int argc, char **argv)
{
    vesk::platform::Program<QCoreApplication> app(argc, argv);
    const int bytes = (argc > 1 ? QByteArray(argv[1]).toInt() : 1024) * 1024;
    const QByteArray body = QByteArray("a ").repeated(bytes / 2);
    test::FakeBackend fake;
    fake.listen();
    fake.on("POST", "/reader/ask", test::Response::text(200, body, "text/plain; charset=utf-8"));
    APIClient client(fake.baseUrl(), std::make_unique<vesk::test::MemorySecretStore>());

    double best = 1e18;
    int publications = 0;
    for (int round = 0; round < 5; ++round) {
        publications = 0;
        QString kept;
        QElapsedTimer t;
        t.start();
        const auto out = test::run(ask(client, &publications, &kept), 120'000);
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (!out.ok() || out.value->size() != body.size()) {
            std::printf("the stream failed\n");
            return 1;
        }
    }
    std::printf("streamed text: %.1f MB, %d publications, %.1f ms (best of 5, through the fake back end)\n",
                bytes / 1e6, publications, best);
    return 0;
}
