#pragma once

#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <memory>

// For pages of screens that load from the back end: a scripted back end inside the gallery, a
// client for it, and the interface texts (English) the screens read.
namespace vesk::gallery {

inline void installTexts()
{
    if (!SharedSlot<Localization>::installed()) {
        static Localization texts;
        texts.setCurrentLang(AppLang::en);
        Localization::setShared(&texts);
    }
}

struct ScriptedBackend
{
    bool ready = (installTexts(), true);
    test::FakeBackend fake;
    std::unique_ptr<APIClient> client;

    ScriptedBackend()
    {
        fake.listen();
        client = std::make_unique<APIClient>(fake.baseUrl(), std::make_unique<test::MemorySecretStore>());
    }
};

// Lets the loads (and pictures) arrive before the grab.
inline void settle(QWidget *, int ms = 1500)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace vesk::gallery
