#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace vesk::auth {
// The interface text of a key in the current language.
QString text(const QString &key, const QHash<QString, QVariant> &args = {});
} // namespace vesk::auth
