#include "core/settings/Defaults.h"
#include "core/Shared.h"

#include "core/text/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStandardPaths>

namespace vesk {

namespace {
Q_LOGGING_CATEGORY(lcDefaults, "vesk.defaults")
} // namespace

Defaults::Defaults(QString filePath)
    : m_filePath(std::move(filePath))
{
    removeStaleTemporaryFiles(m_filePath);
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadedCleanly = false;
        qCWarning(lcDefaults) << "cannot read the settings file; starting with defaults";
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_loadedCleanly = false;
        qCWarning(lcDefaults) << "the settings file is damaged; starting with defaults";
        return;
    }
    m_values = doc.object();
}

int Defaults::removeStaleTemporaryFiles(const QString &filePath, std::chrono::seconds minAge)
{
    const QFileInfo target(filePath);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return 0;
    // Exactly the temporary names a save makes: the file's own name and six letters or digits.
    const QRegularExpression own = text::regex(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                     .arg(QRegularExpression::escape(target.fileName())));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAge.count());
    int removed = 0;
    const QFileInfoList entries = folder.entryInfoList({target.fileName() + QStringLiteral(".??????")},
                                                       QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!own.match(entry.fileName()).hasMatch() || entry.lastModified().toUTC() >= before)
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    if (removed > 0)
        qCInfo(lcDefaults) << "removed" << removed << "temporary file(s) left by an interrupted save";
    return removed;
}

QString Defaults::sharedFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/app.vesk.Vesk/defaults.json");
}

Defaults &Defaults::shared()
{
    return SharedSlot<Defaults>::get("Defaults");
}

void Defaults::setShared(Defaults *defaults)
{
    SharedSlot<Defaults>::install(defaults);
}

QJsonValue Defaults::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    return it == m_values.constEnd() ? QJsonValue(QJsonValue::Undefined) : *it;
}

std::optional<QString> Defaults::string(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<bool> Defaults::boolean(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<double> Defaults::number(const QString &key) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

bool Defaults::set(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        return remove(key);
    m_values.insert(key, value);
    return save();
}

bool Defaults::remove(const QString &key)
{
    m_values.remove(key);
    return save();
}

bool Defaults::save() const
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcDefaults) << "cannot create the settings folder";
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDefaults) << "cannot write the settings file";
        return false;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcDefaults) << "cannot save the settings file";
        return false;
    }
    return true;
}

} // namespace vesk
