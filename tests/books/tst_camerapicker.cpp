/*
 * Opens the camera sheet where no camera can be used, once with a loader given an empty folder and
 * once with the built modules, and expects the unavailable text, no preview and a disabled
 * shutter. A picture is then handed straight to deliver, past the shutter, to check what reaches
 * the callback.
 */
#include "support/TestModules.h"

#include "books/ui/CameraPicker.h"
#include "core/i18n/Localization.h"
#include "platform/MediaModule.h"
#include "ui/Buttons.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::books;
using vesk::books::ui::CameraPicker;

class TstCameraPicker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A missing module or camera is logged; here it is the case under test.
        QLoggingCategory::setFilterRules(QStringLiteral("vesk.camera.warning=false"));
    }

    void withoutACameraTheSheetSaysSo_data()
    {
        QTest::addColumn<bool>("withModule");
        QTest::addRow("no media module") << false;
        QTest::addRow("no camera") << true;
    }
    void withoutACameraTheSheetSaysSo()
    {
        QFETCH(bool, withModule);
        QTemporaryDir empty;
        const platform::ModuleLoader modules = withModule ? test::builtModules() : platform::ModuleLoader({empty.path()});
        if (withModule) {
            const platform::MediaModule *media = platform::loadMediaModule(modules);
            // The module has to load here, or this row would pass for the same reason as the
            // first.
            QVERIFY(media);
            if (media->hasCamera())
                QSKIP("This machine has a camera");
        }
        QVERIFY(!CameraPicker::hasCamera(modules));

        // Declared before the picker because its callback writes here by reference, so the list
        // outlives it.
        QList<QByteArray> picked;
        CameraPicker picker(modules, [&picked](QByteArray jpeg) { picked << jpeg; });
        picker.resize(800, 600);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.message(), localized(QStringLiteral("books.cameraUnavailable")));
        QVERIFY(picker.preview().isNull());
        auto *shutter = picker.findChild<vesk::ui::PrimaryButton *>();
        QVERIFY(shutter);
        QVERIFY(!shutter->isEnabled());
        // A disabled button swallows the click, so the callback must not have run.
        QTest::mouseClick(shutter, Qt::LeftButton);
        QVERIFY(picked.isEmpty());

        // A photo handed on all the same goes out once, as JPEG.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        picker.deliver(photo);
        // The second call has to be dropped: the callback may run once for a sheet, however often
        // a picture arrives.
        picker.deliver(photo);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(QImage::fromData(picked.first(), "JPEG").size(), photo.size());
    }
};

QTEST_MAIN(TstCameraPicker)
#include "tst_camerapicker.moc"
