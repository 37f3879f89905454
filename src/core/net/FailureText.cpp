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

} // namespace vesk
