#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The four how-to guides of the tutorials sheet, fixed in the program; their texts come from
// the interface text tables under "tutorials.<id>.<suffix>".
namespace vesk::profile {

// The address an outside AI assistant connects to.
inline const QString kMcpServerAddress = QStringLiteral("https://mcp.vesk.app/mcp");

struct Tutorial
{
    QString id;                    // the stem of its text keys
    QString icon;                  // the symbol of its list row
    int stepCount = 1;
    std::optional<QString> copyText; // offered for copying
    std::optional<QUrl> videoUrl;    // opened by the watch-video button
    std::optional<QString> demo;     // the demonstration page's name

    bool operator==(const Tutorial &) const = default;

    // "tutorials.<id>.<suffix>"
    QString key(const QString &suffix) const;
    // "tutorials.<id>.step<n>" for n = 1 … stepCount (no separator before the number).
    QStringList stepKeys() const;

    static const QList<Tutorial> &allTutorials();
};

// The demonstration page of `name` in `folder`: "<name>-mac.html" (wide, 16:9) first, else
// "<name>-iphone.html" (tall, 9:16); none when neither is there.
struct DemoPage
{
    QString fileName;
    bool wide = true;
    bool operator==(const DemoPage &) const = default;
};
std::optional<DemoPage> resolveDemoPage(const QString &name, const QString &folder);

// Where the program's demonstrations live, with the files they use.
inline const QString kDemoFolder = QStringLiteral(":/pages/tutorials");

} // namespace vesk::profile
