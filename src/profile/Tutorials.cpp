/*
 * Supplies the fixed tutorial list, the text keys each entry's strings are looked up by, and the
 * lookup of a demonstration page on disk or in the resources. The demo name of an entry is meant
 * for resolveDemoPage, which turns it into a file name.
 */
#include "profile/Tutorials.h"

#include <QDir>
#include <QFileInfo>

namespace vesk::profile {

QString Tutorial::key(const QString &suffix) const
{
    return QStringLiteral("tutorials.") + id + QLatin1Char('.') + suffix;
}

QStringList Tutorial::stepKeys() const
{
    QStringList keys;
    for (int n = 1; n <= stepCount; ++n)
        keys << key(QStringLiteral("step") + QString::number(n));
    return keys;
}

const QList<Tutorial> &Tutorial::allTutorials()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<Tutorial> list{
        {QStringLiteral("phrase"), QStringLiteral("hand.tap"), 5, std::nullopt, std::nullopt, QStringLiteral("pick-a-phrase")},
        {QStringLiteral("connector"), QStringLiteral("link"), 5, kMcpServerAddress, std::nullopt, std::nullopt},
        {QStringLiteral("hotkey"), QStringLiteral("command"), 5, std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("share"), QStringLiteral("square.and.arrow.up"), 5, std::nullopt, std::nullopt, std::nullopt},
    };
    return list;
}

std::optional<DemoPage> resolveDemoPage(const QString &name, const QString &folder)
{
    const QDir dir(folder);
    // Order decides: with both files present the wide one wins.
    for (const auto &[suffix, wide] : {std::pair{QStringLiteral("-mac.html"), true}, std::pair{QStringLiteral("-iphone.html"), false}}) {
        const QString file = name + suffix;
        if (QFileInfo(dir.filePath(file)).isFile())
            return DemoPage{file, wide};
    }
    return std::nullopt;
}

} // namespace vesk::profile
