#include "core/net/FailureText.h"

#include "core/net/APIError.h"

namespace vesk {

// The program's own errors are kept, to be said anew; anything else is said now, as it is.
Phrase failurePhrase(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e))
        return Phrase::of([error = *api] { return describe(error); });
    if (const auto *transport = dynamic_cast<const TransportError *>(&e))
        return Phrase::of([error = *transport] { return describe(error); });
    return Phrase(describe(e));
}

} // namespace vesk
