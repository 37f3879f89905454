/*
 * A client first trades its device token for a push token, then registers that push token under
 * the signed-in account. The test route walks the account's push tokens back through m_deviceOf to
 * their endpoints and hands the message to the distributor for each. The two hashes are what links
 * these steps, so a push token that was registered but never exchanged here has no device to
 * resolve to.
 */
#include "demo/DemoPush.h"

#include "FakeDistributor.h"
#include "demo/DemoWords.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>

namespace vesk::test {

DemoPush::DemoPush(DemoBackend &demo) : QObject(&demo), m_demo(demo)
{
    FakeBackend &backend = demo.backend();
    backend.handle("POST", "/--/api/v2/push/getExpoPushToken", [this](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        const QString device = body.value("deviceToken").toString();
        if (body.value("type").toString() != QLatin1String("apns") || !body.value("deviceId").isString())
            return Response::json(QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "bad request"}}}}}, 400);
        // The push token is derived from the device token and device id alone, so repeating the
        // exchange with the same pair gives the same token and the insert overwrites its own entry
        // instead of adding another.
        const QByteArray seed = device.toUtf8() + body.value("deviceId").toString().toUtf8();
        const QByteArray digest = QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(22);
        const QString token = QStringLiteral("DemoPushToken[%1]").arg(QString::fromLatin1(digest));
        m_deviceOf.insert(token, device);
        return Response::json(QJsonObject{{"data", QJsonObject{{"expoPushToken", token}}}});
    });
    backend.handle("POST", "/notifications/token", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        const QString token = r.json().value("token").toString();
        if (token.isEmpty())
            return Response::error(400, QStringLiteral("token is required"));
        m_registered[account()].insert(token);
        return Response::data(QJsonObject{{"ok", true}});
    });
    backend.handle("DELETE", "/notifications/token", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        m_registered[account()].remove(r.json().value("token").toString());
        return Response::data(QJsonObject{{"ok", true}});
    });
    backend.handle("POST", "/notifications/test", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        QString word = QStringLiteral("serendipity");
        // DemoWords is looked up on each request, so it may be created after this object; without
        // it, or with an empty list, the fallback word is sent.
        if (auto *words = m_demo.findChild<DemoWords *>()) {
            const QJsonArray list = words->words();
            if (!list.isEmpty())
                word = list.at(QRandomGenerator::global()->bounded(int(list.size()))).toObject().value("word").toString();
        }
        const QByteArray message = QJsonDocument(QJsonObject{{"word", word}}).toJson(QJsonDocument::Compact);
        int sent = 0;
        for (const QString &token : m_registered.value(account())) {
            // The device token is the endpoint's UTF-8 text in hex: "68747470" decodes to "http".
            const QString endpoint = QString::fromUtf8(QByteArray::fromHex(m_deviceOf.value(token).toLatin1()));
            if (m_distributor && m_distributor->push(endpoint, message))
                ++sent;
        }
        QTextStream(stdout) << "demo push: \"" << word << "\" sent to " << sent << " device(s)\n";
        return Response::data(QJsonObject{{"word", word}});
    });
    // Where endpoints point; a real push service would accept pushes there.
    backend.handle("POST", "/push/:id", [](const RecordedRequest &) { return Response::empty(201); });

    const QString base = backend.baseUrl().toString();
    // base is captured by value because the distributor outlives this constructor's local. For n =
    // 3 the endpoint is base + "/push/3", which the route above accepts.
    m_distributor = std::make_unique<FakeDistributor>(
        QStringLiteral("vesk_demo"), [base](int n) { return QStringLiteral("%1/push/%2").arg(base).arg(n); });
    // When the distributor can't start, the pointer goes back to null; the test route checks for
    // that and still answers with a word, counting 0 devices.
    if (!m_distributor->start())
        m_distributor.reset();
}

// Defined here, where FakeDistributor is a complete type, since the header only forward-declares
// it and unique_ptr needs the full type to delete it.
DemoPush::~DemoPush() = default;

// The email is read afresh on each call, so tokens registered under one email are not found once
// the demo user's email is another.
QString DemoPush::account() const
{
    return m_demo.user().value("email").toString();
}

} // namespace vesk::test
