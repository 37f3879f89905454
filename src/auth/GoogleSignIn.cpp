/*
 * Runs a browser sign-in as an OAuth code flow and gives back the ID token. signIn() opens a
 * loopback listener, sends the PKCE challenge with the browser request, checks the redirect,
 * trades the code and the verifier for tokens, and waits until its shared Attempt is marked done.
 * Once the listener is up, a token, an error, a cancel and the timeout all end the attempt through
 * finish(), where the first caller wins. The callbacks hold the attempt weakly, so a late one
 * finds it gone or done and changes nothing.
 */
#include "auth/GoogleSignIn.h"

#include "core/settings/Defaults.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace vesk::auth {
namespace {

// An empty value counts as absent in both places, so a variable set to "" neither hides the stored
// setting nor blanks the built-in default that fromSettings() starts from.
std::optional<QString> setting(const Defaults &defaults, const char *env, const char *key)
{
    const QByteArray fromEnv = qgetenv(env);
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    auto value = defaults.string(QString::fromLatin1(key));
    if (value && !value->isEmpty())
        return value;
    return std::nullopt;
}

// The code flow with its token request reachable: the redirect is checked here first.
class LoopbackCodeFlow : public QOAuth2AuthorizationCodeFlow
{
public:
    using QOAuth2AuthorizationCodeFlow::QOAuth2AuthorizationCodeFlow;
    using QOAuth2AuthorizationCodeFlow::requestAccessToken;
};

const char kCallbackPage[] =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>VESK</title></head>"
    "<body style=\"font-family:sans-serif;text-align:center;padding-top:80px\">"
    "<h2>You can close this tab and return to VESK.</h2></body></html>";

} // namespace

GoogleSignInConfig GoogleSignInConfig::fromSettings(const Defaults &defaults)
{
    GoogleSignInConfig config;
    if (auto v = setting(defaults, "VESK_GOOGLE_CLIENT_ID", "google_client_id"))
        config.clientId = *v;
    if (auto v = setting(defaults, "VESK_GOOGLE_CLIENT_SECRET", "google_client_secret"))
        config.clientSecret = *v;
    if (auto v = setting(defaults, "VESK_GOOGLE_AUTH_URL", "google_auth_url"))
        config.authorizationUrl = QUrl(*v);
    if (auto v = setting(defaults, "VESK_GOOGLE_TOKEN_URL", "google_token_url"))
        config.tokenUrl = QUrl(*v);
    return config;
}

QString GoogleSignInError::description() const
{
    switch (m_kind) {
    case Kind::Cancelled: return QStringLiteral("Google sign-in was cancelled");
    case Kind::NoToken: return QStringLiteral("Unexpected response: No Google token");
    case Kind::Failed: break;
    }
    return m_detail.isEmpty() ? QStringLiteral("Google sign-in failed") : QStringLiteral("Google sign-in failed: ") + m_detail;
}

PkcePair PkcePair::generate()
{
    QByteArray random(32, Qt::Uninitialized);
    // The 32 bytes are filled as eight quint32 words, so the size must stay a multiple of 4 or the
    // tail would be left uninitialised. Without padding they encode to 43 characters, the shortest
    // verifier PKCE allows.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    PkcePair pair;
    pair.verifier = random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    pair.challenge = challengeFor(pair.verifier);
    return pair;
}

QByteArray PkcePair::challengeFor(const QByteArray &verifier)
{
    // The hash runs over the encoded verifier text, not the raw random bytes, because the server
    // repeats it on the code_verifier exactly as sent.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// State shared by the waiting signIn() and the callbacks of one sign-in. Only finish() sets done,
// and from then on exactly one of idToken and error is filled. The flow and its handler are
// Qt-owned, so QPointer tells when they have been deleted.
struct GoogleSignIn::Attempt
{
    QPointer<LoopbackCodeFlow> flow;
    QPointer<QOAuthHttpServerReplyHandler> handler;
    PkcePair pkce;
    bool codeAccepted = false;
    bool done = false;
    std::optional<QString> idToken;
    std::optional<GoogleSignInError> error;
    std::stop_source stopTimeout;
};

GoogleSignIn::UrlOpener GoogleSignIn::systemBrowser()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

GoogleSignIn::GoogleSignIn(GoogleSignInConfig config, UrlOpener opener, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_opener(std::move(opener))
    , m_network(new QNetworkAccessManager(this))
{
}

GoogleSignIn::~GoogleSignIn()
{
    // Ends the attempt while the members still exist, so a waiting signIn() finds done set and
    // throws Cancelled without touching this object.
    cancel();
}

quint16 GoogleSignIn::listeningPort() const
{
    if (!m_attempt || !m_attempt->handler || !m_attempt->handler->isListening())
        return 0;
    return m_attempt->handler->port();
}

void GoogleSignIn::cancel()
{
    if (m_attempt)
        finish(m_attempt, std::nullopt, GoogleSignInError(GoogleSignInError::Kind::Cancelled, {}));
}

void GoogleSignIn::signOut()
{
    cancel();
}

void GoogleSignIn::finish(const std::shared_ptr<Attempt> &attempt, std::optional<QString> idToken,
                          std::optional<GoogleSignInError> error)
{
    // Callers may pass the result of weak.lock() unchecked: a null attempt is ignored just like
    // one that has already ended.
    if (!attempt || attempt->done)
        return;
    // cancel() passes m_attempt itself by reference, and the reset() below empties it; this copy
    // keeps the attempt alive to the end of the function.
    const std::shared_ptr<Attempt> keep = attempt;
    keep->done = true;
    keep->idToken = std::move(idToken);
    keep->error = std::move(error);
    // Comes after done is set, so a timeout watcher resumed from here sees an ended attempt.
    keep->stopTimeout.request_stop();
    if (keep->handler)
        keep->handler->close(); // the loopback port is closed as soon as the attempt ends
    // Not deleted directly, because finish() can be running inside one of the flow's own signals.
    // The handler is the flow's child and goes with it.
    if (keep->flow)
        keep->flow->deleteLater();
    if (m_attempt == keep) {
        // Cleared before the signal, so a slot that asks isRunning() already gets false.
        m_attempt.reset();
        Q_EMIT runningChanged(false);
    }
    Q_EMIT attemptFinished();
}

// Static and given only weak handles, so the long wait keeps neither the object nor the attempt
// alive; both are checked again after it.
QCoro::Task<> GoogleSignIn::watchTimeout(QPointer<GoogleSignIn> self, std::weak_ptr<Attempt> attempt, Millis timeout,
                                         std::stop_token stop)
{
    const bool elapsed = co_await Clock::instance().sleep(timeout, stop);
    auto a = attempt.lock();
    if (elapsed && self && a && !a->done)
        self->finish(a, std::nullopt, GoogleSignInError(GoogleSignInError::Kind::Cancelled, QStringLiteral("timed out")));
}

QCoro::Task<QString> GoogleSignIn::signIn()
{
    // Comes before the client id check, so even a call that fails at once ends the sign-in already
    // running.
    cancel();
    if (m_config.clientId.isEmpty())
        throw GoogleSignInError(GoogleSignInError::Kind::Failed, QStringLiteral("no client id is configured"));

    auto a = std::make_shared<Attempt>();
    a->pkce = PkcePair::generate();
    a->flow = new LoopbackCodeFlow(this);
    // Port 0 lets the system pick a free port. With the flow as parent, deleting the flow on the
    // failure path below removes the handler too.
    a->handler = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, a->flow);
    if (!a->handler->isListening()) {
        delete a->flow;
        throw GoogleSignInError(GoogleSignInError::Kind::Failed, QStringLiteral("cannot listen on 127.0.0.1"));
    }
    a->handler->setCallbackText(QString::fromUtf8(kCallbackPage));
    m_attempt = a;
    const std::weak_ptr<Attempt> weak = a;

    LoopbackCodeFlow *flow = a->flow;
    flow->setNetworkAccessManager(m_network);
    flow->setAuthorizationUrl(m_config.authorizationUrl);
    flow->setAccessTokenUrl(m_config.tokenUrl);
    flow->setClientIdentifier(m_config.clientId);
    if (!m_config.clientSecret.isEmpty())
        flow->setClientIdentifierSharedKey(m_config.clientSecret);
    flow->setScope(m_config.scope);
    flow->setReplyHandler(a->handler);

    const QByteArray challenge = a->pkce.challenge;
    const QByteArray verifier = a->pkce.verifier;
    // The two halves of the PKCE pair travel apart: the challenge goes through the browser, the
    // verifier only with the token request, so an intercepted code cannot be redeemed without it.
    flow->setModifyParametersFunction([challenge, verifier](QAbstractOAuth::Stage stage,
                                                            QMultiMap<QString, QVariant> *parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
            parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            parameters->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
            // The flow hands the redirect address over percent-encoded once too often.
            const QVariant redirect = parameters->value(QStringLiteral("redirect_uri"));
            if (redirect.isValid()) {
                parameters->remove(QStringLiteral("redirect_uri"));
                parameters->insert(QStringLiteral("redirect_uri"), QUrl::fromPercentEncoding(redirect.toString().toUtf8()));
            }
        }
    });

    connect(flow, &QAbstractOAuth::authorizeWithBrowser, flow, [this](const QUrl &url) {
        if (m_opener)
            m_opener(url);
    });
    connect(a->handler, &QAbstractOAuthReplyHandler::callbackReceived, this, [this, weak](const QVariantMap &values) {
        const auto a = weak.lock();
        if (!a || a->done || a->codeAccepted)
            return; // a second redirect, or one for an attempt that ended
        if (values.value(QStringLiteral("state")).toString() != a->flow->state())
            return; // not ours: keep waiting for the real one
        const QString error = values.value(QStringLiteral("error")).toString();
        if (!error.isEmpty()) {
            const auto kind = error == QLatin1String("access_denied") ? GoogleSignInError::Kind::Cancelled
                                                                      : GoogleSignInError::Kind::Failed;
            finish(a, std::nullopt, GoogleSignInError(kind, error));
            return;
        }
        const QString code = values.value(QStringLiteral("code")).toString();
        if (code.isEmpty()) {
            finish(a, std::nullopt, GoogleSignInError(GoogleSignInError::Kind::Failed, QStringLiteral("no code")));
            return;
        }
        // done stays false until the token answer arrives, so without this flag a reloaded
        // callback page would request a token with the same code again.
        a->codeAccepted = true;
        // A code that still holds escapes, such as "4%2Fab", goes into the token request in its
        // plain form, "4/ab".
        a->flow->requestAccessToken(QUrl::fromPercentEncoding(code.toUtf8()));
    });
    connect(flow, &QAbstractOAuth::granted, flow, [this, weak] {
        const auto a = weak.lock();
        if (!a)
            return;
        // The flow can be granted with an access token alone, so a missing ID token has to be
        // caught here as its own kind of failure.
        const QString idToken = a->flow->extraTokens().value(QStringLiteral("id_token")).toString();
        if (idToken.isEmpty())
            finish(a, std::nullopt, GoogleSignInError(GoogleSignInError::Kind::NoToken, {}));
        else
            finish(a, idToken, std::nullopt);
    });
    connect(flow, &QAbstractOAuth2::error, flow, [this, weak](const QString &error, const QString &, const QUrl &) {
        finish(weak.lock(), std::nullopt, GoogleSignInError(GoogleSignInError::Kind::Failed, error));
    });
    // The flow reads the token answer when the reply finishes, after this manager's signal.
    // Whatever has not ended the attempt by the next turn of the event loop (an HTTP error, an
    // answer without an access token) is a failure.
    connect(m_network, &QNetworkAccessManager::finished, flow, [this, weak](QNetworkReply *reply) {
        // The detail is read now because the queued call must not depend on the reply. When no
        // HTTP answer came, the status attribute is invalid and toInt() gives 0.
        const QString detail = reply->error() != QNetworkReply::NoError
            ? QStringLiteral("token request answered %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
            : QStringLiteral("token answer not usable");
        QMetaObject::invokeMethod(this, [this, weak, detail] {
            finish(weak.lock(), std::nullopt, GoogleSignInError(GoogleSignInError::Kind::Failed, detail));
        }, Qt::QueuedConnection);
    });

    Q_EMIT runningChanged(true);
    QPointer<GoogleSignIn> self(this);
    // Not awaited: the watcher runs beside the flow until the timeout passes or finish() requests
    // the stop.
    watchTimeout(self, weak, m_config.timeout, a->stopTimeout.get_token());
    flow->grant();
    // The redirect is checked here (state first, then error, then code) before any token
    // request: the flow's own handling, connected by grant(), would act on an error sent with a
    // wrong state.
    QObject::disconnect(a->handler, &QAbstractOAuthReplyHandler::callbackReceived, flow, nullptr);

    // Only the local shared pointer is used after a suspension: this object may be gone.
    while (!a->done) {
        // attemptFinished does not say which attempt ended, so the loop checks this attempt's own
        // done after each wake-up. An attempt that ended before this point skips the wait, since
        // its signal has already gone.
        auto finished = qCoro(this, &GoogleSignIn::attemptFinished);
        co_await std::move(finished);
    }
    if (a->error)
        throw *a->error;
    co_return *a->idToken;
}

} // namespace vesk::auth
