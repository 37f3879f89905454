#pragma once

#include "FakeBackend.h"
#include "MemorySecretStore.h"
#include "demo/DemoBackend.h"

#include "core/net/APIClient.h"

#include <QCoroTask>
#include <QJsonDocument>

#include <memory>

// Signs the demo account in on a client: its token pair goes into the client's vault.
namespace vesk::test {

inline QCoro::Task<> signInAsDemo(APIClient *client)
{
    ApiRequest request;
    request.method = HTTPMethod::POST;
    request.path = "/auth/signin";
    request.body = QJsonObject{{"email", DemoBackend::kEmail}, {"password", DemoBackend::kPassword}};
    const QByteArray answer = co_await client->send(std::move(request));
    const QJsonObject o = QJsonDocument::fromJson(answer).object();
    TokenPair pair{o.value("token").toString(), o.value("refresh_token").toString()};
    co_await client->vault().save(std::move(pair));
}

// A demo back end on a port of its own and a client whose vault holds its session. Test classes
// inherit it (after QObject) and call start() from init() and stop() from cleanup().
struct DemoEnvironment
{
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<DemoBackend> demo;
    TokenVault vault{std::make_unique<MemorySecretStore>()};
    std::unique_ptr<APIClient> client;

    bool start()
    {
        fake = std::make_unique<FakeBackend>();
        if (!fake->listen())
            return false;
        demo = std::make_unique<DemoBackend>(*fake);
        client = std::make_unique<APIClient>(fake->baseUrl(), &vault);
        return true;
    }
    void stop()
    {
        client.reset();
        demo.reset();
        fake.reset();
    }
};

} // namespace vesk::test
