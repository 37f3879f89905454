#pragma once

#include "core/json/Json.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The learner's review statistics and the calls that read them. Plain functions over the
// given client; they keep nothing. Failures reach the caller unchanged (ApiError,
// TransportError); an answer that does not decode is ApiError::decoding.
namespace vesk {
class APIClient;
}

namespace vesk::profile {

// GET /reviews/stats: every field is required except the join date.
struct ReviewStats
{
    qint64 wordsCount = 0;
    qint64 reviewsCount = 0;      // every finished training card counts one
    qint64 streak = 0;            // days in a row with at least one card trained
    qint64 weeklyDelta = 0;       // words added in the last 7 days
    QList<qint64> heatmap;        // one activity value per day, oldest first
    std::optional<QString> joinedAt; // ISO-8601 text, kept as sent

    static ReviewStats fromJson(const json::Reader &r);
    bool operator==(const ReviewStats &) const = default;
};

QCoro::Task<ReviewStats> fetchReviewStats(APIClient &client);

} // namespace vesk::profile
