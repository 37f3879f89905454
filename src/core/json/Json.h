#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <atomic>
#include <concepts>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <string_view>
#include <type_traits>
#include <functional>
#include <vector>

// The one strict JSON reader of the program, and the writer helpers.
//
// Answers from the back end use snake_case keys; records declare camelCase names. A reader
// matches each declared name against the keys as sent ("word_id" is found as "wordId"), in
// the document as parsed, without copying its members. A missing required member or a member
// of the wrong kind fails the whole record with a DecodingError that says where (the path is
// put together only then); Lenient<T> members never fail. Unknown members are ignored.
//
// A record type opts in with
//     static Word fromJson(const vesk::json::Reader &r);
// and, for writing,
//     QJsonObject toJson() const;
// An enumeration opts in by specialising vesk::json::EnumCodec<E> with fromWire/toWire.
// Any other type opts in with an explicit specialisation of decodeValue<T>(const Value &).
//
// Decoding is reentrant and may run on any thread: each document has its own parse. A long
// list of records is decoded in chunks on several pool threads once parsed, with the result and
// the first error in document order exactly as one thread would give them.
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

// A decode given up because it was told to stop (see StoppableDecoding): it gives no value.
class DecodingStopped : public std::exception
{
public:
    const char *what() const noexcept override { return "decoding stopped"; }
};

// "user_id" -> "userId": an underscore followed by a letter becomes that letter in upper case.
QString snakeToCamel(const QString &key);

class Reader;
class Value;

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

// The name of a member as a record declares it (camelCase), in UTF-8. Made from a literal
// without any conversion; lives only for the call it is given to.
class Key
{
public:
    Key(const char *name) : m_view(name) {}
    Key(const QString &name) : m_utf8(name.toUtf8()), m_view(m_utf8.constData(), size_t(m_utf8.size())) {}
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    std::string_view view() const { return m_view; }
    QString toString() const { return QString::fromUtf8(m_view.data(), qsizetype(m_view.size())); }

private:
    QByteArray m_utf8;
    std::string_view m_view;
};

// Where a value sits in its document ("$.data[3].word"), as a chain of links on the stack of
// the decoding calls. Turned into text only for an error.
class Path
{
public:
    explicit Path(QStringView root) : m_root(root) {}
    Path(const Path *parent, std::string_view member) : m_parent(parent), m_member(member) {}
    Path(const Path *parent, qsizetype item) : m_parent(parent), m_item(item) {}
    QString toString() const;

private:
    const Path *m_parent = nullptr;
    QStringView m_root;
    std::string_view m_member;
    qsizetype m_item = -1;
};

// A place in a parsed document: 16 bytes the reader's implementation gives meaning to.
struct Handle
{
    const void *document = nullptr;
    size_t index = 0;
};

// One JSON value of a parsed document, with its path. Valid while its Document lives.
class Value
{
public:
    enum class Kind : quint8 { Null, Bool, Number, String, Array, Object };

    Value(Handle handle, const Path &path) : m_handle(handle), m_path(&path) {}

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isString() const { return kind() == Kind::String; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    const Path &path() const { return *m_path; }
    Handle handle() const { return m_handle; }

    // "a string", "null"…: how errors name this value's kind.
    QString kindName() const;
    // "expected <expected> at <path> but found <kind>".
    [[noreturn]] void throwTypeMismatch(const char *expected) const;

    // Each checks the kind first and fails with a type mismatch.
    QString toString() const;
    bool toBool() const;
    double toDouble() const;
    // A number that is whole and within [min, max], else a DecodingError.
    qint64 toWholeNumber(qint64 min, qint64 max) const;
    // Any value as Qt's JSON types (for the few records that keep raw JSON).
    QJsonValue toJsonValue() const;

    // Arrays and objects: their number of items or members.
    qsizetype size() const;
    // An array's items, in order.
    std::vector<Handle> itemHandles() const;
    // Calls f(Value item) for each item of an array, f(std::string_view key, Value value) for
    // each member of an object. The kind must have been checked.
    template<typename F>
    void forEachItem(F &&f) const
    {
        forEach(&f, [](void *ctx, std::string_view, const Value &v) { (*static_cast<F *>(ctx))(v); });
    }
    template<typename F>
    void forEachMember(F &&f) const
    {
        forEach(&f, [](void *ctx, std::string_view key, const Value &v) { (*static_cast<F *>(ctx))(key, v); });
    }

private:
    void forEach(void *context, void (*call)(void *, std::string_view, const Value &)) const;

    Handle m_handle;
    const Path *m_path;
};

// Bytes the parser may read past the end of its input. Input handed over whole (moved in, its
// buffer held nowhere else) whose buffer has this many bytes of room past its end is parsed
// where it lies; other input is first copied into a buffer that has.
inline constexpr qsizetype kReadPadding = 64;

// A parsed document. Malformed, empty or too deeply nested (over 1024 levels) input fails
// with a DecodingError; the top level must be an object or an array.
class Document
{
public:
    explicit Document(QByteArray bytes);
    // Qt's JSON value as a document of its own (any kind at the top).
    explicit Document(const QJsonValue &value);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    Value root(const Path &path) const;

private:
    struct Parse;
    Parse *m_parse;
    Handle m_root;
};

// Decodes one JSON value as T, failing with a DecodingError naming its path.
template<typename T>
T decodeValue(const Value &v);

namespace detail {
// Lists of records at least this long are decoded in chunks of kChunkItems on several threads.
inline constexpr qsizetype kChunkedItems = 1000;
inline constexpr qsizetype kChunkItems = 250;
// False on a thread inside a OneThreadDecoding.
bool chunkedDecoding();
// The stop the lists decoded on this thread look at (StoppableDecoding); null when none.
const std::stop_token *decodingStop();
// Throws DecodingStopped when `stop` is raised.
void throwIfStopped(const std::stop_token *stop);
// Calls work(context, c) for each c in [0, chunks) on the calling thread and on as many threads
// of the worker pool as are free (at most the ideal thread count in all); returns when every
// call has returned. `work` must not throw.
void runChunks(qsizetype chunks, void *context, void (*work)(void *, qsizetype));
template<typename Item>
QList<Item> decodeInChunks(const Value &array);
} // namespace detail

// While one lives, its thread decodes every list on its own (to compare both ways).
class OneThreadDecoding
{
public:
    OneThreadDecoding();
    ~OneThreadDecoding();
    OneThreadDecoding(const OneThreadDecoding &) = delete;
    OneThreadDecoding &operator=(const OneThreadDecoding &) = delete;

private:
    bool m_before;
};

// While one lives, the lists its thread decodes take every core rather than leaving one to the
// GUI thread: for a decode the window waits for with nothing else to do (a list to show first).
class EveryCoreDecoding
{
public:
    EveryCoreDecoding();
    ~EveryCoreDecoding();
    EveryCoreDecoding(const EveryCoreDecoding &) = delete;
    EveryCoreDecoding &operator=(const EveryCoreDecoding &) = delete;

private:
    bool m_before;
};

// While one lives, the lists of records its thread decodes look at `stop` before each record (on
// every thread a long list is decoded on) and, once it is raised, give up with DecodingStopped:
// a long decode that is no longer wanted (the program quits) ends within a record's time.
class StoppableDecoding
{
public:
    explicit StoppableDecoding(std::stop_token stop);
    ~StoppableDecoding();
    StoppableDecoding(const StoppableDecoding &) = delete;
    StoppableDecoding &operator=(const StoppableDecoding &) = delete;

private:
    std::stop_token m_stop;
    const std::stop_token *m_before;
};

// Reads the members of one JSON object by their declared camelCase names.
class Reader
{
public:
    enum class Keys { FromSnakeCase, Exact };
    // `object` must be an object.
    explicit Reader(const Value &object, Keys keys = Keys::FromSnakeCase);

    bool contains(const Key &key) const { Handle h; return find(key, h); }
    QJsonValue raw(const Key &key) const; // Undefined when absent
    QString path() const { return m_path->toString(); }

    // Present and of the right kind, or the record fails.
    template<typename T>
    T required(const Key &key) const
    {
        Handle h;
        if (!find(key, h))
            throwMissing(key);
        const Path p(m_path, key.view());
        return decodeValue<T>(Value(h, p));
    }

    // Absent or null gives none; present with the wrong kind fails the record.
    template<typename T>
    std::optional<T> optional(const Key &key) const
    {
        Handle h;
        if (!find(key, h))
            return std::nullopt;
        const Path p(m_path, key.view());
        const Value v(h, p);
        if (v.isNull())
            return std::nullopt;
        return decodeValue<T>(v);
    }

    template<typename T>
    T optional(const Key &key, T fallback) const
    {
        auto v = optional<T>(key);
        return v ? std::move(*v) : std::move(fallback);
    }

    // Absent, null, an unknown enumeration value or the wrong kind all give none.
    template<typename T>
    Lenient<T> lenient(const Key &key) const
    {
        Handle h;
        if (!find(key, h))
            return {};
        const Path p(m_path, key.view());
        const Value v(h, p);
        if (v.isNull())
            return {};
        try {
            return Lenient<T>(decodeValue<T>(v));
        } catch (const DecodingError &) {
            return {};
        }
    }

private:
    // The member's value; looks on from the member after the last one found, since records
    // mostly ask in the order the back end sends.
    bool find(const Key &key, Handle &value) const;
    [[noreturn]] void throwMissing(const Key &key) const;

    Handle m_object;
    mutable Handle m_next; // the member to look at first
    const Path *m_path;
    Keys m_keys;
};

template<typename T>
struct is_qlist : std::false_type {};
template<typename T>
struct is_qlist<QList<T>> : std::true_type {};

template<typename T>
T decodeValue(const Value &v)
{
    if constexpr (std::is_same_v<T, QString>) {
        return v.toString();
    } else if constexpr (std::is_same_v<T, bool>) {
        return v.toBool();
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) <= sizeof(qint64) && (std::is_signed_v<T> || sizeof(T) < sizeof(qint64)));
        return static_cast<T>(v.toWholeNumber(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(v.toDouble());
    } else if constexpr (std::is_same_v<T, QJsonValue>) {
        return v.toJsonValue();
    } else if constexpr (std::is_same_v<T, AnyContent>) {
        return {};
    } else if constexpr (std::is_same_v<T, QJsonObject>) {
        if (!v.isObject())
            v.throwTypeMismatch("an object");
        return v.toJsonValue().toObject();
    } else if constexpr (std::is_same_v<T, QJsonArray>) {
        if (!v.isArray())
            v.throwTypeMismatch("an array");
        return v.toJsonValue().toArray();
    } else if constexpr (is_qlist<T>::value) {
        using Item = typename T::value_type;
        if (!v.isArray())
            v.throwTypeMismatch("an array");
        if constexpr (JsonRecord<Item>) {
            if (v.size() >= detail::kChunkedItems && detail::chunkedDecoding())
                return detail::decodeInChunks<Item>(v);
        }
        T out;
        out.reserve(v.size());
        if constexpr (JsonRecord<Item>) {
            const std::stop_token *stop = detail::decodingStop();
            v.forEachItem([&](const Value &item) {
                detail::throwIfStopped(stop);
                out.push_back(decodeValue<Item>(item));
            });
        } else {
            v.forEachItem([&](const Value &item) { out.push_back(decodeValue<Item>(item)); });
        }
        return out;
    } else if constexpr (JsonEnum<T>) {
        const QString text = v.toString();
        if (auto e = EnumCodec<T>::fromWire(text))
            return *e;
        throw DecodingError(QStringLiteral("unknown value \"%1\" at %2").arg(text, v.path().toString()));
    } else if constexpr (JsonRecord<T>) {
        if (!v.isObject())
            v.throwTypeMismatch("an object");
        // A record that declares `static constexpr bool exactKeys = true` reads its keys as sent.
        constexpr bool exact = requires { requires T::exactKeys; };
        return T::fromJson(Reader(v, exact ? Reader::Keys::Exact : Reader::Keys::FromSnakeCase));
    } else {
        static_assert(sizeof(T) == 0, "no JSON decoding for this type");
    }
}

namespace detail {

template<typename Item>
QList<Item> decodeInChunks(const Value &array)
{
    const std::vector<Handle> items = array.itemHandles();
    const qsizetype count = qsizetype(items.size());
    const qsizetype chunks = (count + kChunkItems - 1) / kChunkItems;
    // Each chunk decodes its items straight into their places in the finished list's storage,
    // so a big list is neither gathered from per-chunk lists afterwards nor held twice.
    QArrayDataPointer<Item> storage(QTypedArrayData<Item>::allocate(count));
    Item *const places = storage.data();
    struct Chunk
    {
        qsizetype made = 0; // items constructed from the chunk's first place on
        std::exception_ptr error;
    };
    std::vector<Chunk> results(static_cast<size_t>(chunks));
    // The lowest chunk that failed so far: the chunks after it need not run.
    std::atomic<qsizetype> firstFailed{chunks};
    // The caller's stop, looked at on every thread the chunks run on (the caller waits for them).
    const std::stop_token *stop = decodingStop();
    auto work = [&](qsizetype c) {
        if (c > firstFailed.load(std::memory_order_relaxed))
            return;
        Chunk &chunk = results[size_t(c)];
        const qsizetype begin = c * kChunkItems;
        const qsizetype end = std::min(count, begin + kChunkItems);
        try {
            for (qsizetype i = begin; i < end; ++i) {
                throwIfStopped(stop);
                const Path p(&array.path(), i);
                new (places + i) Item(decodeValue<Item>(Value(items[size_t(i)], p)));
                ++chunk.made;
            }
        } catch (...) {
            chunk.error = std::current_exception();
            qsizetype seen = firstFailed.load();
            while (c < seen && !firstFailed.compare_exchange_weak(seen, c)) {
            }
        }
    };
    runChunks(chunks, &work, [](void *context, qsizetype c) { (*static_cast<decltype(work) *>(context))(c); });

    // Every chunk before the first that failed has run in full, so its error is the first in
    // document order.
    for (const Chunk &chunk : results) {
        if (chunk.error) {
            for (qsizetype c = 0; c < chunks; ++c) {
                Item *first = places + c * kChunkItems;
                std::destroy(first, first + results[size_t(c)].made);
            }
            std::rethrow_exception(chunk.error);
        }
    }
    storage.size = count;
    return QList<Item>(std::move(storage));
}

} // namespace detail

// Decodes a value held in Qt's JSON types (tests, fixtures), naming it `path` in errors.
template<typename T>
T decodeValue(const QJsonValue &value, const QString &path)
{
    const Document document(value);
    const Path root(path);
    return decodeValue<T>(document.root(root));
}

// Parses a whole document and decodes it as T. Malformed JSON fails with a DecodingError too.
template<typename T>
T decode(QByteArray bytes)
{
    const Document document(std::move(bytes));
    const Path root(u"$");
    return decodeValue<T>(document.root(root));
}

// Parses a whole document into Qt's JSON types, with the same checks as decode().
QJsonValue parseDocument(const QByteArray &bytes);

// Wraps a JSON answer as {"data": ...}; other members are ignored.
template<typename T>
struct Envelope
{
    T data;
    static Envelope fromJson(const Reader &r) { return {r.required<T>("data")}; }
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
