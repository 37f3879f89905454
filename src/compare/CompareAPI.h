#pragma once

#include "compare/CompareRecords.h"

#include <QCoroTask>
#include <QList>

namespace vesk {
class APIClient;
}

// The three comparison calls. Every failure of the client reaches the caller unchanged; an
// answer that does not decode is ApiError::decoding.
namespace vesk::compare::CompareAPI {

// POST /compare {"fromWordId", "toText"}, 60 s. `toText` goes as given, untrimmed.
QCoro::Task<CompareResult> compare(QString fromWordId, QString toText, APIClient &client);
// GET /compare/sessions, 20 s: every saved comparison, in the back end's order.
QCoro::Task<QList<CompareSession>> sessions(APIClient &client);
// DELETE /compare/sessions/<id>, 20 s. Any 2xx is success; the answer is not read. An empty id
// (or "." or "..") sends nothing and fails.
QCoro::Task<> deleteSession(QString id, APIClient &client);

} // namespace vesk::compare::CompareAPI
