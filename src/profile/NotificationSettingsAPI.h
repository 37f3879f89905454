#pragma once

#include "core/json/Json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The quiz notifications' settings on the back end and the test notification. Plain functions
// over the given client; failures reach the caller unchanged, an answer that does not decode
// is ApiError::decoding.
namespace vesk {
class APIClient;
}

namespace vesk::profile {

struct NotificationSettings
{
    bool enabled = false;
    std::optional<qint64> intervalHours; // reported by the back end, never sent
    QString wordSource;                  // "recent" or "custom"
    qint64 recentCount = 0;
    QList<QString> customWordIds;

    static NotificationSettings fromJson(const json::Reader &r);
    QJsonObject toJson() const; // intervalHours only when present
    bool operator==(const NotificationSettings &) const = default;
};

// A partial update: only the fields that hold a value are written; a present list is written
// even when empty. The chosen words go as "wordIds" and come back as "customWordIds".
struct NotificationSettingsUpdate
{
    std::optional<bool> enabled;
    std::optional<QString> wordSource;
    std::optional<qint64> recentCount;
    std::optional<QList<QString>> wordIds;

    QJsonObject toJson() const;
};

struct TestNotificationResult
{
    QString word;
    static TestNotificationResult fromJson(const json::Reader &r);
};

QCoro::Task<NotificationSettings> fetchNotificationSettings(APIClient &client); // 20 s
QCoro::Task<NotificationSettings> updateNotificationSettings(NotificationSettingsUpdate update, APIClient &client); // 20 s
// POST without a body (and so without a Content-Type); the word the notification carried. 30 s.
QCoro::Task<QString> sendTestNotification(APIClient &client);

} // namespace vesk::profile
