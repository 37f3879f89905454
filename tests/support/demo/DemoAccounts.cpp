/*
 * Plays the account side of the demo back end in memory: password sign-in, sign-up with a code,
 * password reset, and a Google sign-in using PKCE. install() routes the requests to the handlers,
 * and those that sign someone in end in session(), which switches the demo's current user and
 * issues tokens. The Google path has three steps: googleAuthorize() hands out a code,
 * googleToken() trades it for an id token, and google() trades that for a session. m_serial is
 * shared by user ids, reset tokens, codes and id tokens, so their numbers are not consecutive
 * within one kind.
 */
#include "demo/DemoAccounts.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTextStream>
#include <QUrlQuery>

namespace vesk::test {
namespace {

// The PKCE S256 transform. The URL-safe alphabet and the missing padding matter, since the result
// is compared as text with the client's challenge: 32 hash bytes give 44 Base64 characters, the
// last a '=', so 43 remain.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The port and path are left open, so a client may listen on whichever port it got. An https
// address or the IPv6 loopback is refused.
bool isLoopbackRedirect(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") && (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost"));
}

// The address starts out as verified; signUp() overrides that field for accounts still waiting for
// their code.
QJsonObject newUser(const QString &id, const QString &email, bool onboarded)
{
    return QJsonObject{{"id", id}, {"email", email}, {"role", "user"}, {"email_verified", true},
                       {"onboarding_completed", onboarded}, {"interests", QJsonArray{}}};
}

} // namespace

DemoAccounts::DemoAccounts(DemoBackend &demo)
    : QObject(&demo)
    , m_demo(demo)
{
    // The demo's own user becomes an account that is already verified, so it can sign in without a
    // code.
    m_accounts.insert(QString::fromLatin1(DemoBackend::kEmail),
                      Account{QString::fromLatin1(DemoBackend::kPassword), true, demo.user(), {}});
    install();
}

void DemoAccounts::announce(const QString &line) const
{
    // Flushed at once, so whoever reads the output, even through a pipe, gets the code as soon as
    // it is issued.
    QTextStream out(stdout);
    out << "demo: " << line << '\n';
    out.flush();
}

// The handlers capture a bare `this`, so this object must live as long as the back end may still
// call them.
void DemoAccounts::install()
{
    FakeBackend &b = m_demo.backend();
    b.handle("POST", "/auth/signin", [this](const RecordedRequest &r) { return signIn(r); });
    b.handle("POST", "/auth/signup", [this](const RecordedRequest &r) { return signUp(r); });
    b.handle("POST", "/auth/verify-otp", [this](const RecordedRequest &r) { return verify(r); });
    b.handle("POST", "/auth/resend-otp", [this](const RecordedRequest &r) { return resend(r); });
    b.handle("POST", "/auth/forgot-password", [this](const RecordedRequest &r) { return forgot(r); });
    b.handle("POST", "/auth/reset-password", [this](const RecordedRequest &r) { return reset(r); });
    b.handle("POST", "/auth/google", [this](const RecordedRequest &r) { return google(r); });
    b.handle("GET", "/google/authorize", [this](const RecordedRequest &r) { return googleAuthorize(r); });
    b.handle("POST", "/google/token", [this](const RecordedRequest &r) { return googleToken(r); });
}

// `account` must be the element stored in m_accounts, not a copy. When the current user signs in
// again, the save below refreshes that same element first, so the latest changes are what gets
// copied back and sent. A current user whose email has no entry is not saved.
Response DemoAccounts::session(Account &account)
{
    // Keep what the account signed in last changed (its onboarding, say) before switching.
    const QString current = m_demo.user().value("email").toString();
    if (auto it = m_accounts.find(current); it != m_accounts.end())
        it->user = m_demo.user();
    m_demo.user() = account.user;
    QJsonObject answer = m_demo.issueTokens();
    answer.insert("user", account.user);
    return Response::json(answer);
}

Response DemoAccounts::signIn(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    auto it = m_accounts.find(body.value("email").toString());
    // An unknown email and a wrong password get the same answer. The confirmation check comes
    // afterwards, so the 403 is seen only once the password matched.
    if (it == m_accounts.end() || it->password != body.value("password").toString())
        return Response::error(401, QStringLiteral("Invalid email or password"));
    if (!it->verified)
        return Response::error(403, QStringLiteral("Please confirm your email first"));
    return session(*it);
}

Response DemoAccounts::signUp(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString email = body.value("email").toString();
    const QString password = body.value("password").toString();
    if (!email.contains(QLatin1Char('@')))
        return Response::error(400, QStringLiteral("Please enter a valid email address"));
    // Seven characters are refused, eight accepted; reset() applies the same limit.
    if (password.size() < 8)
        return Response::error(400, QStringLiteral("Password must be at least 8 characters"));
    if (password != body.value("confirmPassword").toString())
        return Response::error(400, QStringLiteral("Passwords do not match"));
    // Only a verified account blocks the address. Signing up again before confirming replaces the
    // waiting entry, with the new password and a new id.
    if (m_accounts.contains(email) && m_accounts.value(email).verified)
        return Response::error(409, QStringLiteral("An account with this email already exists"));
    QJsonObject user = newUser(QStringLiteral("u-%1").arg(++m_serial), email, false);
    // The waiting state is held twice: signIn() tests Account's own flag, while this field is what
    // the client is sent in the user object.
    user.insert("email_verified", false);
    m_accounts.insert(email, Account{password, false, user, {}});
    announce(QStringLiteral("sign-up code for %1 is %2").arg(email, QLatin1String(DemoBackend::kCode)));
    return Response::json(QJsonObject{{"success", true}}, 201);
}

// The code is the same constant for every account and is not used up; `type` decides what it buys.
// "signup" confirms the address and signs in at once, while "password_reset" returns a token for
// reset() and no session.
Response DemoAccounts::verify(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    auto it = m_accounts.find(body.value("email").toString());
    if (it == m_accounts.end() || body.value("code").toString() != QLatin1String(DemoBackend::kCode))
        return Response::error(400, QStringLiteral("Invalid or expired code"));
    const QString type = body.value("type").toString();
    if (type == QLatin1String("signup")) {
        it->verified = true;
        it->user.insert("email_verified", true);
        return session(*it);
    }
    if (type == QLatin1String("password_reset")) {
        // One token is held per account, so asking again replaces the earlier one, which then
        // stops working.
        it->resetToken = QStringLiteral("demo-reset-%1").arg(++m_serial);
        return Response::json(QJsonObject{{"reset_token", it->resetToken}});
    }
    return Response::error(400, QStringLiteral("Unknown code type"));
}

Response DemoAccounts::resend(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    const QString email = body.value("email").toString();
    // Changes nothing in the account: the code is constant, so sending it again just means
    // printing it again. An unknown address prints nothing but gets the same answer.
    if (m_accounts.contains(email))
        announce(QStringLiteral("%1 code for %2 is %3").arg(body.value("type").toString(), email, QLatin1String(DemoBackend::kCode)));
    return Response::json(QJsonObject{{"success", true}});
}

// First step of a password reset. The printed code goes to verify() with the type
// "password_reset", and the token from there goes to reset().
Response DemoAccounts::forgot(const RecordedRequest &r)
{
    const QString email = r.json().value("email").toString();
    // The answer is the same whether or not the address has an account.
    if (m_accounts.contains(email))
        announce(QStringLiteral("password reset code for %1 is %2").arg(email, QLatin1String(DemoBackend::kCode)));
    return Response::json(QJsonObject{{"success", true}});
}

Response DemoAccounts::reset(const RecordedRequest &r)
{
    const QJsonObject body = r.json();
    auto it = m_accounts.find(body.value("email").toString());
    // The isEmpty() test is needed: without it, a request carrying no token would equal the empty
    // token of an account that never asked for a reset.
    if (it == m_accounts.end() || it->resetToken.isEmpty() || it->resetToken != body.value("resetToken").toString())
        return Response::error(400, QStringLiteral("Invalid or expired reset token"));
    // Checked before the token is cleared, so after a too short password the client can try again
    // with the same token.
    if (body.value("newPassword").toString().size() < 8)
        return Response::error(400, QStringLiteral("Password must be at least 8 characters"));
    it->password = body.value("newPassword").toString();
    // Makes the token good for one successful change.
    it->resetToken.clear();
    // Getting this far took the code announced for this address, so an account still waiting for
    // confirmation counts as confirmed and can sign in.
    it->verified = true;
    return Response::json(QJsonObject{{"success", true}});
}

Response DemoAccounts::google(const RecordedRequest &r)
{
    // remove() tells whether the token was there and takes it out in the same step, so a second
    // request with the same id token gets the 401.
    if (!m_googleIdTokens.remove(r.json().value("idToken").toString()))
        return Response::error(401, QStringLiteral("Invalid Google token"));
    const QString email = QString::fromLatin1(kGoogleEmail);
    // Every Google sign-in leads to this one account. It is made the first time, with onboarding
    // done, and later sign-ins find it with whatever session() has saved since.
    if (!m_accounts.contains(email)) {
        QJsonObject user = newUser(QStringLiteral("u-google"), email, true);
        user.insert("name", "Sam");
        m_accounts.insert(email, Account{{}, true, user, {}});
    }
    // operator[] gives a reference to the stored entry, as session() requires; value() would hand
    // it a copy.
    return session(m_accounts[email]);
}

// Approves without showing a page: a well-formed request is redirected straight back with a code.
// The challenge must not be empty, because googleToken() takes an empty one as the sign of an
// unknown code.
Response DemoAccounts::googleAuthorize(const RecordedRequest &r)
{
    const QUrl redirect(r.query.value("redirect_uri"));
    if (r.query.value("response_type") != QLatin1String("code") || r.query.value("client_id") != QLatin1String(kGoogleClientId)
        || r.query.value("code_challenge_method") != QLatin1String("S256") || r.query.value("code_challenge").isEmpty()
        || !isLoopbackRedirect(redirect))
        return Response::text(400, "Bad authorisation request", "text/plain");
    const QString code = QStringLiteral("demo-google-code-%1").arg(++m_serial);
    // Kept under the code so that googleToken() can check that the exchange names the same
    // redirect and comes with the matching verifier.
    m_googleCodes.insert(code, PendingCode{r.query.value("code_challenge"), redirect.toString()});
    QUrl back = redirect;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("code"), code);
    // Returned just as it came, so the client can match this answer to the request it started.
    q.addQueryItem(QStringLiteral("state"), r.query.value("state"));
    back.setQuery(q);
    announce(QStringLiteral("Google sign-in approved, returning to %1").arg(redirect.toString()));
    return Response::empty(302).withHeader("Location", back.toEncoded());
}

Response DemoAccounts::googleToken(const RecordedRequest &r)
{
    const QUrlQuery form(QString::fromUtf8(r.body));
    // Full decoding is needed to compare with the stored values; the default form may leave some
    // escapes, such as %25, in place.
    const QString code = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // take() removes the code before anything is checked, so a code gets one attempt even if that
    // attempt fails. An unknown code yields a default entry, whose empty challenge is refused
    // below.
    const auto pending = m_googleCodes.take(code);
    const QString redirect = form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString verifier = form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded);
    // The verifier is hashed and must equal the challenge sent at the start, which ties both
    // requests to the same client. Redirects are compared as parsed URLs, not as raw text.
    if (form.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("authorization_code") || pending.challenge.isEmpty()
        || QUrl(redirect) != QUrl(pending.redirectUri) || s256(verifier) != pending.challenge)
        return Response::json(QJsonObject{{"error", "invalid_grant"}}, 400);
    const QString idToken = QStringLiteral("demo-google-id-%1").arg(++m_serial);
    // Remembered so that google() can recognise the token and spend it.
    m_googleIdTokens.insert(idToken);
    return Response::json(QJsonObject{{"access_token", "demo-google-access"}, {"token_type", "Bearer"},
                                      {"expires_in", 3600}, {"id_token", idToken}});
}

} // namespace vesk::test
