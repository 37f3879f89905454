/*
 * Turns each account operation into one JSON request through the given APIClient and decodes the
 * answer into a typed result. The public functions build a body and go through post(), get() or
 * send() itself, where method, path and time-out are put together. Nothing is kept between calls:
 * the caller holds the session or reset token and passes it on. The client is held by reference,
 * so it must outlive the awaited call.
 */
#include "auth/AuthAPI.h"

namespace vesk::auth::AuthAPI {
namespace {

// Paths are string literals: no temporary QString is made in an awaited call.
QCoro::Task<QByteArray> send(APIClient &client, HTTPMethod method, const char *path, std::optional<QJsonObject> body)
{
    ApiRequest request;
    request.method = method;
    request.path = QString::fromLatin1(path);
    request.timeout = 20s;
    // Without a body the field keeps its default, which is how get() sends its requests.
    if (body)
        request.body = QJsonValue(*body);
    co_return co_await client.send(std::move(request));
}

QCoro::Task<QByteArray> post(APIClient &client, const char *path, QJsonObject body)
{
    // The optional is a named local that is moved into the awaited call, so no temporary has to
    // live across the suspension.
    std::optional<QJsonObject> wrapped = std::move(body);
    co_return co_await send(client, HTTPMethod::POST, path, std::move(wrapped));
}

QCoro::Task<QByteArray> get(APIClient &client, const char *path)
{
    std::optional<QJsonObject> none;
    co_return co_await send(client, HTTPMethod::GET, path, std::move(none));
}

// Both code checks post this same shape to the same path; only the type tells a sign-up code from
// a password-reset code.
QJsonObject otpBody(const QString &email, const QString &code, OTPType type)
{
    return json::Writer()
        .put(QStringLiteral("email"), email)
        .put(QStringLiteral("code"), code)
        .put(QStringLiteral("type"), rawValue(type))
        .object();
}

} // namespace

// Email and password go out exactly as given. Trimming and lower-casing the address is the
// caller's part, as SignInForm does with normalisedEmail().
QCoro::Task<AuthResponse> signIn(QString email, QString password, APIClient &client)
{
    QJsonObject body = json::Writer().put(QStringLiteral("email"), email).put(QStringLiteral("password"), password).object();
    const QByteArray bytes = co_await post(client, "/auth/signin", std::move(body));
    co_return decodeAccountAnswer<AuthResponse>(bytes);
}

// The answer's content is dropped: returning without an exception is the success. No session comes
// from here; verifySignupOTP() returns one once the code is accepted.
QCoro::Task<> signUp(QString email, QString password, QString confirmPassword, APIClient &client)
{
    QJsonObject body = json::Writer()
                           .put(QStringLiteral("email"), email)
                           .put(QStringLiteral("password"), password)
                           .put(QStringLiteral("confirmPassword"), confirmPassword)
                           .object();
    co_await post(client, "/auth/signup", std::move(body));
}

QCoro::Task<AuthResponse> verifySignupOTP(QString email, QString code, APIClient &client)
{
    QJsonObject body = otpBody(email, code, OTPType::signup);
    const QByteArray bytes = co_await post(client, "/auth/verify-otp", std::move(body));
    co_return decodeAccountAnswer<AuthResponse>(bytes);
}

QCoro::Task<QString> verifyResetOTP(QString email, QString code, APIClient &client)
{
    QJsonObject body = otpBody(email, code, OTPType::passwordReset);
    const QByteArray bytes = co_await post(client, "/auth/verify-otp", std::move(body));
    const ResetTokenResponse answer = decodeAccountAnswer<ResetTokenResponse>(bytes);
    // An answer can decode well and still hold no token. It is turned into an error here, because
    // resetPassword() cannot be called without one.
    if (!answer.resetToken)
        throw ApiError::decoding(QStringLiteral("Missing reset token"));
    co_return *answer.resetToken;
}

// The type is the raw string, not the enum, so callers convert it with rawValue() first.
QCoro::Task<> resendOTP(QString email, QString type, APIClient &client)
{
    QJsonObject body = json::Writer().put(QStringLiteral("email"), email).put(QStringLiteral("type"), type).object();
    co_await post(client, "/auth/resend-otp", std::move(body));
}

QCoro::Task<> forgotPassword(QString email, APIClient &client)
{
    QJsonObject body = json::Writer().put(QStringLiteral("email"), email).object();
    co_await post(client, "/auth/forgot-password", std::move(body));
}

// The token from verifyResetOTP() stands in for the current password, which updatePassword() asks
// for instead.
QCoro::Task<> resetPassword(QString email, QString newPassword, QString resetToken, APIClient &client)
{
    QJsonObject body = json::Writer()
                           .put(QStringLiteral("email"), email)
                           .put(QStringLiteral("newPassword"), newPassword)
                           .put(QStringLiteral("resetToken"), resetToken)
                           .object();
    co_await post(client, "/auth/reset-password", std::move(body));
}

QCoro::Task<AuthResponse> google(QString idToken, APIClient &client)
{
    QJsonObject body = json::Writer().put(QStringLiteral("idToken"), idToken).object();
    const QByteArray bytes = co_await post(client, "/auth/google", std::move(body));
    co_return decodeAccountAnswer<AuthResponse>(bytes);
}

QCoro::Task<AuthUser> me(APIClient &client)
{
    const QByteArray bytes = co_await get(client, "/auth/me");
    // The user is taken out of its wrapper type, so callers get a plain AuthUser whether or not
    // the answer had a "data" envelope.
    co_return decodeAccountAnswer<MeResponse>(bytes).user;
}

QCoro::Task<AuthUser> completeOnboarding(OnboardingBody body, APIClient &client)
{
    QJsonObject json = body.toJson();
    const QByteArray bytes = co_await post(client, "/auth/onboarding", std::move(json));
    co_return decodeAccountAnswer<UserResponse>(bytes).user;
}

// The one call here that uses PUT, on the path that me() reads. It goes straight to send(), as
// post() fixes the method.
QCoro::Task<AuthUser> updateProfile(ProfileUpdateBody body, APIClient &client)
{
    std::optional<QJsonObject> json = body.toJson();
    const QByteArray bytes = co_await send(client, HTTPMethod::PUT, "/auth/me", std::move(json));
    co_return decodeAccountAnswer<UserResponse>(bytes).user;
}

QCoro::Task<> updatePassword(QString currentPassword, QString newPassword, APIClient &client)
{
    QJsonObject body = json::Writer()
                           .put(QStringLiteral("currentPassword"), currentPassword)
                           .put(QStringLiteral("newPassword"), newPassword)
                           .object();
    co_await post(client, "/auth/update-password", std::move(body));
}

QCoro::Task<> logout(std::optional<QString> refreshToken, APIClient &client)
{
    QJsonObject body = json::Writer().put(QStringLiteral("refreshToken"), refreshToken).object();
    // An exception from the awaited request is rethrown inside this block, so the catch covers
    // network failures as well as refusals, and the caller's own sign-out steps can follow.
    try {
        co_await post(client, "/auth/logout", std::move(body));
    } catch (...) {
        // Signing out goes on whatever the back end says.
    }
}

QCoro::Task<QList<Language>> languages(APIClient &client)
{
    const QByteArray bytes = co_await get(client, "/languages");
    // decodeAccountAnswer() would not do here: it looks for an object under "data", and a list
    // there would send it down the bare path.
    co_return APIClient::decodeEnvelope<QList<Language>>(bytes);
}

QCoro::Task<QList<FeedTopic>> feedTopics(APIClient &client)
{
    const QByteArray bytes = co_await get(client, "/feed/topics");
    // Decoded as an envelope for the same reason as languages().
    co_return APIClient::decodeEnvelope<QList<FeedTopic>>(bytes);
}

} // namespace vesk::auth::AuthAPI
