// What the program's main() leaves in its environment around the application object: the X11
// plugin is asked to paint through the connection unless the environment already decides, and
// nothing of that outlives the guard.
#include "platform/X11Connection.h"

#include <QTest>

#include <optional>

using vesk::platform::x11::ConnectionPainting;

class TstConnectionPainting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        qunsetenv("QT_XCB_NO_MITSHM");
        qunsetenv("VESK_X11_SHM");
    }

    void theEnvironmentDecidesFirst_data()
    {
        QTest::addColumn<QByteArray>("preset");       // QT_XCB_NO_MITSHM before, "" unset
        QTest::addColumn<QByteArray>("keepShared");   // VESK_X11_SHM, "" unset
        QTest::addColumn<QByteArray>("whileMade");    // QT_XCB_NO_MITSHM while the guard lives
        QTest::addColumn<QByteArray>("afterwards");   // and once it is gone
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray("1") << QByteArray();
        QTest::newRow("the user's own choice stays") << QByteArray("0") << QByteArray() << QByteArray("0") << QByteArray("0");
        QTest::newRow("shared memory kept") << QByteArray() << QByteArray("1") << QByteArray() << QByteArray();
    }
    void theEnvironmentDecidesFirst()
    {
        QFETCH(QByteArray, preset);
        QFETCH(QByteArray, keepShared);
        QFETCH(QByteArray, whileMade);
        QFETCH(QByteArray, afterwards);
        if (!preset.isEmpty())
            qputenv("QT_XCB_NO_MITSHM", preset);
        if (!keepShared.isEmpty())
            qputenv("VESK_X11_SHM", keepShared);
        std::optional<ConnectionPainting> painting(std::in_place);
        QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), whileMade);
        painting.reset();
        QCOMPARE(qgetenv("QT_XCB_NO_MITSHM"), afterwards);
    }
};

QTEST_GUILESS_MAIN(TstConnectionPainting)
#include "tst_connectionpainting.moc"
