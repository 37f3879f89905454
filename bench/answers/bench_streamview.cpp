// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/answers/bench_streamview [megabytes...]
//
// A streamed answer of 1 and 10 MB (or the sizes given) arrives in the sentence sheet, shown
// on an offscreen window, from the fake back end on a thread of its own. Prints the longest
// stall of the GUI thread (the longest gap between the turns of a 1 ms heartbeat), how long
// the answer took, what the sheet shows at the end, and the process's peak resident memory.
#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "sentences/ui/SentenceSheet.h"
#include "ui/Toasts.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace vesk;

namespace {

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The answer: words in pieces of 16 KB, a piece every millisecond.
test::Response answer(qsizetype bytes)
{
    test::Response r{200, {{"Content-Type", "text/plain; charset=utf-8"}}, {}};
    const QByteArray piece = QByteArray("streamed ").repeated(16 * 1024 / 9);
    for (qsizetype sent = 0; sent < bytes; sent += piece.size())
        r.chunks.append(piece);
    r.chunkInterval = test::Millis(1);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    Defaults::setShared(&defaults);
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QByteArray(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {1, 10};

    // The back end writes on a thread of its own, so its work is not counted as a stall.
    QThread serverThread;
    serverThread.start();
    test::FakeBackend *fake = nullptr;
    QObject context;
    context.moveToThread(&serverThread);
    auto answerBytes = std::make_shared<std::atomic<qsizetype>>(0);
    QMetaObject::invokeMethod(&context, [&fake, answerBytes] {
        fake = new test::FakeBackend;
        fake->listen();
        fake->handle("POST", "/reader/ask", [answerBytes](const test::RecordedRequest &r) {
            if (r.json().value("mode") == "translate")
                return test::Response::data(QJsonObject{{"answer", "Перевод."}});
            return answer(answerBytes->load());
        });
    }, Qt::BlockingQueuedConnection);

    APIClient client(fake->baseUrl(), std::make_unique<test::MemorySecretStore>());
    ui::ToastCenter toast;
    QWidget host;
    host.resize(900, 800);
    host.show();

    for (int megabytes : sizes) {
        answerBytes->store(qsizetype(megabytes) << 20);

        sentences::SentenceTarget target;
        target.text = QStringLiteral("The dog ran home.");
        auto *sheet = new sentences::SentenceSheet(target, {&client, nullptr, &toast, nullptr}, &host);
        sheet->resize(host.size());
        sheet->show();

        qint64 longest = 0;
        QElapsedTimer beat;
        beat.start();
        QTimer heartbeat;
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longest = std::max(longest, beat.restart());
        });
        QElapsedTimer total;
        total.start();
        sheet->chat().send(QStringLiteral("Tell me everything."));
        heartbeat.start();
        while (sheet->chat().isSending() && total.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        heartbeat.stop();
        const QList<sentences::SentenceChatRow *> rows = sheet->chatRows();
        const qsizetype shown = rows.isEmpty() ? 0 : rows.last()->textView()->text().size();
        std::printf("%d MB streamed answer: longest GUI stall %lld ms, %.1f s in all, %lld characters shown, peak RSS %ld MB\n",
                    megabytes, qint64(longest), total.elapsed() / 1000.0, qint64(shown), peakRssMb());
        delete sheet;
    }

    QMetaObject::invokeMethod(&context, [fake] { delete fake; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    Localization::setShared(nullptr);
    Defaults::setShared(nullptr);
    return 0;
}
