/*
 * Loads pictures by address, decodes them on a worker pool and keeps the results in a cache
 * limited by bytes. A request first goes through the cache, the running loads, the known failures
 * and the address rule; then the reply is watched for size, checked and handed to a worker. Every
 * load ends in one function, which updates that bookkeeping and emits the signal on this object's
 * thread, so the sets and the cache need no lock.
 */
#include "ui/RemoteImage.h"

#include "core/image/ImagePreparation.h"
#include "core/net/Url.h"
#include "core/threads/WorkerPool.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace vesk::ui {

RemoteImages::RemoteImages(QObject *parent)
    : RemoteImages(Options{}, parent)
{
}

RemoteImages::RemoteImages(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_network(new QNetworkAccessManager(this))
{
    m_cache.setMaxCost(m_options.cacheBytes);
    // No cookie is ever kept or sent: the jar stays empty for the manager's whole life.
    m_network->setCookieJar(nullptr);
    // Same origin means the same scheme, host and port; a redirect elsewhere ends the reply with
    // an error, so the load fails.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

RemoteImages::~RemoteImages() = default;

bool RemoteImages::isAllowed(const QString &address)
{
    if (address.trimmed().isEmpty())
        return false;
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && net::isLoopbackHost(url.host());
}

QImage RemoteImages::cached(const QString &address) const
{
    if (const QImage *image = m_cache.object(address))
        return *image;
    return {};
}

bool RemoteImages::request(const QString &address)
{
    // For a cached address this returns true but no signal follows, so callers look in cached()
    // first. An address still loading shares the signal of the running load.
    if (m_cache.contains(address) || m_loading.contains(address))
        return true;
    if (m_failed.contains(address) || !isAllowed(address))
        return false;
    m_loading.insert(address);
    ++m_started;
    fetch(address);
    return true;
}

void RemoteImages::clear()
{
    // Running loads stay listed in m_loading; they still finish and may fill the cache again.
    m_cache.clear();
    m_failed.clear();
}

QImage RemoteImages::decode(const QByteArray &bytes, int maxSide)
{
    image::installAllocationLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    // Large pictures are decoded straight to a smaller size where the format allows it.
    const QSize size = reader.size();
    // With a limit of 1600, a 4000 x 3000 picture is read as 1600 x 1200. A limit of 0 or less
    // turns scaling off.
    if (size.isValid() && maxSide > 0 && std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Catches pictures whose size was not known before reading.
    if (maxSide > 0 && std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void RemoteImages::fetch(QString address)
{
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(int(m_options.timeout.count()));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    const qint64 maxBytes = m_options.maxBytes;
    // Too long, by its own word or by what has arrived: given up at once.
    auto tooLong = std::make_shared<bool>(false);
    // The flag is shared by the three handlers. It is set before abort(), because abort() can run
    // the finished handler before it returns.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, tooLong] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            *tooLong = true;
            reply->abort();
        }
    });
    // Counts what really arrives, since the length header may be absent or wrong.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, tooLong](qint64 received, qint64) {
        if (received > maxBytes) {
            *tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address, tooLong] {
        reply->deleteLater();
        // Without an HTTP status this is 0, which counts as a failure.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLong || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            done(address, {});
            return;
        }
        // After redirects the address may differ from the one requested, so the rule is applied to
        // it again.
        const QUrl finalUrl = reply->url();
        if (!isAllowed(finalUrl.toString())) {
            done(address, {});
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Copied so that the worker's lambda holds plain values and never touches this object,
        // which may be gone before decoding ends.
        const int maxSide = m_options.maxSide;
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, address] {
            watcher->deleteLater();
            done(address, watcher->result());
        });
        // Set after connecting, so the finished signal cannot be missed.
        watcher->setFuture(QtConcurrent::run(&workerPool(), [bytes, maxSide] { return decode(bytes, maxSide); }));
    });
}

void RemoteImages::done(const QString &address, const QImage &image)
{
    // The lists and the cache are updated before the signal, so a slot can already read cached()
    // or call request().
    m_loading.remove(address);
    if (image.isNull()) {
        m_failed.insert(address);
        Q_EMIT finished(address, false);
        return;
    }
    // The cost is in bytes, like the cache limit: a 1600 x 1200 picture at 4 bytes a pixel costs
    // 7,680,000, so the default 96 MiB holds 13 of them.
    const qint64 cost = std::max<qint64>(1, image.sizeInBytes());
    // The cache owns the heap copy and deletes it on eviction.
    m_cache.insert(address, new QImage(image), cost);
    Q_EMIT finished(address, true);
}

} // namespace vesk::ui
