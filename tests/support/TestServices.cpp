// Compiled into every test program: as soon as the application object exists, the services
// that nearly every screen reads (the interface texts, in English, and the user defaults, over
// a file in a temporary folder) are installed, the way VESKApp installs the program's. A test
// that needs its own installs it over these and puts them back afterwards. Everything else
// reached through shared() (speaker, fox voice, card cache, updater) each test installs
// itself; the back-end client is handed to what uses it.
#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"
#include "core/Shared.h"
#include "TestServices.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

class TestServices : public QObject
{
public:
    explicit TestServices(QObject *parent)
        : QObject(parent)
        , defaults(folder.filePath(QStringLiteral("defaults.json")))
    {
        texts.setCurrentLang(vesk::AppLang::en);
        vesk::Localization::setShared(&texts);
        vesk::Defaults::setShared(&defaults);
    }
    ~TestServices() override
    {
        if (vesk::SharedSlot<vesk::Localization>::installed() == &texts)
            vesk::Localization::setShared(nullptr);
        if (vesk::SharedSlot<vesk::Defaults>::installed() == &defaults)
            vesk::Defaults::setShared(nullptr);
    }

    static TestServices *instance;

    QTemporaryDir folder;
    vesk::Localization texts;
    vesk::Defaults defaults;
};

TestServices *TestServices::instance = nullptr;

void installTestServices()
{
    TestServices::instance = new TestServices(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installTestServices)

namespace vesk::test {

// Puts the test-wide texts and defaults back (after a test installed and removed its own).
void reinstallTestServices()
{
    if (!TestServices::instance)
        return;
    Localization::setShared(&TestServices::instance->texts);
    Defaults::setShared(&TestServices::instance->defaults);
}

} // namespace vesk::test
