/*
 * Works out the texts, numbers and form checks of the profile screens as free functions that keep
 * no state. For the cards and the explanation sheet, missing statistics are replaced by a default
 * ReviewStats, so zeros flow through the same formatting as real values. The form helpers judge
 * the input and build the update body, leaving the sending to the caller.
 */
#include "profile/ProfileRules.h"

#include "core/text/Text.h"

#include <algorithm>

namespace vesk::profile {

QString rawValue(StatKind kind)
{
    switch (kind) {
    case StatKind::Words: return QStringLiteral("words");
    case StatKind::Streak: return QStringLiteral("streak");
    case StatKind::Reviews: return QStringLiteral("reviews");
    }
    return {};
}

std::optional<StatKind> statKindFromRaw(const QString &raw)
{
    for (StatKind k : {StatKind::Words, StatKind::Streak, StatKind::Reviews})
        if (rawValue(k) == raw)
            return k;
    return std::nullopt;
}

QString displayName(const std::optional<auth::AuthUser> &user)
{
    if (!user || !user->name)
        return QStringLiteral("Learner");
    return *user->name;
}

QString displayEmail(const std::optional<auth::AuthUser> &user)
{
    return user ? user->email : QString();
}

QString languageChip(const std::optional<auth::AuthUser> &user)
{
    // A user whose code is "de" gives "DE → EN".
    const QString code = user && user->nativeLangCode ? user->nativeLangCode->toUpper() : QStringLiteral("RU");
    return code + QStringLiteral(" → EN");
}

std::optional<QString> joinText(const std::optional<ReviewStats> &stats, const QLocale &locale)
{
    if (!stats || !stats->joinedAt)
        return std::nullopt;
    const std::optional<QDateTime> date = json::parseIsoDate(*stats->joinedAt);
    if (!date)
        return std::nullopt;
    // The month as the learner's calendar had it: the local time zone's.
    return QStringLiteral("Joined ") + locale.toString(date->toLocalTime().date(), QStringLiteral("MMM yyyy"));
}

std::array<StatCard, 3> statCards(const std::optional<ReviewStats> &stats)
{
    const ReviewStats s = stats.value_or(ReviewStats{});
    // The array order equals the StatKind order; the root page finds a card by int(kind), so the
    // two must change together.
    return {{
        {StatKind::Words, QStringLiteral("book"), s.wordsCount, QStringLiteral("profile.words"),
         QStringLiteral("+") + QString::number(s.weeklyDelta) + QStringLiteral(" this week")},
        {StatKind::Streak, QStringLiteral("flame.fill"), s.streak, QStringLiteral("profile.streak"),
         stats && s.streak >= 1 ? QStringLiteral("day streak") : QStringLiteral("Start your streak today")},
        {StatKind::Reviews, QStringLiteral("trophy"), s.reviewsCount, QStringLiteral("profile.reviews"),
         stats && s.reviewsCount > 0 ? QStringLiteral("lifetime") : QStringLiteral("No reviews yet")},
    }};
}

std::array<qint64, kHeatmapDays> heatmapCells(const QList<qint64> &days)
{
    // Right-aligns the list: 5 days fill cells 23 to 27 and leave 0 to 22 at zero; 30 days skip
    // days 0 and 1 and start cell 0 at day 2.
    std::array<qint64, kHeatmapDays> cells{};
    const qsizetype n = days.size();
    const qsizetype shown = std::min<qsizetype>(n, kHeatmapDays);
    // The most recent day is the last cell; what the list lacks is the oldest days.
    for (qsizetype i = 0; i < shown; ++i)
        cells[size_t(kHeatmapDays - shown + i)] = days.at(n - shown + i);
    return cells;
}

int heatmapLevel(qint64 value)
{
    // The clamp comes before the cast, so a huge qint64 cannot wrap to a wrong level: 7 gives 4,
    // -3 gives 0.
    return int(std::clamp<qint64>(value, 0, 4));
}

int activeDays(const std::array<qint64, kHeatmapDays> &cells)
{
    // Counts days from 1 up, the same limit at which heatmapLevel leaves 0.
    return int(std::count_if(cells.begin(), cells.end(), [](qint64 v) { return v >= 1; }));
}

StatInfo statInfo(StatKind kind, const std::optional<ReviewStats> &stats)
{
    const ReviewStats s = stats.value_or(ReviewStats{});
    switch (kind) {
    case StatKind::Words: {
        const QString week = QStringLiteral("+") + QString::number(s.weeklyDelta) + QStringLiteral(" this week");
        return {QStringLiteral("book"), QStringLiteral("Words"),
                QString::number(s.wordsCount) + QStringLiteral(" saved · ") + week,
                QStringLiteral("Every word you save lands in your personal vocabulary. The count here is the total. ")
                    + QLatin1Char('"') + week + QLatin1Char('"')
                    + QStringLiteral(" is how many you've added in the last 7 days.")};
    }
    case StatKind::Streak:
        // Only exactly 1 is singular: 0 gives "0 days in a row".
        return {QStringLiteral("flame.fill"), QStringLiteral("Streak"),
                QString::number(s.streak) + QLatin1Char(' ')
                    + (stats && s.streak == 1 ? QStringLiteral("day") : QStringLiteral("days"))
                    + QStringLiteral(" in a row"),
                QStringLiteral("How many days in a row you've trained at least one card. Train today → 1. Train "
                               "tomorrow → 2. Skip a day → it resets to 0.")};
    case StatKind::Reviews:
        return {QStringLiteral("trophy"), QStringLiteral("Reviews"),
                QString::number(s.reviewsCount) + QStringLiteral(" lifetime"),
                QStringLiteral("Every time you finish a training card — correct, skipped, or revealed — it counts as "
                               "one review. This is your lifetime total across all sessions.")};
    }
    return {};
}

bool canSaveName(const QString &name)
{
    // Trimming comes first, so padding cannot reach the minimum: " A " counts 1 and is refused.
    return text::graphemeCount(text::trimmedWhitespace(name)) >= 2;
}

auth::ProfileUpdateBody editProfileBody(const QString &name, const QString &level, const QString &avatar)
{
    auth::ProfileUpdateBody body;
    body.name = text::trimmedWhitespace(name);
    body.profile_picture = avatar;
    // An empty level leaves target_lang_level untouched, so choosing none is not the same as
    // sending an empty text.
    if (!level.isEmpty())
        body.target_lang_level = level;
    return body;
}

bool canSubmitPassword(const QString &current, const QString &next, const QString &confirm)
{
    // The comparison is on composed forms, so an é typed as one character matches e followed by a
    // combining accent; the strings themselves are not changed.
    return !current.isEmpty() && text::graphemeCount(next) >= 8
        && next.normalized(QString::NormalizationForm_C) == confirm.normalized(QString::NormalizationForm_C);
}

} // namespace vesk::profile
