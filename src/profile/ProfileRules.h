#pragma once

#include "auth/AuthModels.h"
#include "profile/ProfileAPI.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

// What the profile screens show, worked out without a window: the header's texts, the
// statistic cards' captions, the activity grid's cells, the explanation of each statistic,
// and the rules of the edit and password forms.
namespace vesk::profile {

// The statistic of a card and of its explanation sheet.
enum class StatKind { Words, Streak, Reviews };
QString rawValue(StatKind kind);                       // "words", "streak", "reviews"
std::optional<StatKind> statKindFromRaw(const QString &raw);

// ---- header ----

// The user's name; "Learner" without a user or a name (an empty name stays empty).
QString displayName(const std::optional<auth::AuthUser> &user);
// The e-mail, or empty without a user.
QString displayEmail(const std::optional<auth::AuthUser> &user);
// The native language upper-cased ("RU" without one), then " → EN".
QString languageChip(const std::optional<auth::AuthUser> &user);
// "Joined " and the month and year of `joinedAt` in `locale` and the local time zone
// ("Joined Mar 2025"); none without statistics, without a date or with a date that does not
// read.
std::optional<QString> joinText(const std::optional<ReviewStats> &stats, const QLocale &locale = QLocale());

// ---- statistic cards ----

struct StatCard
{
    StatKind kind;
    QString icon;
    qint64 value = 0;
    QString labelKey; // looked up
    QString caption;  // fixed English
};
// The three cards in order; zeros and the empty captions while `stats` is none.
std::array<StatCard, 3> statCards(const std::optional<ReviewStats> &stats);

// ---- activity grid ----

constexpr int kHeatmapDays = 28;
// The 28 values shown: missing oldest days are zeros, extra oldest days are dropped.
std::array<qint64, kHeatmapDays> heatmapCells(const QList<qint64> &days);
// 0 for zero or less, the value up to 4, 4 beyond.
int heatmapLevel(qint64 value);
int activeDays(const std::array<qint64, kHeatmapDays> &cells);

// ---- explanation sheet ----

struct StatInfo
{
    QString icon;
    QString title;
    QString headline;
    QString explanation;
};
StatInfo statInfo(StatKind kind, const std::optional<ReviewStats> &stats);

// ---- forms ----

// The edit form's name, trimmed of spaces and tabs, has at least 2 characters.
bool canSaveName(const QString &name);
// The profile update of the edit form: the trimmed name, the picture as chosen (a stored
// name outside the set goes back unchanged) and the level when one is chosen.
auth::ProfileUpdateBody editProfileBody(const QString &name, const QString &level, const QString &avatar);

// Current not empty, new at least 8 characters (as the learner sees them), confirmation the
// same text (canonically equivalent forms count as equal). Nothing is trimmed.
bool canSubmitPassword(const QString &current, const QString &next, const QString &confirm);

} // namespace vesk::profile
