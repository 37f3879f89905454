#include "core/json/Json.h"

#include "core/text/Text.h"

#include <QJsonParseError>
#include <QTimeZone>

namespace vesk::json {

DecodingError::DecodingError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

QString snakeToCamel(const QString &key)
{
    if (!key.contains(QLatin1Char('_')))
        return key;
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == QLatin1Char('_') && i > 0 && i + 1 < key.size() && key.at(i + 1).isLetter()
            && out.size() > 0 && out.back() != QLatin1Char('_')) {
            out += key.at(i + 1).toUpper();
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

Reader::Reader(const QJsonObject &object, QString path, Keys keys)
    : m_path(std::move(path))
{
    m_members.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        m_members.insert(keys == Keys::Exact ? it.key() : snakeToCamel(it.key()), it.value());
}

bool Reader::contains(const QString &key) const
{
    return m_members.contains(key);
}

QJsonValue Reader::raw(const QString &key) const
{
    return m_members.value(key, QJsonValue(QJsonValue::Undefined));
}

QString kindName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

void throwTypeMismatch(const QString &expected, const QJsonValue &v, const QString &path)
{
    throw DecodingError(QStringLiteral("expected %1 at %2 but found %3").arg(expected, path, kindName(v)));
}

QJsonValue parseDocument(const QByteArray &bytes)
{
    if (text::isBlank(QString::fromUtf8(bytes.left(64))) && text::isBlank(QString::fromUtf8(bytes)))
        throw DecodingError(QStringLiteral("the answer is empty"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw DecodingError(QStringLiteral("the answer is not valid JSON (%1 at offset %2)")
                                .arg(error.errorString())
                                .arg(error.offset));
    }
    if (doc.isObject())
        return doc.object();
    return doc.array();
}

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    static const QRegularExpression re = vesk::text::regex(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:?\d{2})$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7)) {
        const QString frac = QString(m.captured(7) + QStringLiteral("00")).left(3);
        ms = frac.toInt();
    }
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    QDateTime dt(date, time, QTimeZone(offsetSeconds));
    if (!dt.isValid())
        return std::nullopt;
    return dt.toUTC();
}

QString formatIsoDate(const QDateTime &date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace vesk::json
