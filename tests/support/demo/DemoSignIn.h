#pragma once

#include "demo/DemoBackend.h"

#include "core/net/APIClient.h"

#include <QCoroTask>
#include <QJsonDocument>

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

} // namespace vesk::test
