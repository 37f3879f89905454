#pragma once

#include "FakeBackend.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"

#include <QTest>
#include <QTimer>

// A later event to wait for, in place of a fixed wait, when a test checks that the program did
// NOT send something: one more call through the program's own client, answered by the back end.
// What the program sent before it has reached the back end by then, and what the program did
// with the answers and events that came before it has had its turn. The call itself is left out
// of the back end's record, so counts stay as the test expects them.
namespace vesk::test {

inline bool roundTrip(FakeBackend &backend, APIClient &client)
{
    const QString path = QStringLiteral("/__round-trip");
    backend.on("GET", path, Response::data({}));
    ApiRequest request{.path = path};
    const bool answered = run(client.send(std::move(request))).ok();
    const bool seen = backend.count("GET", path) == 1;
    backend.forgetRequests("GET", path);
    return answered && seen;
}

// Runs the event loop until a zero timer started now has fired: what was queued before it (a
// posted event, a zero timer, a queued call) has had its turn.
inline bool nextTurn()
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, 5000);
}

} // namespace vesk::test
