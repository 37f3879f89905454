/*
 * Serves the practice statistics, profile edits and password changes. Edits go to the demo's
 * current user and are then copied to the matching entry in DemoAccounts, found by email, so that
 * both hold the same profile. Passwords live in the account alone. The statistics mix live counts
 * from DemoWords with a fixed practice history.
 */
#include "demo/DemoProfile.h"

#include "demo/DemoAccounts.h"
#include "demo/DemoWords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace vesk::test {

DemoProfile::DemoProfile(DemoBackend &demo, const DemoWords &words, DemoAccounts &accounts)
    : QObject(&demo)
    , m_demo(demo)
    , m_words(words)
    , m_accounts(accounts)
{
    route("GET", "/reviews/stats", [this](const RecordedRequest &) { return stats(); });
    route("PUT", "/auth/me", [this](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        QJsonObject &user = m_demo.user();
        // Only these fields can change, and only when sent: a body with "name" and "email" alters
        // the name and leaves the email, which is the key to the account below. A field sent as
        // null is stored as null.
        for (const char *key : {"name", "native_lang_code", "profile_picture", "target_lang_level", "interests"})
            if (body.contains(QLatin1String(key)))
                user.insert(QLatin1String(key), body.value(QLatin1String(key)));
        // The account keeps its own copy of the user, which would otherwise still show the old
        // profile.
        if (DemoAccounts::Account *account = m_accounts.account(user.value("email").toString()))
            account->user = user;
        return Response::data(QJsonObject{{"user", user}});
    });
    route("POST", "/auth/update-password", [this](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        DemoAccounts::Account *account = m_accounts.account(m_demo.user().value("email").toString());
        // A user without an account gets the same answer as a wrong password; testing the pointer
        // first also guards the comparison.
        if (!account || body.value("currentPassword").toString() != account->password)
            return Response::error(400, QStringLiteral("Current password is incorrect"));
        const QString next = body.value("newPassword").toString();
        // Seven characters are refused, eight accepted. This comes after the current password, so
        // a wrong one is reported first.
        if (next.size() < 8)
            return Response::error(400, QStringLiteral("New password must be at least 8 characters"));
        account->password = next;
        return Response::json(QJsonObject{{"success", true}});
    });
}

void DemoProfile::route(const QByteArray &method, const QString &path, Handler handler)
{
    // The handler is captured by value, as it outlives this call.
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

Response DemoProfile::stats() const
{
    const QJsonArray &words = m_words.words();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 weekly = 0;
    for (const QJsonValue &w : words) {
        const QDateTime created = QDateTime::fromString(w.toObject().value("created_at").toString(), Qt::ISODateWithMs);
        // Whole dates are counted, not spans of 24 hours: a word from six dates ago gives 6 and
        // counts, one from seven gives 7 and does not. A word without a readable time is left out.
        if (created.isValid() && created.daysTo(now) < 7)
            ++weekly;
    }
    // Five weeks of practice, busier lately, ending in a five-day streak.
    static const int days[35] = {0, 1, 0, 2, 0, 0, 1, 3, 0, 1, 0, 2, 4, 0, 0, 2, 1, 0, 3, 5, 0,
                                 1, 0, 2, 6, 0, 3, 1, 0, 0, 2, 4, 1, 3, 5};
    QJsonArray heatmap;
    qint64 reviews = 0;
    // The 35 entries add up to 53, which gives 53 * 4 = 212 reviews, and 424 with the constant
    // added below.
    for (int d : days) {
        heatmap.append(d);
        reviews += d * 4;
    }
    // The streak is a constant that agrees with the last five entries, 2, 4, 1, 3 and 5, which
    // follow a zero. Change the two together.
    return Response::data(QJsonObject{
        {"words_count", words.size()},
        {"reviews_count", reviews + 212},
        {"streak", 5},
        {"weekly_delta", weekly},
        {"heatmap", heatmap},
        {"joined_at", "2025-03-14T10:00:00Z"},
    });
}

} // namespace vesk::test
