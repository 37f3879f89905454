// fake-backend: the test server on its own, for trying the application by hand.
//   fake-backend --port 8787 --demo [--words 10000] [--books 50] [--secure]
//                [--events-answer 'data: parti'] [--log-requests]
// then start vesk with VESK_API_BASE_URL=http://127.0.0.1:8787/api. --secure serves HTTPS with a
// certificate from the test authority (tests/support/tls), which only tests and benchmarks trust.

#include "FakeBackend.h"
#include "demo/DemoAccounts.h"
#include "demo/DemoBackend.h"
#include "demo/DemoBooks.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

// Runs the fake server as a program of its own until it is stopped. It parses the options, starts
// listening and, if that fails, returns 1 before any demo data is built. With --demo it then
// attaches the demo account to the running server; --words and --books have no effect without it,
// while --events-answer and --log-requests act on the server itself. The addresses are printed
// last, because they come from the server once it listens, and the event loop then handles the
// requests.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("VESK's fake back end on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks one)."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Serve the demo account and data."));
    const QCommandLineOption wordsOption(QStringLiteral("words"),
                                         QStringLiteral("With --demo: serve N generated words as the word list."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption booksOption(QStringLiteral("books"),
                                         QStringLiteral("With --demo: N books in the library, the seeded ones first, "
                                                        "then generated ones."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption secureOption(
        QStringLiteral("secure"),
        QStringLiteral("Serve HTTPS with a certificate from the test authority (tests/support/tls/authority.pem), "
                       "which only a client handed that authority trusts."));
    const QCommandLineOption eventsOption(
        QStringLiteral("events-answer"),
        QStringLiteral("Answer every GET /events with 200, text/event-stream and TEXT (\\n for a line end), then "
                       "close the connection: a stream that a proxy on the way cuts at once."),
        QStringLiteral("TEXT"));
    const QCommandLineOption logOption(QStringLiteral("log-requests"),
                                       QStringLiteral("Print the method and path of every request as it arrives."));
    parser.addOptions({portOption, demoOption, wordsOption, booksOption, secureOption, eventsOption, logOption});
    // Ends the program itself on --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    vesk::test::FakeBackend backend;
    const quint16 port = quint16(parser.value(portOption).toUInt());
    if (!(parser.isSet(secureOption) ? backend.listenSecure(vesk::test::FakeBackend::Certificate::Trusted, port)
                                     : backend.listen(port))) {
        QTextStream(stderr) << "fake-backend: cannot listen on 127.0.0.1:" << parser.value(portOption) << '\n';
        return 1;
    }
    // Declared after the server, so it is destroyed first, while the server it was built on still
    // exists. It stays null without --demo.
    std::unique_ptr<vesk::test::DemoBackend> demo;
    if (parser.isSet(demoOption))
        demo = std::make_unique<vesk::test::DemoBackend>(backend, nullptr, parser.value(wordsOption).toInt());
    // Finds the book data through the object tree, so this relies on the demo back end having
    // created a DemoBooks child. The default of 0 leaves the library as it was seeded.
    if (demo && parser.value(booksOption).toInt() > 0)
        demo->findChild<vesk::test::DemoBooks *>()->fillUpTo(parser.value(booksOption).toInt());

    if (parser.isSet(eventsOption)) {
        // A shell usually passes \n as two characters, a backslash and an n; here they become a
        // real line end.
        const QByteArray text = parser.value(eventsOption).toUtf8().replace("\\n", "\n");
        backend.on("GET", "/events", vesk::test::Response::text(200, text, "text/event-stream").withoutLength());
    }

    QTextStream out(stdout);
    // The lambda holds `out` by reference, which is valid because `out` lives until main returns.
    // Qt::endl flushes after each request, so a line shows up at once even when the output goes to
    // a pipe.
    if (parser.isSet(logOption)) {
        QObject::connect(&backend, &vesk::test::FakeBackend::requestReceived, &app,
                         [&out](const vesk::test::RecordedRequest &r) {
                             out << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) << ' ' << r.method << ' '
                                 << r.path << Qt::endl;
                         });
    }
    out << "fake-backend listening on " << backend.baseUrl().toString() << '\n';
    if (demo) {
        out << "demo account: " << vesk::test::DemoBackend::kEmail << " / " << vesk::test::DemoBackend::kPassword << '\n';
        out << "one-time codes: " << vesk::test::DemoBackend::kCode << " (also printed here when sent)\n";
        out << "Google sign-in: VESK_GOOGLE_CLIENT_ID=" << vesk::test::DemoAccounts::kGoogleClientId
            << " VESK_GOOGLE_AUTH_URL=" << backend.baseUrl().toString() << "/google/authorize"
            << " VESK_GOOGLE_TOKEN_URL=" << backend.baseUrl().toString() << "/google/token\n";
    }
    // A line end alone does not flush a QTextStream, and exec() blocks, so without this the
    // addresses could stay in the buffer while the server runs.
    out.flush();
    return app.exec();
}
