// Run by hand, on an X display (Xvfb will do):
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-release/bench/answers/bench_wordchat [megabytes]
//
// The word screen as the program opens it, in a window on screen, against the fake back end
// on a thread of its own. Three runs: a question whose answer is 1 MB (or the size given), the
// screen opened on a chat whose history holds ten such answers, and that screen shown again
// (the chat opened anew). Prints for each what a window manager sees: the longest wait for the
// window's answer to a _NET_WM_PING sent every 10 ms from a connection of its own, and the
// stalls over 50 ms with their sum; then the longest stall of the GUI thread (the longest gap
// between the turns of a 1 ms heartbeat, and the most CPU time the thread spent in one: the
// stall a quiet machine would see), how long it took, how many characters the messages show,
// and the process's peak resident memory. VESK_BENCH_STALLS=1 lists every stall.
#include "FakeBackend.h"
#include "GuiStalls.h"
#include "WindowPings.h"
#include "MemorySecretStore.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "wordcard/ui/Install.h"
#include "wordcard/ui/WordLabView.h"
#include "words/WordsStore.h"
#include "platform/ProgramStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <cstdio>
#include <functional>

using namespace vesk;
using bench::peakRssMb;

namespace {

// An answer of `bytes`: paragraphs of words with a bold mark now and then, as a tutor writes.
QString longAnswer(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("The word **run** means to move quickly on your feet. ").repeated(12)
                              + QStringLiteral("\n\n");
    QString text;
    text.reserve(bytes + paragraph.size());
    while (text.size() < bytes)
        text += paragraph;
    return text;
}

QJsonObject message(const QString &id, const QString &role, const QString &content)
{
    return {{"id", id}, {"role", role}, {"content", content}};
}

QJsonObject chat()
{
    return {
        {"id", "chat-1"},
        {"word", "run"},
        {"native_language_code", "ru"},
        {"language_code", "en-US"},
        {"short_definition", "To move quickly on your feet."},
        {"pronunciation_us", "rʌn"},
        {"examples", QJsonArray{"She **ran** to the bus.", "I **run** every morning."}},
        {"extras", QJsonObject{{"part_of_speech", "verb"}, {"cefr_level", "A1"}, {"translations", QJsonArray{"бежать"}}}},
    };
}

qsizetype shownCharacters(QWidget *messages)
{
    qsizetype shown = 0;
    if (messages)
        for (auto *text : messages->findChildren<QTextEdit *>())
            shown += text->toPlainText().size();
    return shown;
}

// Runs `start`, turns the event loop until `done` and then another half second (the layout and
// the paints that follow), and prints the longest stall of the GUI thread in that time.
void measure(const char *what, QWidget *window, const std::function<void()> &start, const std::function<bool()> &done,
             const std::function<QWidget *()> &messages)
{
    bench::WindowPings pings(quint32(window->winId()));
    bench::GuiStalls stalls;
    start();
    while (!done() && stalls.elapsed() < 600'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 took = stalls.elapsed();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    stalls.stop();
    bench::printPings(what, pings.stop());
    std::printf("  longest GUI stall %lld ms (%.1f ms on the CPU), %.2f s until shown, %lld characters shown, "
                "peak RSS %ld MB\n",
                stalls.longest(), stalls.longestCpu(), took / 1000.0, qint64(shownCharacters(messages())), peakRssMb());
    std::fflush(stdout);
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
    const double megabytes = argc > 1 ? std::max(0.01, QByteArray(argv[1]).toDouble()) : 1.0;
    const QString answer = longAnswer(qsizetype(megabytes * (1 << 20)));

    // The back end answers on a thread of its own, so its work is not counted as a stall.
    QThread serverThread;
    serverThread.start();
    test::FakeBackend *fake = nullptr;
    QObject context;
    context.moveToThread(&serverThread);
    auto history = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(&context, [&fake, &answer, history] {
        fake = new test::FakeBackend;
        fake->listen();
        fake->handle("POST", "/word-chats", [](const test::RecordedRequest &) { return test::Response::data(chat()); });
        fake->handle("GET", "/word-chats/:id/messages", [&answer, history](const test::RecordedRequest &) {
            QJsonArray messages;
            if (history->load())
                for (int i = 0; i < 10; ++i) {
                    messages.append(message(QStringLiteral("q%1").arg(i), QStringLiteral("user"), QStringLiteral("Tell me more.")));
                    messages.append(message(QStringLiteral("a%1").arg(i), QStringLiteral("assistant"), answer));
                }
            return test::Response::data(messages);
        });
        fake->handle("POST", "/word-chats/:id/messages", [&answer](const test::RecordedRequest &) {
            return test::Response::data(message(QStringLiteral("a-new"), QStringLiteral("assistant"), answer));
        });
    }, Qt::BlockingQueuedConnection);

    APIClient client(fake->baseUrl(), std::make_unique<test::MemorySecretStore>());
    words::WordsStore store(client);
    vesk::ui::ToastCenter toast;
    QWidget host;
    host.resize(900, 800);
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    host.show();

    auto screenFor = [&] {
        QWidget *made = wordcard::ui::makeWordScreen(QStringLiteral("run"), &store, client, &toast, nullptr, nullptr, defaults);
        column->addWidget(made);
        return qobject_cast<wordcard::ui::WordLabView *>(made);
    };
    // Open, with every message in its row whole.
    auto opened = [](wordcard::ui::WordLabView *view) {
        return [view] {
            return view->state() == wordcard::ui::WordLabView::State::Open && !view->session()->isLoading()
                && view->showsAllMessages();
        };
    };

    // A question answered at length.
    wordcard::ui::WordLabView *view = screenFor();
    view->appeared();
    while (!opened(view)())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const QByteArray sendTitle = QByteArray::number(megabytes, 'g', 3) + " MB answer to a question";
    measure(sendTitle.constData(), &host, [view] { view->session()->send(QStringLiteral("Tell me everything.")); },
            [view] { return !view->session()->isSending() && view->showsAllMessages(); }, [view] { return view->messagesView(); });
    delete view;

    // A chat whose history holds ten such answers, opened and then opened again.
    history->store(true);
    view = screenFor();
    const QByteArray openTitle = "chat opened with ten " + QByteArray::number(megabytes, 'g', 3) + " MB answers";
    measure(openTitle.constData(), &host, [view] { view->appeared(); }, opened(view), [view] { return view->messagesView(); });
    bool reopened = false;
    QObject::connect(view->session(), &wordcard::WordChatSession::stateChanged, [&reopened] { reopened = true; });
    measure("the same chat shown again", &host, [view] { view->appeared(); }, [&reopened, &opened, view] { return reopened && opened(view)(); },
            [view] { return view->messagesView(); });
    delete view;

    QMetaObject::invokeMethod(&context, [fake] { delete fake; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    Localization::setShared(nullptr);
    return 0;
}
