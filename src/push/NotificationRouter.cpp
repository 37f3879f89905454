/*
 * Turns push messages into quiz notices, and presses on notices into actions in the window. The
 * constructor wires three signals: an incoming message is read by notificationWord() and posted
 * under an identifier made from its word, a press reads the same payload again and hands the word
 * to PushManager, and the end of a session withdraws what was posted. The set of posted
 * identifiers links posting to withdrawal, and PushManager::takesQuizzes() gates both posting and
 * opening a quiz.
 */
#include "push/NotificationRouter.h"

#include "core/i18n/Localization.h"
#include "core/text/Text.h"
#include "platform/Notifier.h"
#include "platform/PushChannel.h"
#include "push/PushManager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace vesk::push {

namespace {

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

std::optional<QString> nonBlank(const QString &word)
{
    if (text::isBlank(word))
        return std::nullopt;
    return word;
}

} // namespace

std::optional<QString> notificationWord(const QVariantMap &payload)
{
    const QVariant word = payload.value(QStringLiteral("word"));
    // A top-level text ends the search even when it is blank: a word of " " beside a body holding
    // "cat" gives no word.
    if (isText(word))
        return nonBlank(word.toString());
    const QVariant body = payload.value(QStringLiteral("body"));
    if (body.typeId() == QMetaType::QVariantMap) {
        const QVariant inner = body.toMap().value(QStringLiteral("word"));
        return isText(inner) ? nonBlank(inner.toString()) : std::nullopt;
    }
    if (isText(body)) {
        const QJsonDocument doc = QJsonDocument::fromJson(body.toString().toUtf8());
        // Text that is not valid JSON parses to a null document, which is no object either.
        if (!doc.isObject())
            return std::nullopt;
        const QJsonValue inner = doc.object().value(QStringLiteral("word"));
        return inner.isString() ? nonBlank(inner.toString()) : std::nullopt;
    }
    return std::nullopt;
}

NotificationRouter::NotificationRouter(platform::Notifier &notifier, platform::PushChannel &channel,
                                       PushManager &push, Actions actions, QObject *parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_push(push)
    , m_actions(std::move(actions))
{
    connect(&notifier, &platform::Notifier::actionInvoked, this, &NotificationRouter::handleAction);
    connect(&channel, &platform::PushChannel::messageReceived, this, &NotificationRouter::handleMessage);
    connect(&push, &PushManager::sessionEnded, this, &NotificationRouter::withdrawQuizNotices);
    if (m_actions.registerGlobalHotKey)
        m_actions.registerGlobalHotKey();
}

QString NotificationRouter::quizIdentifier(const QString &word)
{
    return QString::fromLatin1(kQuizIdentifier) + QLatin1Char(':') + word;
}

void NotificationRouter::withdrawQuizNotices()
{
    // The set is emptied before the first removal, so identifiers inserted from here on belong to
    // the next session.
    const QSet<QString> shown = std::exchange(m_quizNotices, {});
    for (const QString &identifier : shown)
        m_notifier.remove(identifier);
}

void NotificationRouter::handleMessage(const QByteArray &message)
{
    // Malformed JSON becomes an empty map here, which holds no word and is dropped below.
    const QVariantMap payload = QJsonDocument::fromJson(message).object().toVariantMap();
    const std::optional<QString> word = notificationWord(payload);
    // A message that comes after a sign-out was meant for the learner who left.
    if (!word || !m_push.takesQuizzes())
        return;
    platform::Notification notice;
    notice.identifier = quizIdentifier(*word);
    m_quizNotices.insert(notice.identifier);
    notice.title = localized(QStringLiteral("pushQuiz.title"));
    notice.body = *word;
    // The whole payload travels with the notice, since handleAction() reads the word from it
    // again.
    notice.userInfo = payload;
    notice.actions = {{QStringLiteral("default"), localized(QStringLiteral("push.open"))}};
    notice.sound = true;
    m_notifier.post(notice);
}

void NotificationRouter::handleAction(const QString &, const QString &, const QVariantMap &payload)
{
    // Tested before the session, so the update notice works with nobody signed in.
    if (payload.contains(QString::fromLatin1(kUpdateKey))) {
        if (m_actions.showWindow)
            m_actions.showWindow();
        if (m_actions.checkForUpdates)
            m_actions.checkForUpdates();
        return;
    }
    // A notice still on screen after a sign-out opens nothing, in no one's session.
    if (!m_push.takesQuizzes())
        return;
    const std::optional<QString> word = notificationWord(payload);
    // Set before the window is shown, so the word is already waiting for it; a notice without a
    // word clears an earlier one.
    m_push.setPendingWord(word);
    if (word && m_actions.showWindow)
        m_actions.showWindow();
}

} // namespace vesk::push
