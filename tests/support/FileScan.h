#pragma once

#include <QDirIterator>
#include <QFile>
#include <QStringList>

namespace vesk::test {

// Files under `root` (hidden ones included) whose bytes contain `needle`: where a secret must
// never have been written.
inline QStringList filesContaining(const QString &root, const QByteArray &needle)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}

} // namespace vesk::test
