#pragma once

class QNetworkAccessManager;
class QNetworkReply;

namespace vesk::net {

// What an owner of a network manager does as it goes: a reply destroyed with the manager never
// wakes the coroutine waiting for it, which would stay suspended for good with every caller up
// its chain. Each reply still running is aborted (and marked, see endedByOwner()), and the calls
// queued on the replies are delivered right here, so that the waiting coroutines resume now.
// True when any reply was still running.
bool endReplies(QNetworkAccessManager &network);

// Whether `reply` was aborted by endReplies() (its owner went away), not by a failure.
bool endedByOwner(const QNetworkReply *reply);

} // namespace vesk::net
