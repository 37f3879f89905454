#pragma once

#include "BackendFixture.h"

#include "core/time/Clock.h"
#include "words/WordsStore.h"

#include <memory>

// Virtual time, the fake back end, a client for it and a words store: what the words tests
// start from. Built and torn down in order, so no request or sleeper outlives its clock.
namespace vesk::test {

struct WordStoreFixture : BackendFixture
{
    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<words::WordsStore> store;

    // A bed a failed check left standing still comes down in order.
    ~WordStoreFixture() { tearDown(); }

    bool setUp()
    {
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        if (!startBackend())
            return false;
        store = std::make_unique<words::WordsStore>(*client);
        return true;
    }

    void tearDown()
    {
        store.reset();
        stopBackend();
        scoped.reset();
        clock.reset();
    }
};

} // namespace vesk::test
