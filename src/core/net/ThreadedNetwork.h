#pragma once

#include <QThread>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vesk::net {

// A network manager on a thread of its own: what its replies receive is handled there, however
// busy the GUI thread is. The manager and its replies live on that thread; the calls below are
// made from the thread that made this one.
class ThreadedNetwork
{
public:
    ThreadedNetwork();
    // Ends the thread; call endReplies() first, so that no call waits for good.
    ~ThreadedNetwork();
    ThreadedNetwork(const ThreadedNetwork &) = delete;
    ThreadedNetwork &operator=(const ThreadedNetwork &) = delete;

    // On the thread, and waiting for it: `send` makes the reply with the manager it is given,
    // then `watch` connects to it, before the reply can report anything.
    QNetworkReply *start(const std::function<QNetworkReply *(QNetworkAccessManager &)> &send,
                         const std::function<void(QNetworkReply *)> &watch);
    // net::endReplies(), on the thread: true when a reply was still running.
    bool endReplies();

private:
    QThread m_thread;
    QObject *m_context = nullptr;               // lives on m_thread
    QNetworkAccessManager *m_network = nullptr; // made there, at the first start()
};

} // namespace vesk::net
