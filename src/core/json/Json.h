#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>

// The one strict JSON reader of the program, and the writer helpers.
//
// Answers from the back end use snake_case keys; records declare camelCase names. A reader
// converts the keys of each object once ("word_id" -> "wordId") and then looks members up by
// the declared name. A missing required member or a member of the wrong kind fails the whole
// record with a DecodingError that says where; Lenient<T> members never fail.
//
// A record type opts in with
//     static Word fromJson(const vesk::json::Reader &r);
// and, for writing,
//     QJsonObject toJson() const;
// An enumeration opts in by specialising vesk::json::EnumCodec<E> with fromWire/toWire.
namespace vesk::json {

class DecodingError : public std::exception
{
public:
    explicit DecodingError(QString description);
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// "user_id" -> "userId": an underscore followed by a letter becomes that letter in upper case.
QString snakeToCamel(const QString &key);

class Reader;

// An answer whose content is not needed: accepts any JSON value.
struct AnyContent
{
    bool operator==(const AnyContent &) const = default;
};

template<typename E>
struct EnumCodec; // static std::optional<E> fromWire(const QString &); static QString toWire(E);

template<typename T>
concept JsonRecord = requires(const Reader &r) {
    { T::fromJson(r) } -> std::same_as<T>;
};

template<typename E>
concept JsonEnum = std::is_enum_v<E> && requires(const QString &s, E e) {
    { EnumCodec<E>::fromWire(s) } -> std::same_as<std::optional<E>>;
    { EnumCodec<E>::toWire(e) } -> std::same_as<QString>;
};

template<typename T>
struct Lenient
{
    std::optional<T> value;

    Lenient() = default;
    Lenient(std::optional<T> v) : value(std::move(v)) {}
    Lenient(T v) : value(std::move(v)) {}

    bool has_value() const { return value.has_value(); }
    explicit operator bool() const { return value.has_value(); }
    const T &operator*() const { return *value; }
    const T *operator->() const { return &*value; }
    bool operator==(const Lenient &) const = default;
};

template<typename T>
size_t qHash(const Lenient<T> &l, size_t seed = 0)
{
    return l.value ? ::qHash(*l.value, seed) : ::qHash(0, seed ^ 0x9e3779b9u);
}

// Decodes one JSON value as T, failing with a DecodingError naming `path`.
template<typename T>
T decodeValue(const QJsonValue &v, const QString &path);

// Reads the members of one JSON object, keys already converted to camelCase.
class Reader
{
public:
    enum class Keys { FromSnakeCase, Exact };
    explicit Reader(const QJsonObject &object, QString path = QStringLiteral("$"), Keys keys = Keys::FromSnakeCase);

    bool contains(const QString &key) const;
    QJsonValue raw(const QString &key) const; // Undefined when absent
    const QString &path() const { return m_path; }

    // Present and of the right kind, or the record fails.
    template<typename T>
    T required(const QString &key) const
    {
        const auto it = m_members.constFind(key);
        if (it == m_members.cend())
            throw DecodingError(QStringLiteral("missing key \"%1\" at %2").arg(key, m_path));
        return decodeValue<T>(*it, memberPath(key));
    }

    // Absent or null gives none; present with the wrong kind fails the record.
    template<typename T>
    std::optional<T> optional(const QString &key) const
    {
        const auto it = m_members.constFind(key);
        if (it == m_members.cend() || it->isNull() || it->isUndefined())
            return std::nullopt;
        return decodeValue<T>(*it, memberPath(key));
    }

    template<typename T>
    T optional(const QString &key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Absent, null, an unknown enumeration value or the wrong kind all give none.
    template<typename T>
    Lenient<T> lenient(const QString &key) const
    {
        const auto it = m_members.constFind(key);
        if (it == m_members.cend() || it->isNull() || it->isUndefined())
            return {};
        try {
            return Lenient<T>(decodeValue<T>(*it, memberPath(key)));
        } catch (const DecodingError &) {
            return {};
        }
    }

private:
    QString memberPath(const QString &key) const { return m_path + QLatin1Char('.') + key; }

    QHash<QString, QJsonValue> m_members;
    QString m_path;
};

QString kindName(const QJsonValue &v);
[[noreturn]] void throwTypeMismatch(const QString &expected, const QJsonValue &v, const QString &path);

template<typename T>
struct is_qlist : std::false_type {};
template<typename T>
struct is_qlist<QList<T>> : std::true_type {};

template<typename T>
T decodeValue(const QJsonValue &v, const QString &path)
{
    if constexpr (std::is_same_v<T, QString>) {
        if (!v.isString())
            throwTypeMismatch(QStringLiteral("a string"), v, path);
        return v.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.isBool())
            throwTypeMismatch(QStringLiteral("a Boolean"), v, path);
        return v.toBool();
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.isDouble())
            throwTypeMismatch(QStringLiteral("a number"), v, path);
        const double d = v.toDouble();
        if (d != static_cast<double>(static_cast<qint64>(d)) || d < double(std::numeric_limits<T>::min())
            || d > double(std::numeric_limits<T>::max()))
            throw DecodingError(QStringLiteral("%1 at %2 is not a whole number that fits").arg(d).arg(path));
        return static_cast<T>(d);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.isDouble())
            throwTypeMismatch(QStringLiteral("a number"), v, path);
        return static_cast<T>(v.toDouble());
    } else if constexpr (std::is_same_v<T, QJsonValue>) {
        return v;
    } else if constexpr (std::is_same_v<T, AnyContent>) {
        return {};
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        if (!v.isObject())
            throwTypeMismatch(QStringLiteral("an object"), v, path);
        return v.toObject();
    } else if constexpr (std::is_same_v<T, QJsonArray>) {
        if (!v.isArray())
            throwTypeMismatch(QStringLiteral("an array"), v, path);
        return v.toArray();
    } else if constexpr (is_qlist<T>::value) {
        using Item = typename T::value_type;
        if (!v.isArray())
            throwTypeMismatch(QStringLiteral("an array"), v, path);
        const QJsonArray array = v.toArray();
        T out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            out.push_back(decodeValue<Item>(array.at(i), path + QLatin1Char('[') + QString::number(i) + QLatin1Char(']')));
        return out;
    } else if constexpr (JsonEnum<T>) {
        if (!v.isString())
            throwTypeMismatch(QStringLiteral("a string"), v, path);
        if (auto e = EnumCodec<T>::fromWire(v.toString()))
            return *e;
        throw DecodingError(QStringLiteral("unknown value \"%1\" at %2").arg(v.toString(), path));
    } else if constexpr (JsonRecord<T>) {
        if (!v.isObject())
            throwTypeMismatch(QStringLiteral("an object"), v, path);
        // A record that declares `static constexpr bool exactKeys = true` reads its keys as sent.
        constexpr bool exact = requires { requires T::exactKeys; };
        return T::fromJson(Reader(v.toObject(), path, exact ? Reader::Keys::Exact : Reader::Keys::FromSnakeCase));
    } else {
        static_assert(sizeof(T) == 0, "no JSON decoding for this type");
    }
}

// Parses a whole document and decodes it as T. Malformed JSON fails with a DecodingError too.
QJsonValue parseDocument(const QByteArray &bytes);

template<typename T>
T decode(const QByteArray &bytes)
{
    return decodeValue<T>(parseDocument(bytes), QStringLiteral("$"));
}

// Wraps a JSON answer as {"data": ...}; other members are ignored.
template<typename T>
struct Envelope
{
    T data;
    static Envelope fromJson(const Reader &r) { return {r.required<T>(QStringLiteral("data"))}; }
};

// ---- writing ----

template<typename T>
QJsonValue toJsonValue(const T &v)
{
    if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, QJsonValue>
                  || std::is_same_v<T, QJsonObject> || std::is_same_v<T, QJsonArray>) {
        return QJsonValue(v);
    } else if constexpr (std::is_integral_v<T>) {
        return QJsonValue(static_cast<qint64>(v));
    } else if constexpr (std::is_floating_point_v<T>) {
        return QJsonValue(static_cast<double>(v));
    } else if constexpr (is_qlist<T>::value) {
        QJsonArray a;
        for (const auto &item : v)
            a.append(toJsonValue(item));
        return a;
    } else if constexpr (JsonEnum<T>) {
        return EnumCodec<T>::toWire(v);
    } else if constexpr (requires { v.toJson(); }) {
        return v.toJson();
    } else {
        static_assert(sizeof(T) == 0, "no JSON encoding for this type");
    }
}

// Builds an object with exactly the keys put into it: optional values without a value are
// left out, never written as null.
class Writer
{
public:
    template<typename T>
    Writer &put(const QString &key, const T &value)
    {
        m_object.insert(key, toJsonValue(value));
        return *this;
    }
    template<typename T>
    Writer &put(const QString &key, const std::optional<T> &value)
    {
        if (value)
            m_object.insert(key, toJsonValue(*value));
        return *this;
    }
    template<typename T>
    Writer &put(const QString &key, const Lenient<T> &value)
    {
        return put(key, value.value);
    }
    Writer &put(const QString &key, const char *value) { return put(key, QString::fromUtf8(value)); }

    QJsonObject object() const { return m_object; }
    QByteArray bytes() const { return QJsonDocument(m_object).toJson(QJsonDocument::Compact); }

private:
    QJsonObject m_object;
};

// A Lenient value on its own: the plain value, or null.
template<typename T>
QJsonValue toJsonValue(const Lenient<T> &v)
{
    return v.value ? toJsonValue(*v.value) : QJsonValue(QJsonValue::Null);
}

// ISO-8601 date and time with a time zone, fractional seconds first, then without.
// A bare date, or a time without a zone, is not a date.
std::optional<QDateTime> parseIsoDate(const QString &text);
QString formatIsoDate(const QDateTime &date); // UTC, milliseconds, "Z"
// What an unreadable or missing date sorts as.
QDateTime distantPast();

} // namespace vesk::json
