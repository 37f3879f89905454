#pragma once

#include "auth/AuthModels.h"

#include <QCoroTask>

// The account calls. Each sends exactly one request through APIClient::shared() with a 20 s
// time-out and returns what the answer holds. Account answers under "/auth" are accepted bare
// or wrapped in {"data": ...}; the two lists are always wrapped.
//
// Failures reach the caller unchanged (ApiError, TransportError), except logout(), which never
// fails. Arguments are taken by value: pass named locals, not temporaries.
namespace vesk::auth::AuthAPI {

QCoro::Task<AuthResponse> signIn(QString email, QString password);
QCoro::Task<> signUp(QString email, QString password, QString confirmPassword);
QCoro::Task<AuthResponse> verifySignupOTP(QString email, QString code);
// The reset token; an answer without one fails with ApiError::decoding("Missing reset token").
QCoro::Task<QString> verifyResetOTP(QString email, QString code);
QCoro::Task<> resendOTP(QString email, QString type);
QCoro::Task<> forgotPassword(QString email);
QCoro::Task<> resetPassword(QString email, QString newPassword, QString resetToken);
QCoro::Task<AuthResponse> google(QString idToken);
QCoro::Task<AuthUser> me();
QCoro::Task<AuthUser> completeOnboarding(OnboardingBody body);
QCoro::Task<AuthUser> updateProfile(ProfileUpdateBody body);
QCoro::Task<> updatePassword(QString currentPassword, QString newPassword);
QCoro::Task<> logout(std::optional<QString> refreshToken);
QCoro::Task<QList<Language>> languages();
QCoro::Task<QList<FeedTopic>> feedTopics();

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
