// Compiled into every test program: as soon as the application object exists, the interface
// texts (in English) are installed, the way VESKApp installs the program's, and user defaults
// over a file in a temporary folder are made for the tests to hand in (testDefaults()). A test
// that needs its own texts installs them over these and puts them back afterwards. Every other
// service a test hands in where it is used.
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
    }
    ~TestServices() override
    {
        if (vesk::SharedSlot<vesk::Localization>::installed() == &texts)
            vesk::Localization::setShared(nullptr);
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

// Puts the test-wide texts back (after a test installed and removed its own).
void reinstallTestServices()
{
    if (!TestServices::instance)
        return;
    Localization::setShared(&TestServices::instance->texts);
}

Defaults &testDefaults()
{
    if (!TestServices::instance)
        qFatal("testDefaults() was used before the application object was made");
    return TestServices::instance->defaults;
}

} // namespace vesk::test
