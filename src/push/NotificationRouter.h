#pragma once

#include <QObject>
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
// is posted as a notice (the notified word as its text); one without is dropped. Pressing the
// update notice ("veskUpdate" in its payload) brings the window forward and checks for updates;
// pressing any other sets the pending quiz word (none when it has no word), and a word also
// brings the window forward so the quiz can show.
class NotificationRouter : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kUpdateKey = "veskUpdate";
    static constexpr auto kQuizIdentifier = "pushQuiz";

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
    platform::Notifier &m_notifier;
    PushManager &m_push;
    Actions m_actions;
};

} // namespace vesk::push
