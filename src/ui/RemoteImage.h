#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

// Pictures from addresses outside the program's control (book covers, page photos), loaded for
// display only. They come through a network manager of their own that never carries the back
// end's token or any cookie, only from https (or http on a loopback host), never across a
// redirect to another host or scheme, at most `maxBytes` long, and are decoded off the GUI thread
// under the program's allocation limit. Decoded pictures are kept in memory; an address that
// failed is not asked again until the cache is cleared.
namespace vesk::ui {

class RemoteImages : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        qint64 maxBytes = 10 * 1024 * 1024;
        std::chrono::milliseconds timeout{20000};
        int maxSide = 1600;            // larger pictures are scaled down once decoded
        qint64 cacheBytes = 96 << 20; // decoded pixels kept in memory
    };

    explicit RemoteImages(QObject *parent = nullptr);
    RemoteImages(Options options, QObject *parent = nullptr);
    ~RemoteImages() override;

    // Whether a text names an address pictures may be loaded from.
    static bool isAllowed(const QString &address);

    // The decoded picture of an address, or a null image.
    QImage cached(const QString &address) const;
    bool hasFailed(const QString &address) const { return m_failed.contains(address); }
    // Starts loading unless the address is cached, loading, failed before or not allowed.
    // False when nothing will arrive for it. `finished` follows once the load ends.
    bool request(const QString &address);
    // How many loads were started (tests).
    int requestsStarted() const { return m_started; }
    void clear();

    // Decodes picture bytes as a load does (off the GUI thread in a load; safe on any thread).
    static QImage decode(const QByteArray &bytes, int maxSide);

Q_SIGNALS:
    // A load of `address` ended: with a picture now in cached(), or failed.
    void finished(const QString &address, bool ok);

private:
    void fetch(QString address);
    void done(const QString &address, const QImage &image);

    Options m_options;
    QNetworkAccessManager *m_network;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
    int m_started = 0;
};

} // namespace vesk::ui
