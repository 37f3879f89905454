/*
 * Decides which demonstration URL maps to which file, and builds such URLs. fileFor() narrows step
 * by step: the URL's origin, its extra parts, the shape of its path, then the file on disk; the
 * first check that fails gives an empty string. None of the methods keeps state between calls.
 */
#include "profile/DemoFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vesk::profile {

QString DemoFiles::fileFor(const QUrl &url, const QString &folder)
{
    if (url.scheme() != QLatin1String(kDemoScheme) || url.host() != QLatin1String(kDemoHost))
        return {};
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1)
        return {};
    // "/a%2Fb" shows why both forms are compared: decoded it reads "/a/b", which differs from the
    // encoded form and is refused.
    const QString encoded = url.path(QUrl::FullyEncoded);
    const QString path = url.path(QUrl::FullyDecoded);
    static const QRegularExpression plainName(QStringLiteral("^/[A-Za-z0-9][A-Za-z0-9._-]*$"));
    // One plain name below the folder, written the same encoded or not ("%2F" is no way out).
    if (encoded != path || !plainName.match(path).hasMatch() || path.contains(QStringLiteral("..")))
        return {};
    const QString file = QDir(folder).filePath(path.mid(1));
    const QFileInfo info(file);
    // isFile() follows links, so a link to a regular file passes it and has to be refused
    // separately.
    if (!info.isFile() || info.isSymLink())
        return {};
    return file;
}

QByteArray DemoFiles::mimeTypeFor(const QString &fileName)
{
    // suffix() is the part after the last dot: "app.min.JS" gives "js".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("html"))
        return "text/html";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("js"))
        return "text/javascript";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    return "application/octet-stream";
}

QUrl DemoFiles::pageUrl(const QString &fileName)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(kDemoScheme));
    url.setHost(QString::fromLatin1(kDemoHost));
    url.setPath(QLatin1Char('/') + fileName);
    return url;
}

} // namespace vesk::profile
