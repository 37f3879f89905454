#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// The tutorials' web demonstrations are local pages served from one resource folder under a
// scheme of our own ("vesk-demo://demo/<file>"). What may be served, decided without the web
// engine (the web view module serves through these rules too).
namespace vesk::profile {

inline constexpr char kDemoScheme[] = "vesk-demo";
inline constexpr char kDemoHost[] = "demo";

struct DemoFiles
{
    // The path of the file `url` names inside `folder`; empty for anything else (another
    // scheme or host, a path with more than one segment, a hidden file, a file not there).
    static QString fileFor(const QUrl &url, const QString &folder);
    static QByteArray mimeTypeFor(const QString &fileName);
    // "vesk-demo://demo/<fileName>".
    static QUrl pageUrl(const QString &fileName);
};

} // namespace vesk::profile
