#include "auth/AuthAPI.h"

namespace vesk::auth::AuthAPI {
namespace {

// Paths are string literals: no temporary QString is made in an awaited call.
QCoro::Task<QByteArray> send(HTTPMethod method, const char *path, std::optional<QJsonObject> body)
{
    ApiRequest request;
    request.method = method;
    request.path = QString::fromLatin1(path);
    request.timeout = 20s;
    if (body)
        request.body = QJsonValue(*body);
    co_return co_await APIClient::shared().send(std::move(request));
}

QCoro::Task<QByteArray> post(const char *path, QJsonObject body)
{
    std::optional<QJsonObject> wrapped = std::move(body);
    co_return co_await send(HTTPMethod::POST, path, std::move(wrapped));
}

QCoro::Task<QByteArray> get(const char *path)
{
    std::optional<QJsonObject> none;
    co_return co_await send(HTTPMethod::GET, path, std::move(none));
}

QJsonObject otpBody(const QString &email, const QString &code, OTPType type)
{
    return json::Writer()
        .put(QStringLiteral("email"), email)
        .put(QStringLiteral("code"), code)
        .put(QStringLiteral("type"), rawValue(type))
        .object();
}

} // namespace

QCoro::Task<AuthResponse> signIn(QString email, QString password)
{
    QJsonObject body = json::Writer().put(QStringLiteral("email"), email).put(QStringLiteral("password"), password).object();
    const QByteArray bytes = co_await post("/auth/signin", std::move(body));
    co_return decodeAccountAnswer<AuthResponse>(bytes);
}

QCoro::Task<> signUp(QString email, QString password, QString confirmPassword)
{
    QJsonObject body = json::Writer()
                           .put(QStringLiteral("email"), email)
                           .put(QStringLiteral("password"), password)
                           .put(QStringLiteral("confirmPassword"), confirmPassword)
                           .object();
    co_await post("/auth/signup", std::move(body));
}

QCoro::Task<AuthResponse> verifySignupOTP(QString email, QString code)
{
    QJsonObject body = otpBody(email, code, OTPType::signup);
    const QByteArray bytes = co_await post("/auth/verify-otp", std::move(body));
    co_return decodeAccountAnswer<AuthResponse>(bytes);
}

QCoro::Task<QString> verifyResetOTP(QString email, QString code)
{
    QJsonObject body = otpBody(email, code, OTPType::passwordReset);
    const QByteArray bytes = co_await post("/auth/verify-otp", std::move(body));
    const ResetTokenResponse answer = decodeAccountAnswer<ResetTokenResponse>(bytes);
    if (!answer.resetToken)
        throw ApiError::decoding(QStringLiteral("Missing reset token"));
    co_return *answer.resetToken;
}

QCoro::Task<> resendOTP(QString email, QString type)
{
    QJsonObject body = json::Writer().put(QStringLiteral("email"), email).put(QStringLiteral("type"), type).object();
    co_await post("/auth/resend-otp", std::move(body));
}

QCoro::Task<> forgotPassword(QString email)
{
    QJsonObject body = json::Writer().put(QStringLiteral("email"), email).object();
    co_await post("/auth/forgot-password", std::move(body));
}

QCoro::Task<> resetPassword(QString email, QString newPassword, QString resetToken)
{
    QJsonObject body = json::Writer()
                           .put(QStringLiteral("email"), email)
                           .put(QStringLiteral("newPassword"), newPassword)
                           .put(QStringLiteral("resetToken"), resetToken)
                           .object();
    co_await post("/auth/reset-password", std::move(body));
}

QCoro::Task<AuthResponse> google(QString idToken)
{
    QJsonObject body = json::Writer().put(QStringLiteral("idToken"), idToken).object();
    const QByteArray bytes = co_await post("/auth/google", std::move(body));
    co_return decodeAccountAnswer<AuthResponse>(bytes);
}

QCoro::Task<AuthUser> me()
{
    const QByteArray bytes = co_await get("/auth/me");
    co_return decodeAccountAnswer<MeResponse>(bytes).user;
}

QCoro::Task<AuthUser> completeOnboarding(OnboardingBody body)
{
    QJsonObject json = body.toJson();
    const QByteArray bytes = co_await post("/auth/onboarding", std::move(json));
    co_return decodeAccountAnswer<UserResponse>(bytes).user;
}

QCoro::Task<AuthUser> updateProfile(ProfileUpdateBody body)
{
    std::optional<QJsonObject> json = body.toJson();
    const QByteArray bytes = co_await send(HTTPMethod::PUT, "/auth/me", std::move(json));
    co_return decodeAccountAnswer<UserResponse>(bytes).user;
}

QCoro::Task<> updatePassword(QString currentPassword, QString newPassword)
{
    QJsonObject body = json::Writer()
                           .put(QStringLiteral("currentPassword"), currentPassword)
                           .put(QStringLiteral("newPassword"), newPassword)
                           .object();
    co_await post("/auth/update-password", std::move(body));
}

QCoro::Task<> logout(std::optional<QString> refreshToken)
{
    QJsonObject body = json::Writer().put(QStringLiteral("refreshToken"), refreshToken).object();
    try {
        co_await post("/auth/logout", std::move(body));
    } catch (...) {
        // Signing out goes on whatever the back end says.
    }
}

QCoro::Task<QList<Language>> languages()
{
    const QByteArray bytes = co_await get("/languages");
    co_return APIClient::decodeEnvelope<QList<Language>>(bytes);
}

QCoro::Task<QList<FeedTopic>> feedTopics()
{
    const QByteArray bytes = co_await get("/feed/topics");
    co_return APIClient::decodeEnvelope<QList<FeedTopic>>(bytes);
}

} // namespace vesk::auth::AuthAPI
