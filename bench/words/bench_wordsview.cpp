// Run by hand: QT_QPA_PLATFORM=offscreen build-release/bench/words/bench_wordsview
//
// A key typed in the Words tab's search field until the list has painted its next frame,
// through the real view (offscreen) over a small and a large list from the fake back end; and
// a new Words tab over the loaded list until the list's first frame.
#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "demo/DemoWords.h"
#include "core/i18n/Localization.h"
#include "words/WordsStore.h"
#include "words/ui/WordsView.h"
#include "platform/ProgramStart.h"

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

// Notes the paints of the widgets a key changes; a paint is over once the event loop pass that
// delivered it returns.
struct PaintWatch : QObject
{
    QObject *field = nullptr;
    QObject *list = nullptr;
    bool fieldPainted = false;
    bool listPainted = false;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            fieldPainted |= watched == field;
            listPainted |= watched == list;
        }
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
    words::WordsStore store(client);
    QCoro::waitFor(store.load(true));

    words::ui::WordScreenServices services;
    // A Words tab opened over the loaded list, from its construction until the list's first
    // paint is over (the first layout measures the rows).
    std::vector<double> opened;
    for (int round = 0; round < 7; ++round) {
        PaintWatch first;
        QElapsedTimer t;
        t.start();
        words::ui::WordsView fresh(store, services);
        fresh.reloader().setActiveCheck([] { return false; });
        first.list = fresh.list()->viewport();
        fresh.list()->viewport()->installEventFilter(&first);
        fresh.resize(820, 900);
        fresh.show();
        while (!first.listPainted && t.elapsed() < 2000)
            QCoreApplication::processEvents();
        opened.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%6d words: Words tab opened -> list's first frame  %7.2f ms\n", count, median(opened));

    auto view = std::make_unique<words::ui::WordsView>(store, services);
    view->reloader().setActiveCheck([] { return false; });
    view->resize(820, 900);
    view->show();
    (void)QTest::qWaitForWindowExposed(view.get());
    QCoreApplication::processEvents();

    PaintWatch watch;
    QLineEdit *field = view->searchField();
    watch.field = field;
    watch.list = view->list()->viewport();
    field->installEventFilter(&watch);
    view->list()->viewport()->installEventFilter(&watch);
    field->setFocus();
    // Whether the key changed the rows: then the frame is the one that shows the list too.
    bool rowsChanged = false;
    QAbstractItemModel *model = view->list()->model();
    QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { rowsChanged = true; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { rowsChanged = true; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { rowsChanged = true; });

    // One key and the frame it brings.
    auto keyToFrame = [&](Qt::Key key) {
        watch.fieldPainted = watch.listPainted = rowsChanged = false;
        QElapsedTimer t;
        t.start();
        QTest::keyClick(field, key, Qt::NoModifier);
        while (!(watch.fieldPainted && (watch.listPainted || !rowsChanged)) && t.elapsed() < 2000)
            QCoreApplication::processEvents();
        return t.nsecsElapsed() / 1e6;
    };
    constexpr double frameMs = 1000.0 / 60;
    auto report = [&](const char *what, const std::vector<double> &times) {
        const double m = median(times);
        std::printf("%6d words: key -> frame, %-34s %7.2f ms   (reference one 60 Hz frame %.1f ms; %.2fx)\n", count,
                    what, m, frameMs, m / frameMs);
    };
    // Letters every word has ("er" of "expression number"): the rows stay as they are.
    // Digits narrow the list ("1", then "12"); Backspace widens it again to every word.
    std::vector<double> kept, keptBack, narrowed, widened;
    for (int round = 0; round < 7; ++round) {
        kept.push_back(keyToFrame(Qt::Key_E));
        kept.push_back(keyToFrame(Qt::Key_R));
        keptBack.push_back(keyToFrame(Qt::Key_Backspace));
        keptBack.push_back(keyToFrame(Qt::Key_Backspace));
        narrowed.push_back(keyToFrame(Qt::Key_1));
        narrowed.push_back(keyToFrame(Qt::Key_2));
        widened.push_back(keyToFrame(Qt::Key_Backspace));
        widened.push_back(keyToFrame(Qt::Key_Backspace));
    }
    report("typing, every row still matches", kept);
    report("Backspace, every row matches", keptBack);
    report("typing, the list narrows", narrowed);
    report("Backspace, the list widens", widened);

    view.reset();
    QMetaObject::invokeMethod(serverLoop, "quit", Qt::QueuedConnection);
    server->wait();
    delete server;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::platform::Program<QApplication> app(argc, argv);
    // What VESKApp installs for every screen: the interface texts.
    Localization texts;
    texts.setCurrentLang(AppLang::en);
    Localization::setShared(&texts);
    measure(36);
    measure(argc > 1 ? QByteArray(argv[1]).toInt() : 10'000);
    Localization::setShared(nullptr);
    return 0;
}
