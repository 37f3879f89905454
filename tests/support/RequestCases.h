#pragma once

#include "FakeBackend.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"

#include <QJsonDocument>
#include <QTest>

#include <functional>

// A table of calls and the one request each must send, for the API tests of every area.
namespace vesk::test {

using ClientCall = std::function<QCoro::Task<>(APIClient &)>;

struct RequestCase
{
    const char *name;
    ClientCall call;
    QByteArray method;
    QString target;                 // as sent, below the host: "/api/words/a%2Fb"
    std::optional<QJsonObject> body; // none: no body at all
};

inline void addRequestRows(const QList<RequestCase> &cases)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases.size(); ++i)
        QTest::addRow("%s", cases[i].name) << i;
}

inline QCoro::Task<> runClientCall(ClientCall call, APIClient *client)
{
    co_await call(*client);
}

// Makes the call (the fake answers 404: only the request matters) and checks what went out.
inline void checkRequest(FakeBackend &fake, APIClient &client, const RequestCase &c)
{
    run(runClientCall(c.call, &client));
    QCOMPARE(fake.requests().size(), 1);
    const RecordedRequest r = fake.requests().first();
    QCOMPARE(r.method, c.method);
    QCOMPARE(r.target, c.target);
    if (c.body) {
        QCOMPARE(r.header("content-type"), "application/json");
        QCOMPARE(QJsonDocument::fromJson(r.body).object(), *c.body);
    } else {
        QVERIFY(r.body.isEmpty());
    }
}

} // namespace vesk::test
