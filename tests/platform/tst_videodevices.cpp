/*
 * Runs hasVideoDevice on temporary directories laid out like the kernel's video class directory.
 * Data rows pair entry names with the expected answer, and the test turns the names into symbolic
 * links before asking once for the whole directory. A separate case asks about a path that does
 * not exist.
 */
#include "platform/VideoDevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using vesk::platform::hasVideoDevice;

class TstVideoDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The kernel's device class directory, as its entries (links to the devices) stand.
    void findsCaptureNodes_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("found");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("a camera") << QStringList{QStringLiteral("video0")} << true;
        QTest::newRow("a camera's second node") << QStringList{QStringLiteral("video1")} << true;
        QTest::newRow("radio, vbi and sub-devices only")
            << QStringList{QStringLiteral("radio0"), QStringLiteral("vbi0"), QStringLiteral("v4l-subdev0")} << false;
    }
    void findsCaptureNodes()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, found);
        QTemporaryDir devices;
        QVERIFY(devices.isValid());
        // The link targets live in a second directory, so the scanned one holds links only. They
        // are created before the links, so no link dangles.
        QTemporaryDir targets;
        for (const QString &entry : entries) {
            const QString target = targets.filePath(entry);
            QVERIFY(QDir().mkpath(target));
            QVERIFY(QFile::link(target, devices.filePath(entry)));
        }
        QCOMPARE(hasVideoDevice(devices.path()), found);
    }

    void noDeviceClassAtAll()
    {
        QTemporaryDir root;
        QVERIFY(!hasVideoDevice(root.filePath(QStringLiteral("video4linux"))));
    }
};

QTEST_GUILESS_MAIN(TstVideoDevices)
#include "tst_videodevices.moc"
