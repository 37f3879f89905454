// The JSON reader through its public decode API: a record with required, optional and
// lenient members of every kind, alone and in a list.
#include "core/json/Json.h"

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
        out.big = r.lenient<qint64>(QStringLiteral("big_number"));
        out.tags = r.optional<QList<QString>>(QStringLiteral("tags"), {});
        return out;
    }
};

} // namespace

template<>
struct vesk::json::EnumCodec<Colour>
{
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
    return 0;
}
