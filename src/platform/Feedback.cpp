/*
 * Both methods go through SharedSlot, so one installed Feedback serves its callers.
 */
#include "platform/Feedback.h"

#include "core/Shared.h"

namespace vesk::platform {

Feedback &Feedback::shared()
{
    return SharedSlot<Feedback>::get("Feedback");
}

void Feedback::setShared(Feedback *feedback)
{
    SharedSlot<Feedback>::install(feedback);
}

} // namespace vesk::platform
