#pragma once

#include "MemorySecretStore.h"
#include "FakeBackend.h"

#include "core/time/Clock.h"
#include "words/WordsStore.h"

#include <memory>

// Virtual time, the fake back end, a client for it and a words store: what the words tests
// start from. Built and torn down in order, so no request or sleeper outlives its clock.
namespace vesk::test {

struct WordsTestBed
{
    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<WordsStore> store;

    bool setUp()
    {
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        fake = std::make_unique<FakeBackend>();
        if (!fake->listen())
            return false;
        client = std::make_unique<APIClient>(fake->baseUrl(), std::make_unique<vesk::test::MemorySecretStore>());
        store = std::make_unique<WordsStore>(client.get());
        return true;
    }

    void tearDown()
    {
        store.reset();
        client.reset();
        fake.reset();
        scoped.reset();
        clock.reset();
    }
};

} // namespace vesk::test
