// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/answers/bench_streamview [megabytes...]
//
// A streamed answer of 1 and 10 MB (or the sizes given) arrives in the sentence sheet, shown
// on an offscreen window, from the fake back end on a thread of its own. Prints the longest
// stall of the GUI thread (the longest gap between the turns of a 1 ms heartbeat, and the most
// CPU time the thread spent in one: the stall a quiet machine would see), how long the answer
// took, what the sheet shows at the end, and the process's peak resident memory. One size a run
// gives each its own peak memory; VESK_BENCH_STALLS=1 lists every stall over 30 ms.
#include "FakeBackend.h"
#include "GuiStalls.h"
#include "MemorySecretStore.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "sentences/ui/SentenceSheet.h"
#include "ui/StreamingText.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace vesk;
using bench::peakRssMb;

namespace {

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
    vesk::platform::Program<QApplication> app(argc, argv);
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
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
    vesk::ui::ToastCenter toast;
    QWidget host;
    host.resize(900, 800);
    host.show();

    for (int megabytes : sizes) {
        answerBytes->store(qsizetype(megabytes) << 20);

        sentences::SentenceTarget target;
        target.text = QStringLiteral("The dog ran home.");
        auto *sheet = new sentences::ui::SentenceSheet(target, {&client, nullptr, &toast, nullptr, &defaults}, &host);
        sheet->resize(host.size());
        sheet->show();

        bench::GuiStalls stalls;
        sheet->chat().send(QStringLiteral("Tell me everything."));
        while (sheet->chat().isSending() && stalls.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        stalls.stop();
        const QList<sentences::ui::SentenceChatRow *> rows = sheet->chatRows();
        const qsizetype shown = rows.isEmpty() ? 0 : rows.last()->textView()->text().size();
        std::printf("%d MB streamed answer: longest GUI stall %lld ms (%.1f ms on the CPU), %.1f s in all, %lld characters shown, "
                    "peak RSS %ld MB\n",
                    megabytes, stalls.longest(), stalls.longestCpu(), stalls.elapsed() / 1000.0, qint64(shown), peakRssMb());
        delete sheet;
    }

    QMetaObject::invokeMethod(&context, [fake] { delete fake; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    Localization::setShared(nullptr);
    return 0;
}
