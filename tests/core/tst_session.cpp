#include "BackendFixture.h"
#include "FakeSecretStore.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;



namespace {

QCoro::Task<QByteArray> fetch(APIClient &client, QString path, std::stop_token stop = {})
{
    ApiRequest request{.path = path, .stop = stop};
    co_return co_await client.send(std::move(request));
}

Response pair(const QString &token, const QString &refresh)
{
    return Response::json(QJsonObject{{"token", token}, {"refreshToken", refresh}});
}

// Answers 401 to every token but `good`.
Handler acceptOnly(QString good)
{
    return [good](const RecordedRequest &r) {
        return r.bearer() == good ? Response::data(QJsonObject{{"ok", true}}) : Response::error(401, "expired");
    };
}

} // namespace

class TstSession : public QObject, public BackendFixture
{
    Q_OBJECT

    std::shared_ptr<SecretState> secrets;
    int expired = 0;

    QString stored(const char *key) const { return secrets->items.value(QString::fromLatin1(key), "<none>"); }

private Q_SLOTS:
    void init()
    {
        secrets = std::make_shared<SecretState>();
        secrets->items = {{"auth_token", "a0"}, {"auth_refresh_token", "r1"}};
        QVERIFY(startBackend({.store = std::make_unique<FakeSecretStore>(secrets)}));
        expired = 0;
        client->setOnSessionExpired([this] { ++expired; });
    }
    void cleanup() { stopBackend(); }

    // The 401 rule with the real refresh: path x refresh answer x resend answer.
    void rule401_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Response>("refresh");
        QTest::addColumn<int>("resendStatus");
        QTest::addColumn<QString>("outcome"); // "ok", "transport", or the error's description
        QTest::addColumn<bool>("unauthorized");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QString>("tokenAfter");
        QTest::addColumn<int>("handlerCalls");

        const Response good = pair("a1", "r2");
        Response dropped = good;
        dropped.dropAfter = 5;
        QTest::addRow("refreshed and resent") << "/words" << good << 200 << "ok" << false << 1 << "a1" << 0;
        QTest::addRow("resent 401 is http") << "/words" << good << 401 << "again" << false << 1 << "a1" << 0;
        QTest::addRow("resend-otp is not exempt") << "/auth/resend-otp" << good << 200 << "ok" << false << 1 << "a1" << 0;
        for (const char *exempt : {"/auth/signin", "/auth/signup", "/auth/refresh-token", "/auth/google", "/auth/verify-otp"})
            QTest::addRow("exempt %s", exempt) << exempt << good << 200 << "nope" << false
                                               << (QLatin1String(exempt) == "/auth/refresh-token" ? 1 : 0) // the call itself
                                               << "a0" << 0;
        QTest::addRow("refresh 403") << "/words" << Response::error(403, "gone") << 200 << "Please sign in again" << true
                                     << 1 << "<none>" << 1;
        QTest::addRow("refresh 401") << "/words" << Response::error(401, "gone") << 200 << "Please sign in again" << true
                                     << 1 << "<none>" << 1;
        Response created = pair("a1", "r2");
        created.status = 201;
        QTest::addRow("refresh 201 with a valid pair") << "/words" << created << 200 << "Server error (201)" << false << 1 << "a0" << 0;
        QTest::addRow("token only") << "/words" << Response::json(QJsonObject{{"token", "a"}}) << 200
                                    << "missing key \"refreshToken\" at $" << false << 1 << "a0" << 0;
        QTest::addRow("snake case pair") << "/words"
                                         << Response::json(QJsonObject{{"token", "a"}, {"refresh_token", "b"}}) << 200
                                         << "missing key \"refreshToken\" at $" << false << 1 << "a0"
                                         << 0;
        QTest::addRow("refresh 500") << "/words" << Response::error(500, "down") << 200 << "Server error (500)" << false << 1 << "a0" << 0;
        QTest::addRow("dropped connection") << "/words" << dropped << 200 << "transport" << false << 1 << "a0" << 0;
    }
    void rule401()
    {
        QFETCH(QString, path);
        QFETCH(Response, refresh);
        QFETCH(int, resendStatus);
        QFETCH(QString, outcome);
        QFETCH(bool, unauthorized);
        QFETCH(int, refreshes);
        QFETCH(QString, tokenAfter);
        QFETCH(int, handlerCalls);
        fake->on("POST", "/auth/refresh-token", refresh);
        fake->enqueue("POST", path, Response::error(401, "nope"));
        fake->on("POST", path, resendStatus == 200 ? Response::data({}) : Response::error(resendStatus, "again"));

        ApiRequest request{.method = HTTPMethod::POST, .path = path, .body = QJsonObject{}};
        auto out = run(client->send(std::move(request)));

        QCOMPARE(fake->count("POST", "/auth/refresh-token"), refreshes);
        QCOMPARE(stored("auth_token"), tokenAfter);
        QCOMPARE(expired, handlerCalls);
        QVERIFY(!client->isRefreshing());
        if (outcome == "ok") {
            QVERIFY(out.ok());
            QCOMPARE(fake->requests().last().bearer(), "a1");
            QCOMPARE(stored("auth_refresh_token"), "r2");
            return;
        }
        QVERIFY(out.error);
        if (outcome == "transport") {
            QVERIFY(out.errorAs<TransportError>());
            return;
        }
        const ApiError *e = out.errorAs<ApiError>();
        QVERIFY(e);
        // An unreadable answer is told by the reader's words, which only the log gets.
        QCOMPARE(e->kind() == ApiError::Kind::Decoding ? e->message().value_or(QString()) : e->description(), outcome);
        QCOMPARE(e->kind() == ApiError::Kind::Unauthorized, unauthorized);
    }

    void fiveConcurrent401sShareOneRefresh()
    {
        fake->handle("GET", "/words/:id", acceptOnly("a1"));
        fake->on("POST", "/auth/refresh-token", pair("a1", "r2").withDelay(400ms));
        QList<std::shared_ptr<Outcome<QByteArray>>> outs;
        for (int i = 0; i < 5; ++i)
            outs << start(fetch(*client, QStringLiteral("/words/%1").arg(i)));
        for (const auto &out : outs)
            QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        for (const auto &out : outs) {
            if (out->error) {
                try {
                    std::rethrow_exception(out->error);
                } catch (const std::exception &e) {
                    QFAIL(qPrintable(describe(e)));
                }
            }
            QVERIFY(out->ok());
        }

        const auto refreshes = fake->requests("POST", "/auth/refresh-token");
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.at(0).body, R"({"refreshToken":"r1"})");
        QVERIFY(!refreshes.at(0).hasHeader("authorization"));
        QVERIFY(!refreshes.at(0).hasHeader("accept"));
        QCOMPARE(refreshes.at(0).header("content-type"), "application/json");
        int resent = 0;
        for (const RecordedRequest &r : fake->requests())
            resent += r.path.startsWith("/words/") && r.bearer() == "a1";
        QCOMPARE(resent, 5);
        QCOMPARE(stored("auth_refresh_token"), "r2");
    }

    void rejectedRefreshFailsEveryWaiter()
    {
        fake->handle("GET", "/words/:id", acceptOnly("a1"));
        fake->on("POST", "/auth/refresh-token", Response::error(403, "revoked").withDelay(400ms));
        QList<std::shared_ptr<Outcome<QByteArray>>> outs;
        for (int i = 0; i < 5; ++i)
            outs << start(fetch(*client, QStringLiteral("/words/%1").arg(i)));
        for (const auto &out : outs) {
            QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
            QVERIFY(out->errorAs<ApiError>());
            QCOMPARE(out->errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
        }
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), 1);
        QCOMPARE(expired, 1);
        QVERIFY(secrets->items.isEmpty());
        QCOMPARE(secrets->log.filter("remove"), QStringList({"remove auth_token", "remove auth_refresh_token"}));
    }

    void cancellingTheStarterKeepsTheRefresh()
    {
        fake->handle("GET", "/words/:id", acceptOnly("a1"));
        fake->on("POST", "/auth/refresh-token", pair("a1", "r2").withDelay(600ms));
        std::stop_source cancel;
        auto starter = start(fetch(*client, "/words/1", cancel.get_token()));
        QTRY_COMPARE_WITH_TIMEOUT(fake->count("POST", "/auth/refresh-token"), 1, 5000);
        auto waiter = start(fetch(*client, "/words/2"));
        QTRY_COMPARE_WITH_TIMEOUT(fake->count("GET", "/words/2"), 1, 5000);
        cancel.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(starter->finished, 5000);
        QVERIFY(starter->errorAs<TransportError>());
        QCOMPARE(starter->errorAs<TransportError>()->kind(), TransportError::Kind::Cancelled);
        QTRY_VERIFY_WITH_TIMEOUT(waiter->finished, 5000);
        QVERIFY(waiter->ok());
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), 1);
        QCOMPARE(fake->count("GET", "/words/1"), 1); // the cancelled request was not resent
        QCOMPARE(stored("auth_token"), "a1");
    }

    void noRefreshTokenIsRejectedWithoutARequest()
    {
        secrets->items.remove("auth_refresh_token");
        fake->on("GET", "/words", Response::error(401, "expired"));
        auto out = run(fetch(*client, "/words"));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Unauthorized);
        QCOMPARE(fake->count("POST", "/auth/refresh-token"), 0);
        QCOMPARE(expired, 1);
        QCOMPARE(stored("auth_token"), "a0"); // nothing was deleted
    }

    void aLater401StartsANewRefreshWithTheNewToken()
    {
        fake->enqueue("GET", "/a", Response::error(401, "expired"));
        fake->on("GET", "/a", Response::data({}));
        fake->enqueue("GET", "/b", Response::error(401, "expired"));
        fake->on("GET", "/b", Response::data({}));
        fake->enqueue("POST", "/auth/refresh-token", pair("a1", "r2"));
        fake->enqueue("POST", "/auth/refresh-token", pair("a2", "r3"));
        QVERIFY(run(fetch(*client, "/a")).ok());
        QVERIFY(run(fetch(*client, "/b")).ok());
        const auto refreshes = fake->requests("POST", "/auth/refresh-token");
        QCOMPARE(refreshes.size(), 2);
        QCOMPARE(refreshes.at(1).json().value("refreshToken").toString(), "r2");
        QCOMPARE(fake->requests().last().bearer(), "a2");
    }
};

QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
