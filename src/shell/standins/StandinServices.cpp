#include "shell/standins/StandinServices.h"

#include "core/net/APIClient.h"
#include "shell/Texts.h"
#include "shell/standins/StandinWidgets.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>

namespace vesk::shell::standin {

bool AuthStore::needsOnboarding() const
{
    if (!m_user)
        return false;
    QJsonValue done = m_user->value(QStringLiteral("onboardingCompleted"));
    if (done.isUndefined())
        done = m_user->value(QStringLiteral("onboarding_completed"));
    return done.isBool() && !done.toBool();
}

void AuthStore::setUser(std::optional<QJsonObject> user)
{
    m_user = std::move(user);
    Q_EMIT changed();
}

QCoro::Task<> AuthStore::restore()
{
    QPointer<AuthStore> self(this);
    APIClient &client = APIClient::shared();
    const std::optional<QString> token = co_await client.vault().accessToken();
    if (token) {
        ApiRequest request;
        request.path = QStringLiteral("/auth/me");
        try {
            const QByteArray body = co_await client.send(std::move(request));
            QJsonObject root = QJsonDocument::fromJson(body).object();
            if (root.value(QStringLiteral("data")).isObject())
                root = root.value(QStringLiteral("data")).toObject();
            const QJsonObject user = root.value(QStringLiteral("user")).toObject();
            if (self && user.contains(QStringLiteral("id")))
                self->m_user = user;
        } catch (const ApiError &e) {
            if (self && e.kind() == ApiError::Kind::Unauthorized)
                self->m_user.reset();
        } catch (...) {
        }
    }
    if (self) {
        self->m_loading = false;
        Q_EMIT self->changed();
    }
}

QCoro::Task<> AuthStore::installSessionExpiredHandler()
{
    // The session layer's handler hook lands with the session area.
    co_return;
}

void PushManager::setPendingWord(std::optional<QString> word)
{
    if (word == m_pending)
        return;
    m_pending = std::move(word);
    Q_EMIT pendingWordChanged();
}

QCoro::Task<> PushManager::setSignedIn(bool signedIn)
{
    m_reports.append(signedIn);
    co_return;
}

void AddWordService::attachWords()
{
    m_attached = true;
    const QStringList waiting = std::exchange(m_waiting, {});
    for (const QString &text : waiting)
        m_added.append(text);
}

void AddWordService::addWord(const QString &text)
{
    if (m_attached)
        m_added.append(text);
    else
        m_waiting.append(text);
}

QCoro::Task<> AddWordService::addSelectedWord()
{
    ++m_selectionRequests;
    co_return;
}

QCoro::Task<> LiveRefresh::run(std::stop_token stop)
{
    if (!m_session->isSignedIn())
        co_return;
    APIClient &client = APIClient::shared();
    while (!stop.stop_requested()) {
        ApiRequest request;
        request.path = QStringLiteral("/events");
        request.timeout = 90s;
        PreparedRequest prepared;
        try {
            prepared = co_await client.makeRequest(request);
        } catch (...) {
            co_return;
        }
        prepared.request.setRawHeader("Accept", "text/event-stream");
        QPointer<QNetworkReply> reply = client.start(prepared, client.network());
        {
            std::stop_callback abort(stop, [reply] {
                if (reply)
                    reply->abort();
            });
            if (reply && !reply->isFinished()) {
                auto awaitable = qCoro(reply.data());
                co_await awaitable.waitForFinished();
            }
        }
        if (reply)
            reply->deleteLater();
        if (stop.stop_requested())
            co_return;
        if (!co_await Clock::instance().sleep(3s, stop))
            co_return;
    }
}

QWidget *Screens::create(Screen screen, const ScreenArgs &args, QWidget *parent)
{
    QString title;
    switch (screen) {
    case Screen::AuthFlow: title = QStringLiteral("Sign in"); break;
    case Screen::Onboarding: title = QStringLiteral("Welcome"); break;
    case Screen::Home: title = localizedText("nav.home"); break;
    case Screen::Words: title = localizedText("nav.words"); break;
    case Screen::Games: title = localizedText("nav.games"); break;
    case Screen::Search: title = localizedText("nav.search"); break;
    case Screen::Training: title = localizedText("macHome.train"); break;
    case Screen::AddWord: title = localizedText("words.addWord"); break;
    case Screen::PushQuiz: title = args.term; break;
    }
    return new PlaceholderScreen(title, parent);
}

} // namespace vesk::shell::standin
