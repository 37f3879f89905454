#pragma once

#include "FakeBackend.h"

#include "core/net/APIClient.h"
#include "core/net/TokenVault.h"

#include <memory>
#include <optional>

// The fake back end listening on 127.0.0.1 and a client for it over a secret store in memory:
// what every test that talks to the back end starts from. A test class inherits it (after
// QObject), calls startBackend() in init() and stopBackend() in cleanup(); a test that wants one
// of its own for a while makes it on the stack. Either way the destructor takes it all down, so
// a check that fails half way leaves no client behind.
namespace vesk::test {

struct BackendOptions
{
    // Stored in the client's vault before the test begins: a learner already signed in.
    std::optional<TokenPair> tokens;
    // The client's secret store (one whose reads and writes the test scripts); none: an empty
    // one in memory.
    std::unique_ptr<SecretStore> store;
    // A back end over HTTPS showing this certificate; none: plain HTTP. The client trusts the
    // test authority only where the test has called FakeBackend::trustTestAuthority().
    std::optional<FakeBackend::Certificate> secure;
};

class BackendFixture
{
public:
    BackendFixture() = default;
    ~BackendFixture();
    BackendFixture(const BackendFixture &) = delete;
    BackendFixture &operator=(const BackendFixture &) = delete;

    // A fresh back end and client, after stopping any earlier ones. False when the back end
    // could not listen or the tokens could not be stored.
    [[nodiscard]] bool startBackend(BackendOptions options = {});
    // Drops the client and the back end, in that order. Does nothing when nothing runs.
    void stopBackend();

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<APIClient> client;
};

} // namespace vesk::test
