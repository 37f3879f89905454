#pragma once

#include "auth/AuthModels.h"

#include <QCoroTask>

// The account calls. Each sends exactly one request through the given client with a 20 s
// time-out and returns what the answer holds. Account answers under "/auth" are accepted bare
// or wrapped in {"data": ...}; the two lists are always wrapped.
//
// Failures reach the caller unchanged (ApiError, TransportError), except logout(), which never
// fails. Arguments are taken by value: pass named locals, not temporaries.
namespace vesk {
class APIClient;
}

namespace vesk::auth::AuthAPI {

QCoro::Task<AuthResponse> signIn(QString email, QString password, APIClient &client);
QCoro::Task<> signUp(QString email, QString password, QString confirmPassword, APIClient &client);
QCoro::Task<AuthResponse> verifySignupOTP(QString email, QString code, APIClient &client);
// The reset token; an answer without one fails with ApiError::decoding("Missing reset token").
QCoro::Task<QString> verifyResetOTP(QString email, QString code, APIClient &client);
QCoro::Task<> resendOTP(QString email, QString type, APIClient &client);
QCoro::Task<> forgotPassword(QString email, APIClient &client);
QCoro::Task<> resetPassword(QString email, QString newPassword, QString resetToken, APIClient &client);
QCoro::Task<AuthResponse> google(QString idToken, APIClient &client);
QCoro::Task<AuthUser> me(APIClient &client);
QCoro::Task<AuthUser> completeOnboarding(OnboardingBody body, APIClient &client);
QCoro::Task<AuthUser> updateProfile(ProfileUpdateBody body, APIClient &client);
QCoro::Task<> updatePassword(QString currentPassword, QString newPassword, APIClient &client);
QCoro::Task<> logout(std::optional<QString> refreshToken, APIClient &client);
QCoro::Task<QList<Language>> languages(APIClient &client);
QCoro::Task<QList<FeedTopic>> feedTopics(APIClient &client);

// Decodes an account answer, bare or inside a {"data": {...}} envelope.
template<typename T>
T decodeAccountAnswer(const QByteArray &bytes);

} // namespace vesk::auth::AuthAPI

#include "core/net/APIClient.h"

template<typename T>
T vesk::auth::AuthAPI::decodeAccountAnswer(const QByteArray &bytes)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject() && doc.object().value(QLatin1String("data")).isObject())
        return APIClient::decodeEnvelope<T>(bytes);
    return APIClient::decodeBare<T>(bytes);
}
