#pragma once

#include "core/json/Json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

// The learner's personal notes on the back end (/notes), apart from any word. Plain functions
// over the given client, 20 s each; failures reach the caller unchanged, an answer that does
// not decode is ApiError::decoding. An id goes into the path as one encoded segment, and an
// empty one sends nothing.
namespace vesk {
class APIClient;
}

namespace vesk::profile {

struct UserNote
{
    QString id;
    QString text;
    QString createdAt; // ISO-8601 text as received
    QString updatedAt;

    static UserNote fromJson(const json::Reader &r);
    QJsonObject toJson() const;
    bool operator==(const UserNote &) const = default;

    // The date a list shows: updatedAt, else createdAt, else the first instant of year 1 (UTC).
    QDateTime displayDate() const;
};

QCoro::Task<QList<UserNote>> fetchNotes(APIClient &client);
QCoro::Task<UserNote> createNote(QString text, APIClient &client);
QCoro::Task<UserNote> updateNote(QString id, QString text, APIClient &client);
QCoro::Task<> deleteNote(QString id, APIClient &client);

} // namespace vesk::profile
