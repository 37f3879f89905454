// Run by hand: QT_QPA_PLATFORM=offscreen build-release/bench/words/bench_wordsview
//
// A key typed in the Words tab's search field until the list has painted its next frame,
// through the real view (offscreen) over a small and a large list from the fake back end.
#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "demo/DemoWords.h"
#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"
#include "words/WordsStore.h"
#include "words/ui/WordsView.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <future>

using namespace vesk;

namespace {

// Notes the list's next paint; the paint is over once the event loop pass that delivered it returns.
struct PaintWatch : QObject
{
    bool painted = false;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(int count)
{
    const QByteArray body = QJsonDocument(QJsonObject{{"data", test::DemoWords::generated(count)}}).toJson(QJsonDocument::Compact);
    std::promise<QUrl> listening;
    QEventLoop *serverLoop = nullptr;
    std::promise<void> stopped;
    QThread *server = QThread::create([&] {
        test::FakeBackend fake;
        fake.listen();
        fake.on("GET", "/words", test::Response::text(200, body, "application/json"));
        QEventLoop loop;
        serverLoop = &loop;
        listening.set_value(fake.baseUrl());
        loop.exec();
    });
    server->start();
    APIClient client(listening.get_future().get(), std::make_unique<test::MemorySecretStore>());
    WordsStore store(&client);
    QCoro::waitFor(store.load(true));

    words::ui::WordScreenServices services;
    auto view = std::make_unique<words::ui::WordsView>(store, services);
    view->reloader().setActiveCheck([] { return false; });
    view->resize(820, 900);
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());
    QCoreApplication::processEvents();

    PaintWatch watch;
    QWidget *viewport = view->list()->viewport();
    viewport->installEventFilter(&watch);
    QLineEdit *field = view->searchField();
    field->setFocus();

    // One key and the frame it brings: typing narrows, Backspace widens again.
    auto keyToFrame = [&](Qt::Key key, char c) {
        watch.painted = false;
        QElapsedTimer t;
        t.start();
        QTest::keyClick(field, key, Qt::NoModifier);
        (void)c;
        while (!watch.painted && t.elapsed() < 2000)
            QCoreApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    std::vector<double> typed, erased;
    for (int round = 0; round < 7; ++round) {
        typed.push_back(keyToFrame(Qt::Key_E, 'e'));
        typed.push_back(keyToFrame(Qt::Key_R, 'r'));
        erased.push_back(keyToFrame(Qt::Key_Backspace, 0));
        erased.push_back(keyToFrame(Qt::Key_Backspace, 0));
    }
    constexpr double frameMs = 1000.0 / 60;
    const double t = median(typed), e = median(erased);
    std::printf("%6d words: key -> frame, typing    %7.2f ms   (reference one 60 Hz frame %.1f ms; %.2fx)\n", count, t,
                frameMs, t / frameMs);
    std::printf("%6d words: key -> frame, Backspace %7.2f ms   (reference one 60 Hz frame %.1f ms; %.2fx)\n", count, e,
                frameMs, e / frameMs);

    view.reset();
    QMetaObject::invokeMethod(serverLoop, "quit", Qt::QueuedConnection);
    server->wait();
    delete server;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What VESKApp installs for every screen: the interface texts and the user defaults.
    QTemporaryDir folder;
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    Defaults::setShared(&defaults);
    measure(36);
    measure(argc > 1 ? QByteArray(argv[1]).toInt() : 10'000);
    Defaults::setShared(nullptr);
    Localization::setShared(nullptr);
    return 0;
}
