#include "core/net/Replies.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace vesk::net {

namespace {
constexpr const char *kEndedByOwner = "veskEndedByOwner";
}

bool endReplies(QNetworkAccessManager &network)
{
    // Guarded: a coroutine that resumes may let a reply go at once.
    QList<QPointer<QNetworkReply>> replies;
    for (QNetworkReply *reply : network.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        replies.append(reply);
    bool aborted = false;
    for (const QPointer<QNetworkReply> &reply : std::as_const(replies)) {
        if (reply && reply->isRunning()) {
            reply->setProperty(kEndedByOwner, true);
            reply->abort();
            aborted = true;
        }
        // Waiters resume through calls queued on the reply; no later turn of the event loop
        // would deliver them once the reply is gone.
        if (reply)
            QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
    return aborted;
}

bool endedByOwner(const QNetworkReply *reply)
{
    return reply && reply->property(kEndedByOwner).toBool();
}

} // namespace vesk::net
