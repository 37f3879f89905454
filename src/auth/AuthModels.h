#pragma once

#include "core/json/Json.h"

#include <QList>
#include <QString>

#include <optional>

// The account records the back end answers with, the request bodies other areas build
// (onboarding, profile), the purposes of a one-time code and the routes of the sign-in flow.
namespace vesk::auth {

// The signed-in learner as the back end sends it. Equality covers every field, so a store can
// tell a real change from a repeat.
struct AuthUser
{
    QString id;
    QString email;
    std::optional<QString> name;
    std::optional<QString> nativeLangCode;
    std::optional<QString> targetLangCode;
    std::optional<QString> targetLangLevel;
    std::optional<QString> profilePicture;
    std::optional<QString> role;
    std::optional<bool> emailVerified;
    std::optional<bool> onboardingCompleted; // absent counts as done
    std::optional<QList<QString>> interests;  // [] differs from absent

    static AuthUser fromJson(const json::Reader &r);
    bool operator==(const AuthUser &) const = default;
};

// The answer of a sign-in, of a sign-up code check and of a Google sign-in.
struct AuthResponse
{
    AuthUser user;
    QString token;
    QString refreshToken;
    std::optional<bool> isNewUser;

    static AuthResponse fromJson(const json::Reader &r);
    bool operator==(const AuthResponse &) const = default;
};

// GET /auth/me, POST /auth/onboarding and PUT /auth/me all answer {"user": ...}.
struct UserResponse
{
    AuthUser user;
    static UserResponse fromJson(const json::Reader &r);
};
using MeResponse = UserResponse;

// The answer of a password-reset code check. A missing token is the caller's failure.
struct ResetTokenResponse
{
    std::optional<QString> resetToken;
    static ResetTokenResponse fromJson(const json::Reader &r);
};

struct Language
{
    qint64 id = 0;
    QString name;
    QString nativeName;
    QString code;

    static Language fromJson(const json::Reader &r);
    bool operator==(const Language &) const = default;
};

struct FeedTopic
{
    QString slug;
    QString label;
    QString emoji;

    static FeedTopic fromJson(const json::Reader &r);
    bool operator==(const FeedTopic &) const = default;
};

// POST /auth/onboarding: all four keys are always sent (an empty interests list as []).
struct OnboardingBody
{
    QString name;
    QString native_lang_code;
    QString target_lang_level;
    QList<QString> interests;

    QJsonObject toJson() const;
};

// PUT /auth/me: only the fields that hold a value are sent.
struct ProfileUpdateBody
{
    std::optional<QString> name;
    std::optional<QString> native_lang_code;
    std::optional<QString> profile_picture;
    std::optional<QString> target_lang_level;
    std::optional<QList<QString>> interests;

    QJsonObject toJson() const;
};

// What a six-digit code is for.
enum class OTPType { signup, passwordReset };
QString rawValue(OTPType type);
std::optional<OTPType> otpTypeFromRaw(const QString &raw);

// One screen pushed onto the sign-in flow.
struct AuthRoute
{
    enum class Kind { SignUp, Forgot, Verify, Reset };

    Kind kind = Kind::SignUp;
    QString email;                  // Verify, Reset
    OTPType type = OTPType::signup; // Verify
    QString token;                  // Reset: the reset token of the code check

    static AuthRoute signUp() { return {Kind::SignUp, {}, OTPType::signup, {}}; }
    static AuthRoute forgot() { return {Kind::Forgot, {}, OTPType::signup, {}}; }
    static AuthRoute verify(QString email, OTPType type) { return {Kind::Verify, std::move(email), type, {}}; }
    static AuthRoute reset(QString email, QString token)
    {
        return {Kind::Reset, std::move(email), OTPType::signup, std::move(token)};
    }

    bool operator==(const AuthRoute &other) const;
};

} // namespace vesk::auth

template<>
struct vesk::json::EnumCodec<vesk::auth::OTPType>
{
    static std::optional<vesk::auth::OTPType> fromWire(const QString &s) { return vesk::auth::otpTypeFromRaw(s); }
    static QString toWire(vesk::auth::OTPType t) { return vesk::auth::rawValue(t); }
};
