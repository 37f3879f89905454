/*
 * Converts between the back end's JSON and the account records, and defines the wire names of a
 * code's purpose and when two routes are equal. Replies are read key by key, as required or
 * optional, while request bodies are assembled with a writer. The reply keys are camelCase but the
 * body keys are snake_case, so a key can't be copied from one side to the other.
 */
#include "auth/AuthModels.h"

namespace vesk::auth {

// Only the id and the address are required; the rest stay optional, so an absent flag can be told
// from false.
AuthUser AuthUser::fromJson(const json::Reader &r)
{
    AuthUser u;
    u.id = r.required<QString>(QStringLiteral("id"));
    u.email = r.required<QString>(QStringLiteral("email"));
    u.name = r.optional<QString>(QStringLiteral("name"));
    u.nativeLangCode = r.optional<QString>(QStringLiteral("nativeLangCode"));
    u.targetLangCode = r.optional<QString>(QStringLiteral("targetLangCode"));
    u.targetLangLevel = r.optional<QString>(QStringLiteral("targetLangLevel"));
    u.profilePicture = r.optional<QString>(QStringLiteral("profilePicture"));
    u.role = r.optional<QString>(QStringLiteral("role"));
    u.emailVerified = r.optional<bool>(QStringLiteral("emailVerified"));
    u.onboardingCompleted = r.optional<bool>(QStringLiteral("onboardingCompleted"));
    u.interests = r.optional<QList<QString>>(QStringLiteral("interests"));
    return u;
}

AuthResponse AuthResponse::fromJson(const json::Reader &r)
{
    // The values fill the struct by position, so they must keep its field order: swapping the two
    // token strings would still compile.
    return {r.required<AuthUser>(QStringLiteral("user")), r.required<QString>(QStringLiteral("token")),
            r.required<QString>(QStringLiteral("refreshToken")), r.optional<bool>(QStringLiteral("isNewUser"))};
}

UserResponse UserResponse::fromJson(const json::Reader &r)
{
    return {r.required<AuthUser>(QStringLiteral("user"))};
}

ResetTokenResponse ResetTokenResponse::fromJson(const json::Reader &r)
{
    return {r.optional<QString>(QStringLiteral("resetToken"))};
}

Language Language::fromJson(const json::Reader &r)
{
    // Filled by position too; three of the four are strings, so the compiler would not notice a
    // wrong order.
    return {r.required<qint64>(QStringLiteral("id")), r.required<QString>(QStringLiteral("name")),
            r.required<QString>(QStringLiteral("nativeName")), r.required<QString>(QStringLiteral("code"))};
}

FeedTopic FeedTopic::fromJson(const json::Reader &r)
{
    return {r.required<QString>(QStringLiteral("slug")), r.required<QString>(QStringLiteral("label")),
            r.required<QString>(QStringLiteral("emoji"))};
}

QJsonObject OnboardingBody::toJson() const
{
    return json::Writer()
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("native_lang_code"), native_lang_code)
        .put(QStringLiteral("target_lang_level"), target_lang_level)
        .put(QStringLiteral("interests"), interests)
        .object();
}

QJsonObject ProfileUpdateBody::toJson() const
{
    return json::Writer()
        .put(QStringLiteral("name"), name)
        .put(QStringLiteral("native_lang_code"), native_lang_code)
        .put(QStringLiteral("profile_picture"), profile_picture)
        .put(QStringLiteral("target_lang_level"), target_lang_level)
        .put(QStringLiteral("interests"), interests)
        .object();
}

QString rawValue(OTPType type)
{
    // Everything but signup maps to the reset string, so a new purpose needs its own case here and
    // in otpTypeFromRaw().
    return type == OTPType::signup ? QStringLiteral("signup") : QStringLiteral("password_reset");
}

std::optional<OTPType> otpTypeFromRaw(const QString &raw)
{
    if (raw == QLatin1String("signup"))
        return OTPType::signup;
    if (raw == QLatin1String("password_reset"))
        return OTPType::passwordReset;
    // The match is exact and case-sensitive: "Signup" ends here instead of falling back to a
    // purpose.
    return std::nullopt;
}

bool AuthRoute::operator==(const AuthRoute &other) const
{
    // Past this point only the fields the kind uses count: two Verify routes with the same address
    // and type are equal whatever their tokens hold. A new kind without a case would reach the
    // final false and not even equal itself.
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::SignUp:
    case Kind::Forgot: return true;
    case Kind::Verify: return email == other.email && type == other.type;
    case Kind::Reset: return email == other.email && token == other.token;
    }
    return false;
}

} // namespace vesk::auth
