#include "core/net/FailureText.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"

namespace vesk {

QString whatFailed(const std::exception &e)
{
    const auto *api = dynamic_cast<const ApiError *>(&e);
    if (api && api->kind() == ApiError::Kind::Decoding)
        return localized(QStringLiteral("common.answerUnreadable"));
    return describe(e);
}

namespace {

// The program's own errors are kept, to be said anew by `say`; anything else is said now, as it is.
Phrase sayAgain(const std::exception &e, QString (*say)(const std::exception &))
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e))
        return Phrase::of([error = *api, say] { return say(error); });
    if (const auto *transport = dynamic_cast<const TransportError *>(&e))
        return Phrase::of([error = *transport, say] { return say(error); });
    return Phrase(say(e));
}

} // namespace

Phrase failurePhrase(const std::exception &e)
{
    return sayAgain(e, &describe);
}

Phrase whatFailedPhrase(const std::exception &e)
{
    return sayAgain(e, &whatFailed);
}

} // namespace vesk
