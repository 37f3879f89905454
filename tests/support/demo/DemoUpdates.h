#pragma once

#include "demo/DemoBackend.h"

// The update feed in demo mode: GET /updates/linux.json names this build's own version, so a
// program pointed at it (the "update_feed_url" setting) checks for updates as it does against
// the real feed and finds itself up to date.
namespace vesk::test {

class DemoUpdates : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kFeedPath = "/updates/linux.json";

    explicit DemoUpdates(DemoBackend &demo);
};

} // namespace vesk::test
