#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace vesk::platform {
class Notifier;
class PushChannel;
} // namespace vesk::platform

namespace vesk::push {

class PushManager;

// The quiz word of a notification payload: a top-level text "word"; else the text "word" of a
// "body" object; else the "word" of a "body" text holding a JSON object. A blank word is none.
std::optional<QString> notificationWord(const QVariantMap &payload);

// The one handler of pressed notices and incoming push messages. A message that carries a word
// is posted as a notice of its own (the notified word as its text), so a second word does not
// take the first one's place; one without a word is dropped. Pressing the update notice
// ("veskUpdate" in its payload) brings the window forward and checks for updates; pressing any
// other sets the pending quiz word (none when it has no word), and a word also brings the window
// forward so the quiz can show. Quiz notices belong to the learner's session: when it ends they
// are withdrawn, and until someone signs in again no message is posted and no press opens a quiz.
class NotificationRouter : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kUpdateKey = "veskUpdate";
    static constexpr auto kQuizIdentifier = "pushQuiz";
    // The identifier a word's quiz notice is posted under: one per word.
    static QString quizIdentifier(const QString &word);

    struct Actions
    {
        std::function<void()> showWindow;      // raises the window, or opens one
        std::function<void()> checkForUpdates; // the learner's update check
        std::function<void()> registerGlobalHotKey;
    };

    // Borrows the three; registers the global hot key once.
    NotificationRouter(platform::Notifier &notifier, platform::PushChannel &channel, PushManager &push,
                       Actions actions, QObject *parent = nullptr);

    void handleMessage(const QByteArray &message);
    void handleAction(const QString &identifier, const QString &actionKey, const QVariantMap &payload);

private:
    void withdrawQuizNotices();

    platform::Notifier &m_notifier;
    PushManager &m_push;
    Actions m_actions;
    QSet<QString> m_quizNotices; // identifiers posted in this session
};

} // namespace vesk::push
