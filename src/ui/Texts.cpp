/*
 * Looks up interface texts in an English table built once, on the first call. An unknown key is
 * returned as its own text, so a missing entry shows up as the key.
 */
#include "ui/Texts.h"

#include <QHash>

namespace vesk::ui {

QString uiText(const char *key)
{
    static const QHash<QString, QString> english = {
        {QStringLiteral("common.close"), QStringLiteral("Close")},
        {QStringLiteral("common.back"), QStringLiteral("Back")},
        {QStringLiteral("books.copy"), QStringLiteral("Copy")},
        {QStringLiteral("books.copied"), QStringLiteral("Copied")},
        {QStringLiteral("common.refresh"), QStringLiteral("Refresh")},
    };
    const QString k = QString::fromLatin1(key);
    return english.value(k, k);
}

} // namespace vesk::ui
