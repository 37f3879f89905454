/*
 * Fetches the learner's review statistics with one GET on the caller's client, which must outlive
 * the awaited task, and decodes the answer into a ReviewStats.
 */
#include "profile/ProfileAPI.h"

#include "core/net/APIClient.h"

namespace vesk::profile {

ReviewStats ReviewStats::fromJson(const json::Reader &r)
{
    ReviewStats s;
    s.wordsCount = r.required<qint64>("wordsCount");
    s.reviewsCount = r.required<qint64>("reviewsCount");
    s.streak = r.required<qint64>("streak");
    s.weeklyDelta = r.required<qint64>("weeklyDelta");
    s.heatmap = r.required<QList<qint64>>("heatmap");
    // Kept as text; joinText in ProfileRules.cpp parses it and shows nothing if it does not read.
    s.joinedAt = r.optional<QString>("joinedAt");
    return s;
}

QCoro::Task<ReviewStats> fetchReviewStats(APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::GET;
    request.path = QStringLiteral("/reviews/stats");
    request.timeout = 20s;
    co_return co_await client.get<ReviewStats>(std::move(request));
}

} // namespace vesk::profile
