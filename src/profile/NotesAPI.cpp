/*
 * Turns each notes operation into one HTTP request and awaits it on the caller's APIClient,
 * keeping no state between calls. Reading, creating and updating decode the answer through
 * UserNote::fromJson; deleting only waits for completion. Texts and ids are taken by value because
 * a coroutine may outlive the caller's variables, while the client is held by reference and must
 * live until the task ends.
 */
#include "profile/NotesAPI.h"

#include "core/net/APIClient.h"

namespace vesk::profile {

namespace {

QJsonObject noteBody(const QString &text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

QString notePath(const QString &id)
{
    return QStringLiteral("/notes/") + net::segment(id);
}

} // namespace

UserNote UserNote::fromJson(const json::Reader &r)
{
    // The braces fill UserNote by position, and all four members are strings, so this order must
    // match the declaration; a swap would still compile.
    return {r.required<QString>("id"), r.required<QString>("text"), r.required<QString>("createdAt"),
            r.required<QString>("updatedAt")};
}

QJsonObject UserNote::toJson() const
{
    return json::Writer()
        .put(QStringLiteral("id"), id)
        .put(QStringLiteral("text"), text)
        .put(QStringLiteral("createdAt"), createdAt)
        .put(QStringLiteral("updatedAt"), updatedAt)
        .object();
}

QDateTime UserNote::displayDate() const
{
    // An unreadable updatedAt is no error: the date falls through to createdAt.
    if (const auto updated = json::parseIsoDate(updatedAt))
        return *updated;
    if (const auto created = json::parseIsoDate(createdAt))
        return *created;
    return json::distantPast();
}

QCoro::Task<QList<UserNote>> fetchNotes(APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::GET;
    request.path = QStringLiteral("/notes");
    co_return co_await client.get<QList<UserNote>>(std::move(request));
}

QCoro::Task<UserNote> createNote(QString text, APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::POST;
    request.path = QStringLiteral("/notes");
    request.body = noteBody(text);
    co_return co_await client.get<UserNote>(std::move(request));
}

QCoro::Task<UserNote> updateNote(QString id, QString text, APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::PUT;
    request.path = notePath(id);
    // The id travels only in the path; the body carries the text alone.
    request.body = noteBody(text);
    co_return co_await client.get<UserNote>(std::move(request));
}

QCoro::Task<> deleteNote(QString id, APIClient &client)
{
    ApiRequest request;
    request.method = HTTPMethod::DELETE;
    request.path = notePath(id);
    co_await client.send(std::move(request));
}

} // namespace vesk::profile
