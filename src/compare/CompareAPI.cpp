/*
 * Builds one request per call and hands it to the client, keeping nothing between calls. Strings
 * are taken by value because a coroutine can still be waiting when the caller's arguments are
 * gone; the client is only referenced and must outlive the call.
 */
#include "compare/CompareAPI.h"

#include "core/net/APIClient.h"
#include "core/net/Url.h"

namespace vesk::compare::CompareAPI {

using namespace std::chrono_literals;

QCoro::Task<CompareResult> compare(QString fromWordId, QString toText, APIClient &client)
{
    ApiRequest r;
    r.method = HTTPMethod::POST;
    r.path = QStringLiteral("/compare");
    r.body = QJsonValue(CompareBody{fromWordId, toText}.toJson());
    r.timeout = 60s;
    co_return co_await client.get<CompareResult>(std::move(r));
}

QCoro::Task<QList<CompareSession>> sessions(APIClient &client)
{
    ApiRequest r;
    r.path = QStringLiteral("/compare/sessions");
    r.timeout = 20s;
    co_return co_await client.get<QList<CompareSession>>(std::move(r));
}

QCoro::Task<> deleteSession(QString id, APIClient &client)
{
    ApiRequest r;
    r.method = HTTPMethod::DELETE;
    r.path = QStringLiteral("/compare/sessions/") + net::segment(id);
    r.timeout = 20s;
    co_await client.send(std::move(r));
}

} // namespace vesk::compare::CompareAPI
