// The JSON reader through its public decode API: a record with required, optional and
// lenient members of every kind, alone and in a list; and a list decoded as it arrives, which
// must give what the whole answer gives, or nothing.
#include "core/json/Json.h"
#include "core/json/ListStream.h"
#include "core/threads/WorkerPool.h"

#include <cstdint>

namespace {

enum class Colour { Red, Green };

struct Inner
{
    QString id;
    vesk::json::Lenient<int> count;
    static Inner fromJson(const vesk::json::Reader &r)
    {
        return {r.required<QString>(QStringLiteral("id")), r.lenient<int>(QStringLiteral("count"))};
    }
    // Record's defaulted comparison covers its list of items, so the element type needs one as
    // well.
    bool operator==(const Inner &) const = default;
};

struct Record
{
    QString text;
    std::optional<double> score;
    vesk::json::Lenient<QString> note;
    vesk::json::Lenient<bool> flag;
    vesk::json::Lenient<Colour> colour;
    vesk::json::Lenient<QList<Inner>> items;
    vesk::json::Lenient<qint64> big;
    QList<QString> tags;
    static Record fromJson(const vesk::json::Reader &r)
    {
        Record out;
        out.text = r.optional<QString>(QStringLiteral("text"), QString());
        out.score = r.optional<double>(QStringLiteral("score"));
        out.note = r.lenient<QString>(QStringLiteral("note"));
        out.flag = r.lenient<bool>(QStringLiteral("flag"));
        out.colour = r.lenient<Colour>(QStringLiteral("colour"));
        out.items = r.lenient<QList<Inner>>(QStringLiteral("items"));
        // The key on the wire differs from the member's name here.
        out.big = r.lenient<qint64>(QStringLiteral("big_number"));
        out.tags = r.optional<QList<QString>>(QStringLiteral("tags"), {});
        return out;
    }
    bool operator==(const Record &) const = default;
};

} // namespace

// This stands outside the unnamed namespace because a specialisation has to be declared in a
// namespace that encloses the template.
template<>
struct vesk::json::EnumCodec<Colour>
{
    // The match is exact and case-sensitive: "Red" gives nullopt, as any unknown name does.
    static std::optional<Colour> fromWire(const QString &s)
    {
        if (s == QLatin1String("red"))
            return Colour::Red;
        if (s == QLatin1String("green"))
            return Colour::Green;
        return std::nullopt;
    }
    static QString toWire(Colour c) { return c == Colour::Red ? QStringLiteral("red") : QStringLiteral("green"); }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)vesk::json::decode<vesk::json::Envelope<Record>>(bytes);
    } catch (const vesk::json::DecodingError &) {
    }
    try {
        (void)vesk::json::decode<QList<Record>>(bytes);
    } catch (const vesk::json::DecodingError &) {
    }
    // Stays empty when the whole answer doesn't decode, and the list read in parts must then give
    // nothing either.
    std::optional<QList<Record>> whole;
    try {
        whole = vesk::json::decode<vesk::json::Envelope<QList<Record>>>(bytes).data;
    } catch (const vesk::json::DecodingError &) {
    }
    // Arriving in two parts and cut into pieces, both as the input's hash says.
    const size_t hash = qHash(bytes, size_t(0));
    // Ranges from 0 to size inclusive, so either part may be empty; for 10 bytes it is hash % 11.
    // The added 1 also avoids a division by zero on empty input.
    const qsizetype split = qsizetype(hash % (size + 1));
    // Between 1 and 512 bytes. The shift takes higher bits of the hash, so the piece size varies
    // separately from the split.
    const qsizetype pieceBytes = 1 + qsizetype((hash >> 24) % 512);
    vesk::json::ListAsItArrives<Record> arriving(vesk::workerPool(), pieceBytes);
    arriving.take(QByteArrayView(bytes).first(split));
    arriving.take(QByteArrayView(bytes).sliced(split));
    const std::optional<QList<Record>> arrived = arriving.finish();
    // The check goes one way: the streamed reader may give up on input that decodes whole, but a
    // list it does return must equal the whole one.
    if (arrived && (!whole || !(*arrived == *whole)))
        __builtin_trap();
    return 0;
}
