#include "FakeBackend.h"
#include "profile/ui/DemoWebView.h"
#include "support/ProcessWaits.h"
#include "support/TestModules.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace vesk::profile;
using namespace vesk::profile::ui;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs `script` in the page and waits for its result.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    // The page runs in the web engine's own process.
    QDeadlineTimer deadline(vesk::test::kProcessWaitMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result;
}

} // namespace

// The demonstration web view (from the web view module of this build) on a page of a fixture
// folder: it loads the page and the files beside it, nothing outside the folder, and hands
// clicked web links to the opener.
class TstDemoWebView : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QTemporaryDir elsewhere; // beside nothing of the page
    vesk::test::FakeBackend server; // what a page would reach on the network

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid() && elsewhere.isValid());
        QVERIFY(server.listen());
        const QByteArray dot =
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10'/></svg>";
        write(elsewhere.filePath("outside.svg"), dot);
        write(elsewhere.filePath("outside.txt"), "secret");
        const QByteArray outside = QUrl::fromLocalFile(elsewhere.path()).toEncoded();
        const QByteArray net = server.baseUrl().toEncoded();
        server.setFallback([](const vesk::test::RecordedRequest &) {
            return vesk::test::Response::text(200, "reached").withHeader("Access-Control-Allow-Origin", "*");
        });
        // No content policy: the program's own guard is all that stands between the page and
        // the files and network around it. Every attempt reports how it ended in `results`.
        write(folder.filePath("page-mac.html"),
              "<html><body style='background:transparent'>"
              "<img id='sibling' src='dot.svg'>"
              "<img id='outside' src='" + outside + "/outside.svg'>"
              "<img id='remote' src='" + net + "/image.svg'>"
              "<a id='away' href='https://example.com/elsewhere'>away</a>"
              "<script>"
              "var results = {};"
              "function note(name, value) { results[name] = value; }"
              "var xhr = new XMLHttpRequest();"
              "xhr.onload = function () { note('fileXhr', 'read'); };"
              "xhr.onerror = function () { note('fileXhr', 'refused'); };"
              "try { xhr.open('GET', '" + outside + "/outside.txt'); xhr.send(); } catch (e) { note('fileXhr', 'refused'); }"
              "fetch('" + outside + "/outside.txt').then(function () { note('fileFetch', 'read'); },"
              "  function () { note('fileFetch', 'refused'); });"
              "fetch('" + net + "/fetch').then(function () { note('netFetch', 'read'); },"
              "  function () { note('netFetch', 'refused'); });"
              "navigator.sendBeacon('" + net + "/beacon', 'x');"
              "var socket = new WebSocket('" + QByteArray(net).replace("http:", "ws:") + "/socket');"
              "socket.onopen = function () { note('socket', 'open'); };"
              "socket.onclose = function () { if (!results.socket) note('socket', 'refused'); };"
              "</script>"
              "</body></html>");
        write(folder.filePath("dot.svg"), dot);
        write(folder.filePath(".hidden"), "secret");
    }

    void filesOfTheFolderOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("served");
        QTest::addRow("the page") << "vesk-demo://demo/page-mac.html" << true;
        QTest::addRow("beside it") << "vesk-demo://demo/dot.svg" << true;
        QTest::addRow("dot dot") << "vesk-demo://demo/../x" << false;
        QTest::addRow("encoded dot dot") << "vesk-demo://demo/%2E%2E%2Fetc%2Fhostname" << false;
        QTest::addRow("encoded slash") << "vesk-demo://demo/sub%2Fdot.svg" << false;
        QTest::addRow("two segments") << "vesk-demo://demo/sub/dot.svg" << false;
        QTest::addRow("hidden file") << "vesk-demo://demo/.hidden" << false;
        QTest::addRow("not there") << "vesk-demo://demo/nope.html" << false;
        QTest::addRow("other host") << "vesk-demo://other/dot.svg" << false;
        QTest::addRow("other scheme") << "file:///etc/hostname" << false;
        QTest::addRow("with a query") << "vesk-demo://demo/dot.svg?x=1" << false;
    }
    void filesOfTheFolderOnly()
    {
        QFETCH(QString, url);
        QFETCH(bool, served);
        QCOMPARE(!DemoFiles::fileFor(QUrl(url), folder.path()).isEmpty(), served);
    }

    void engineStartsOnlyWhenShown()
    {
        DemoWebView web(folder.path(), "page-mac.html", {}, vesk::test::builtModules());
        QVERIFY(!web.view());
    }

    void showsThePageAndKeepsItsPlace()
    {
        QList<QUrl> opened;
        DemoWebView web(folder.path(), "page-mac.html", [&](const QUrl &u) { opened.append(u); },
                        vesk::test::builtModules());
        QSignalSpy finished(&web, &DemoWebView::loadFinished);
        web.resize(560, 315);
        web.show();
        // Shown, it answers at once with a spinner; the module, the engine and the view come
        // at later turns of the event loop, so the window goes on answering between them.
        QVERIFY(!web.view());
        QVERIFY(web.loadingSpinner() && web.loadingSpinner()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(web.view(), 30000);
        QVERIFY(!web.loadingSpinner());
        auto *view = qobject_cast<QWebEngineView *>(web.view());
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(web.hasLoaded(), 30000);
        QWebEnginePage *page = view->page();
        QCOMPARE(page->backgroundColor(), QColor(Qt::transparent));
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, "document.getElementById('sibling').complete").toBool(), true, vesk::test::kProcessWaitMs);
        QCOMPARE(evaluate(page, "document.getElementById('sibling').naturalWidth").toInt(), 10);
        // An image beside nothing of the page, a local file read, the network: all refused.
        for (const char *image : {"outside", "remote"}) {
            const QString element = QStringLiteral("document.getElementById('%1')").arg(image);
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, element + ".complete").toBool(), true, vesk::test::kProcessWaitMs);
            QCOMPARE(evaluate(page, element + ".naturalWidth").toInt(), 0);
        }
        for (const char *attempt : {"fileXhr", "fileFetch", "netFetch", "socket"})
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, QStringLiteral("results.%1 || ''").arg(attempt)).toString(),
                                      QStringLiteral("refused"), vesk::test::kProcessWaitMs);
        const QString theme = vesk::ui::Theme::instance().isDark() ? "dark" : "light";
        QCOMPARE(evaluate(page, "document.documentElement.getAttribute('data-theme')").toString(), theme);
        // A change of appearance reaches the page without a reload.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Theme::instance().isDark() ? vesk::ui::Appearance::Light
                                                                                         : vesk::ui::Appearance::Dark);
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, "document.documentElement.getAttribute('data-theme')").toString() != theme, vesk::test::kProcessWaitMs);
        QCOMPARE(finished.size(), 1);

        evaluate(page, "document.getElementById('away').click(); true");
        QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl("https://example.com/elsewhere")}, vesk::test::kProcessWaitMs);
        QTest::qWait(300); // a real web engine process: a beacon would leave in its own time
        QCOMPARE(page->url(), web.pageUrl());
        QVERIFY(!web.grab().isNull());
        QCOMPARE(server.requests().size(), 0); // not even the beacon got out
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TstDemoWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_demowebview.moc"
