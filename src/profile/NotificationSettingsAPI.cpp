/*
 * Reads and writes the quiz notification settings and triggers a test notification, each as one
 * request on the caller's client. Reading and updating use separate types: the PUT body comes from
 * NotificationSettingsUpdate::toJson, and the answer is decoded into a full NotificationSettings,
 * which the caller gets back. No state stays here; the client must outlive the awaited task.
 */
#include "profile/NotificationSettingsAPI.h"

#include "core/net/APIClient.h"

namespace vesk::profile {

NotificationSettings NotificationSettings::fromJson(const json::Reader &r)
{
    NotificationSettings s;
    s.enabled = r.required<bool>("enabled");
    // The only field that may be missing; the others fail the decode when absent.
    s.intervalHours = r.optional<qint64>("intervalHours");
    s.wordSource = r.required<QString>("wordSource");
    s.recentCount = r.required<qint64>("recentCount");
    s.customWordIds = r.required<QList<QString>>("customWordIds");
    return s;
}

QJsonObject NotificationSettings::toJson() const
{
    return json::Writer()
        .put(QStringLiteral("enabled"), enabled)
        .put(QStringLiteral("intervalHours"), intervalHours)
        .put(QStringLiteral("wordSource"), wordSource)
        .put(QStringLiteral("recentCount"), recentCount)
        .put(QStringLiteral("customWordIds"), customWordIds)
        .object();
}

QJsonObject NotificationSettingsUpdate::toJson() const
{
    // An update with only enabled set to false gives {"enabled": false}; the unset optionals add
    // no key.
    return json::Writer()
        .put(QStringLiteral("enabled"), enabled)
        .put(QStringLiteral("wordSource"), wordSource)
        .put(QStringLiteral("recentCount"), recentCount)
        .put(QStringLiteral("wordIds"), wordIds)
        .object();
}

TestNotificationResult TestNotificationResult::fromJson(const json::Reader &r)
{
    return {r.required<QString>("word")};
}

QCoro::Task<NotificationSettings> fetchNotificationSettings(APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::GET;
    request.path = QStringLiteral("/notifications/settings");
    co_return co_await client.get<NotificationSettings>(std::move(request));
}

QCoro::Task<NotificationSettings> updateNotificationSettings(NotificationSettingsUpdate update, APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::PUT;
    request.path = QStringLiteral("/notifications/settings");
    request.body = update.toJson();
    co_return co_await client.get<NotificationSettings>(std::move(request));
}

QCoro::Task<QString> sendTestNotification(APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::POST;
    request.path = QStringLiteral("/notifications/test");
    request.timeout = 30s;
    // The wrapper type serves only to decode the answer; callers get the bare word.
    const TestNotificationResult result = co_await client.get<TestNotificationResult>(std::move(request));
    co_return result.word;
}

} // namespace vesk::profile
