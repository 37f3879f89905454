#include "core/net/ThreadedNetwork.h"

#include "core/net/Replies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace vesk::net {

ThreadedNetwork::ThreadedNetwork()
    : m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("answers"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

ThreadedNetwork::~ThreadedNetwork()
{
    // The manager and its replies go on their own thread (their timers and connections are
    // that thread's), then the thread ends.
    QMetaObject::invokeMethod(m_context, [this] {
        delete m_network;
        m_network = nullptr;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

QNetworkReply *ThreadedNetwork::start(const std::function<QNetworkReply *(QNetworkAccessManager &)> &send,
                                      const std::function<void(QNetworkReply *)> &watch)
{
    QNetworkReply *reply = nullptr;
    QMetaObject::invokeMethod(m_context, [&] {
        if (!m_network) {
            m_network = new QNetworkAccessManager;
            // A redirect may never carry the bearer token to another host.
            m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        }
        reply = send(*m_network);
        watch(reply);
    }, Qt::BlockingQueuedConnection);
    return reply;
}

bool ThreadedNetwork::endReplies()
{
    bool running = false;
    QMetaObject::invokeMethod(m_context, [&] { running = m_network && net::endReplies(*m_network); },
                              Qt::BlockingQueuedConnection);
    return running;
}

} // namespace vesk::net
