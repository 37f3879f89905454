#include "core/json/Json.h"

#include "core/text/Text.h"
#include "core/threads/FreedMemory.h"
#include "core/threads/WorkerPool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>
#include <QVarLengthArray>

#include <simdjson.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>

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

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using MemberIterator = simdjson::dom::object::iterator;

// The reader's handles are simdjson's own element and iterator: a document and a tape index.
static_assert(sizeof(element) == sizeof(Handle) && std::is_trivially_copyable_v<element>);
static_assert(sizeof(MemberIterator) == sizeof(Handle) && std::is_trivially_copyable_v<MemberIterator>);
static_assert(sizeof(simdjson::dom::object) == sizeof(Handle) && std::is_trivially_copyable_v<simdjson::dom::object>);
static_assert(sizeof(simdjson::dom::array) == sizeof(Handle) && std::is_trivially_copyable_v<simdjson::dom::array>);

template<typename T>
T from(Handle h)
{
    return std::bit_cast<T>(h);
}

template<typename T>
Handle handleOf(const T &t)
{
    return std::bit_cast<Handle>(t);
}

// The element as a T, whose kind the caller has checked.
template<typename T>
T as(element e)
{
    T out{};
    [[maybe_unused]] const auto error = e.get(out);
    return out;
}

QString utf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool isAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether snakeToCamel(sent) == declared, without building the converted key.
bool keyMatches(std::string_view sent, std::string_view declared, Reader::Keys keys)
{
    // Converting never changes the first character and only ever shortens a key.
    if (sent.empty() || declared.empty() || sent.front() != declared.front())
        return sent.empty() && declared.empty();
    if (keys == Reader::Keys::Exact || sent.size() <= declared.size())
        return sent == declared;
    size_t j = 0;
    char last = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        char c = sent[i];
        if (c == '_' && i > 0 && i + 1 < sent.size() && last != '_') {
            const auto next = static_cast<unsigned char>(sent[i + 1]);
            if (next >= 0x80) // a letter outside ASCII may follow: convert the long way
                return snakeToCamel(utf8(sent)).toUtf8() == QByteArrayView(declared.data(), qsizetype(declared.size()));
            if (isAsciiLetter(next)) {
                c = char(next >= 'a' ? next - 'a' + 'A' : next);
                ++i;
            }
        }
        if (j >= declared.size() || declared[j] != c)
            return false;
        ++j;
        last = c;
    }
    return j == declared.size();
}

QJsonValue toQt(element e)
{
    switch (e.type()) {
    case element_type::ARRAY: {
        QJsonArray out;
        for (element item : as<simdjson::dom::array>(e))
            out.append(toQt(item));
        return out;
    }
    case element_type::OBJECT: {
        QJsonObject out;
        for (auto member : as<simdjson::dom::object>(e))
            out.insert(utf8(member.key), toQt(member.value));
        return out;
    }
    case element_type::INT64: return QJsonValue(qint64(as<int64_t>(e)));
    case element_type::UINT64: return QJsonValue(double(as<uint64_t>(e)));
    case element_type::DOUBLE: return QJsonValue(as<double>(e));
    case element_type::STRING: return QJsonValue(utf8(as<std::string_view>(e)));
    case element_type::BOOL: return QJsonValue(as<bool>(e));
    case element_type::NULL_VALUE: break;
    }
    return QJsonValue(QJsonValue::Null);
}

static_assert(kReadPadding == simdjson::SIMDJSON_PADDING);

thread_local bool t_everyCore = false;

// The threads a big list decodes on, the calling one included. One core is left to the GUI
// thread (a list decoded while a screen is built must not slow the screen down), unless the
// window waits for this list (EveryCoreDecoding).
int decodingThreads()
{
    const int cores = QThread::idealThreadCount() - (t_everyCore ? 0 : 1);
    return std::max(1, std::min(workerPool().maxThreadCount(), cores));
}

// Each thread reuses one parser: its buffers, once grown and touched, make the next parse
// several times faster than a fresh parser would. A document parsed while another is being
// decoded on the same thread gets a parser of its own. The buffers go with the thread (pool
// threads end when idle), those grown for a big answer as soon as its document goes: they come
// to many times the answer's size, and a big answer rarely follows another on one thread soon.
constexpr size_t kKeptParserCapacity = 1 << 20;

struct SharedParser
{
    simdjson::dom::parser parser;
    bool busy = false;
};
thread_local SharedParser t_shared;

} // namespace

struct Document::Parse
{
    std::unique_ptr<simdjson::dom::parser> own;
    simdjson::dom::parser *parser = nullptr;
    bool wrapped = false; // a scalar held as the only item of an array

    Parse()
    {
        if (!t_shared.busy) {
            t_shared.busy = true;
            parser = &t_shared.parser;
        } else {
            own = std::make_unique<simdjson::dom::parser>();
            parser = own.get();
        }
    }
    ~Parse()
    {
        if (own)
            return;
        t_shared.busy = false;
        if (t_shared.parser.capacity() > kKeptParserCapacity)
            t_shared.parser = simdjson::dom::parser();
    }

    // A big answer's parser is new (see above), so its buffers are fresh memory, each page of
    // which would be faulted in on its own as the parse fills it. They are asked for huge pages
    // while the parse fills them: it fills each from its start, so only about the part it uses
    // is resident.
    std::array<HugePagesWhileFilling, 3> growForBigDocument(size_t size)
    {
        simdjson::dom::document &doc = parser->doc;
        if (parser->allocate(size) != simdjson::SUCCESS || doc.allocate(size) != simdjson::SUCCESS)
            return {}; // the parse allocates once more and says what went wrong
        std::array<HugePagesWhileFilling, 3> filling;
        filling[0] = HugePagesWhileFilling(doc.tape.get(), qsizetype(SIMDJSON_ROUNDUP_N(size + 3, 64) * sizeof(uint64_t)));
        filling[1] = HugePagesWhileFilling(doc.string_buf.get(),
                                           qsizetype(SIMDJSON_ROUNDUP_N(5 * size / 3 + simdjson::SIMDJSON_PADDING, 64)));
        if (parser->implementation)
            filling[2] = HugePagesWhileFilling(parser->implementation->structural_indexes.get(), qsizetype(size * sizeof(uint32_t)));
        return filling;
    }

    Handle parse(const char *data, size_t size, bool padded)
    {
        // Filled once the parse returns, whether or not it read the answer.
        std::array<HugePagesWhileFilling, 3> filling;
        if (size > kKeptParserCapacity && size > parser->capacity())
            filling = growForBigDocument(size);
        element root;
        if (const auto error = parser->parse(data, size, !padded).get(root)) {
            throw DecodingError(
                QStringLiteral("the answer is not valid JSON (%1)").arg(QString::fromUtf8(simdjson::error_message(error))));
        }
        return handleOf(root);
    }
};

Document::Document(QByteArray bytes)
{
    if (text::isBlank(QString::fromUtf8(bytes.left(64))) && text::isBlank(QString::fromUtf8(bytes)))
        throw DecodingError(QStringLiteral("the answer is empty"));
    auto parse = std::make_unique<Parse>();
    // The room the parser reads into: a big answer read with room to spare and handed over
    // whole only grows into it; any other input is copied here once. The parsed document keeps
    // nothing of the input, which goes when this returns.
    const qsizetype size = bytes.size();
    bytes.resize(size + kReadPadding);
    m_root = parse->parse(bytes.constData(), size_t(size), true);
    const auto type = from<element>(m_root).type();
    if (type != element_type::OBJECT && type != element_type::ARRAY)
        throw DecodingError(QStringLiteral("the answer is not valid JSON (the top level is not an object or an array)"));
    m_parse = parse.release();
}

Document::Document(const QJsonValue &value)
{
    const bool wrap = !value.isObject() && !value.isArray();
    const QByteArray bytes = wrap ? QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)
                             : value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    auto parse = std::make_unique<Parse>();
    m_root = parse->parse(bytes.constData(), size_t(bytes.size()), false);
    if (wrap)
        m_root = handleOf(*as<simdjson::dom::array>(from<element>(m_root)).begin());
    m_parse = parse.release();
}

Document::~Document()
{
    delete m_parse;
}

Value Document::root(const Path &path) const
{
    return Value(m_root, path);
}

QString Path::toString() const
{
    QVarLengthArray<const Path *, 16> chain;
    for (const Path *p = this; p; p = p->m_parent)
        chain.append(p);
    QString out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Path *p = *it;
        if (!p->m_parent)
            out += p->m_root;
        else if (p->m_item >= 0)
            out += QLatin1Char('[') + QString::number(p->m_item) + QLatin1Char(']');
        else
            out += QLatin1Char('.') + utf8(p->m_member);
    }
    return out;
}

Value::Kind Value::kind() const
{
    switch (from<element>(m_handle).type()) {
    case element_type::ARRAY: return Kind::Array;
    case element_type::OBJECT: return Kind::Object;
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE: return Kind::Number;
    case element_type::STRING: return Kind::String;
    case element_type::BOOL: return Kind::Bool;
    case element_type::NULL_VALUE: break;
    }
    return Kind::Null;
}

QString Value::kindName() const
{
    switch (kind()) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Bool: return QStringLiteral("a Boolean");
    case Kind::Number: return QStringLiteral("a number");
    case Kind::String: return QStringLiteral("a string");
    case Kind::Array: return QStringLiteral("an array");
    case Kind::Object: return QStringLiteral("an object");
    }
    return QStringLiteral("nothing");
}

void Value::throwTypeMismatch(const char *expected) const
{
    throw DecodingError(QStringLiteral("expected %1 at %2 but found %3")
                            .arg(QString::fromUtf8(expected), m_path->toString(), kindName()));
}

QString Value::toString() const
{
    std::string_view s;
    if (from<element>(m_handle).get_string().get(s))
        throwTypeMismatch("a string");
    return utf8(s);
}

bool Value::toBool() const
{
    bool b = false;
    if (from<element>(m_handle).get_bool().get(b))
        throwTypeMismatch("a Boolean");
    return b;
}

double Value::toDouble() const
{
    const element e = from<element>(m_handle);
    switch (e.type()) {
    case element_type::INT64: return double(as<int64_t>(e));
    case element_type::UINT64: return double(as<uint64_t>(e));
    case element_type::DOUBLE: return as<double>(e);
    default: throwTypeMismatch("a number");
    }
}

qint64 Value::toWholeNumber(qint64 min, qint64 max) const
{
    const element e = from<element>(m_handle);
    const auto doesNotFit = [&](double d) {
        return DecodingError(QStringLiteral("%1 at %2 is not a whole number that fits").arg(d).arg(m_path->toString()));
    };
    switch (e.type()) {
    case element_type::INT64: {
        const qint64 n = as<int64_t>(e);
        if (n < min || n > max)
            throw doesNotFit(double(n));
        return n;
    }
    case element_type::UINT64: // only numbers above the largest qint64 are held as unsigned
        throw doesNotFit(double(as<uint64_t>(e)));
    case element_type::DOUBLE: {
        const double d = as<double>(e);
        // double(max) + 1 is exact for every type up to qint64, whose max rounds to 2^63.
        if (!(d >= double(min) && d < double(max) + 1.0) || d != std::trunc(d))
            throw doesNotFit(d);
        return qint64(d);
    }
    default: throwTypeMismatch("a number");
    }
}

QJsonValue Value::toJsonValue() const
{
    return toQt(from<element>(m_handle));
}

qsizetype Value::size() const
{
    const element e = from<element>(m_handle);
    if (e.is_array())
        return qsizetype(as<simdjson::dom::array>(e).size());
    if (e.is_object())
        return qsizetype(as<simdjson::dom::object>(e).size());
    return 0;
}

std::vector<Handle> Value::itemHandles() const
{
    std::vector<Handle> out;
    const element e = from<element>(m_handle);
    if (!e.is_array())
        return out;
    const auto array = as<simdjson::dom::array>(e);
    out.reserve(array.size());
    for (element item : array)
        out.push_back(handleOf(item));
    return out;
}

namespace {
thread_local bool t_oneThread = false;

// glibc grows a thread's own heap a page at a time as it fills, each step an mprotect call that
// takes the process's memory-map lock for writing: the threads decoding a big list at once then
// queue on that lock, thousands of times. A thread's first chunk grows its heap by a few
// megabytes in a few steps instead; freed at once, that room stays writable (only its pages are
// given back) for what the chunks allocate.
void growThreadHeap()
{
#ifdef __GLIBC__
    thread_local bool grown = false;
    if (grown)
        return;
    grown = true;
    constexpr size_t kBlock = 120 * 1024; // below the size glibc hands to mmap instead
    std::array<void *, 48> blocks;
    for (void *&block : blocks)
        block = std::malloc(kBlock);
    for (void *block : blocks)
        std::free(block);
#endif
}
} // namespace

namespace {
thread_local const std::stop_token *t_stop = nullptr;
} // namespace

const std::stop_token *detail::decodingStop()
{
    return t_stop;
}

void detail::throwIfStopped(const std::stop_token *stop)
{
    if (stop && stop->stop_requested())
        throw DecodingStopped();
}

StoppableDecoding::StoppableDecoding(std::stop_token stop)
    : m_stop(std::move(stop))
    , m_before(t_stop)
{
    t_stop = &m_stop;
}

StoppableDecoding::~StoppableDecoding()
{
    t_stop = m_before;
}

bool detail::chunkedDecoding()
{
    return !t_oneThread;
}

void detail::runChunks(qsizetype chunks, void *context, void (*work)(void *, qsizetype))
{
    // Helpers that start late find nothing left and touch only this shared state, so the
    // caller waits for the chunks alone, never for a thread to be scheduled.
    struct Shared
    {
        qsizetype chunks;
        void *context;
        void (*work)(void *, qsizetype);
        std::atomic<qsizetype> next{0};
        std::atomic<qsizetype> left;
        QSemaphore done;

        Shared(qsizetype n, void *c, void (*w)(void *, qsizetype)) : chunks(n), context(c), work(w), left(n) {}
        void take()
        {
            growThreadHeap();
            for (qsizetype c = next.fetch_add(1); c < chunks; c = next.fetch_add(1)) {
                work(context, c);
                if (left.fetch_sub(1) == 1)
                    done.release();
            }
        }
    };
    if (chunks <= 0)
        return;
    const auto shared = std::make_shared<Shared>(chunks, context, work);
    QThreadPool *pool = &workerPool();
    const qsizetype threads = decodingThreads();
    const qsizetype helpers = std::min<qsizetype>(chunks, threads) - 1;
    for (qsizetype i = 0; i < helpers; ++i) {
        if (!pool->tryStart([shared] { shared->take(); }))
            break;
    }
    shared->take();
    shared->done.acquire();
}

EveryCoreDecoding::EveryCoreDecoding()
    : m_before(t_everyCore)
{
    t_everyCore = true;
}

EveryCoreDecoding::~EveryCoreDecoding()
{
    t_everyCore = m_before;
}

OneThreadDecoding::OneThreadDecoding()
    : m_before(t_oneThread)
{
    t_oneThread = true;
}

OneThreadDecoding::~OneThreadDecoding()
{
    t_oneThread = m_before;
}

void Value::forEach(void *context, void (*call)(void *, std::string_view, const Value &)) const
{
    const element e = from<element>(m_handle);
    if (e.is_array()) {
        qsizetype i = 0;
        for (element item : as<simdjson::dom::array>(e)) {
            const Path p(m_path, i++);
            call(context, {}, Value(handleOf(item), p));
        }
    } else if (e.is_object()) {
        for (auto member : as<simdjson::dom::object>(e)) {
            const Path p(m_path, member.key);
            call(context, member.key, Value(handleOf(member.value), p));
        }
    }
}

Reader::Reader(const Value &object, Keys keys)
    : m_object(object.handle())
    , m_next(handleOf(as<simdjson::dom::object>(from<element>(object.handle())).begin()))
    , m_path(&object.path())
    , m_keys(keys)
{
    Q_ASSERT(object.isObject());
}

bool Reader::find(const Key &key, Handle &value) const
{
    const auto object = as<simdjson::dom::object>(from<element>(m_object));
    const std::string_view name = key.view();
    const MemberIterator start = from<MemberIterator>(m_next);
    const auto look = [&](MemberIterator it, MemberIterator end) {
        for (; it != end; ++it) {
            if (keyMatches(it.key(), name, m_keys)) {
                value = handleOf(it.value());
                m_next = handleOf(++it);
                return true;
            }
        }
        return false;
    };
    return look(start, object.end()) || look(object.begin(), start);
}

QJsonValue Reader::raw(const Key &key) const
{
    Handle h;
    if (!find(key, h))
        return QJsonValue(QJsonValue::Undefined);
    return toQt(from<element>(h));
}

void Reader::throwMissing(const Key &key) const
{
    throw DecodingError(QStringLiteral("missing key \"%1\" at %2").arg(key.toString(), m_path->toString()));
}

QJsonValue parseDocument(const QByteArray &bytes)
{
    const Document document(bytes);
    const Path root(u"$");
    return document.root(root).toJsonValue();
}

namespace {

// The value of the ASCII digits text[from, from + count), or -1 where one is not such a digit.
int asciiDigits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The date of the shape the back end writes (ASCII digits, "Z" or an offset) without the regular
// expression, which a list of thousands of dates would wait on; none for any other text, which
// the expression then reads as before.
std::optional<QDateTime> parseAsciiIsoDate(const QString &text)
{
    const qsizetype n = text.size();
    if (n < 20 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':'
        || text.at(16) != u':')
        return std::nullopt;
    const int year = asciiDigits(text, 0, 4);
    const int month = asciiDigits(text, 5, 2);
    const int day = asciiDigits(text, 8, 2);
    const int hour = asciiDigits(text, 11, 2);
    const int minute = asciiDigits(text, 14, 2);
    const int second = asciiDigits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype at = 19;
    int ms = 0;
    if (text.at(at) == u'.') {
        const qsizetype first = ++at;
        while (at < n && text.at(at) >= u'0' && text.at(at) <= u'9')
            ++at;
        if (at == first)
            return std::nullopt;
        for (qsizetype i = first; i < first + 3; ++i)
            ms = ms * 10 + (i < at ? text.at(i).unicode() - u'0' : 0);
    }
    int offsetSeconds = 0;
    const qsizetype zone = n - at;
    if (zone == 1 && text.at(at) == u'Z') {
        // UTC
    } else if ((zone == 5 || zone == 6) && (text.at(at) == u'+' || text.at(at) == u'-')) {
        const bool colon = zone == 6;
        if (colon && text.at(at + 3) != u':')
            return std::nullopt;
        const int hours = asciiDigits(text, at + 1, 2);
        const int minutes = asciiDigits(text, at + (colon ? 4 : 3), 2);
        if (hours < 0 || minutes < 0)
            return std::nullopt;
        if (hours > 23 || minutes > 59)
            return QDateTime(); // a date of this shape that is none
        offsetSeconds = (hours * 3600 + minutes * 60) * (text.at(at) == u'-' ? -1 : 1);
        if (std::abs(offsetSeconds) > 14 * 3600)
            return std::nullopt; // past any zone's offset: as the expression's reading has it
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QDateTime dt = offsetSeconds == 0 ? QDateTime(date, time, Qt::UTC)
                                            : QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
    return dt.isValid() ? dt.toUTC() : QDateTime();
}

} // namespace

std::optional<QDateTime> parseIsoDate(const QString &text)
{
    if (std::optional<QDateTime> fast = parseAsciiIsoDate(text))
        return fast->isValid() ? fast : std::nullopt;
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
