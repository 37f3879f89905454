/*
 * Starts a FakeBackend with an APIClient on it for one test, and takes both down again.
 */
#include "BackendFixture.h"

#include "MemorySecretStore.h"
#include "TaskRunner.h"

namespace vesk::test {

BackendFixture::~BackendFixture()
{
    stopBackend();
}

bool BackendFixture::startBackend(BackendOptions options)
{
    stopBackend();
    fake = std::make_unique<FakeBackend>();
    if (!(options.secure ? fake->listenSecure(*options.secure) : fake->listen()))
        return false;
    // Made only after listening has succeeded, because baseUrl() has no usable port before that.
    client = std::make_unique<APIClient>(fake->baseUrl(), options.store ? std::move(options.store)
                                                                          : std::make_unique<MemorySecretStore>());
    // Without tokens there is nothing to store, which counts as success.
    return !options.tokens || run(client->vault().save(*options.tokens)).ok();
}

void BackendFixture::stopBackend()
{
    client.reset();
    fake.reset();
}

} // namespace vesk::test
