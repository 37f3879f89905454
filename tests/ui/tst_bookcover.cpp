/*
 * Checks the book cover widget and its image loader against a local fake HTTP server. init() gives
 * a test or data row a fresh server and loader, so request counts start at zero. A test usually
 * registers an answer, builds a cover with the loader, a title and an address, shows it, and lets
 * the event loop run until the picture arrives or the loader reports the end. It then compares the
 * cover's state with what the server recorded and what the loader counted.
 */
#include "Crc32.h"
#include "FakeBackend.h"

#include "ui/BookCover.h"
#include "ui/RemoteImage.h"

#include <QBuffer>
#include <QtEndian>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::ui;
using namespace vesk::test;

namespace {

// A 3:2 picture: the left half red, the right half blue.
QByteArray twoColourPng(int width = 300, int height = 200)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, Qt::red);
    // The blue part takes the remainder, so an odd width leaves no unpainted column: width 5 gives
    // 2 red and 3 blue.
    p.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The text() helper carries the binary body unchanged as far as these tests need; the content type
// marks it as an image.
Response png(const QByteArray &bytes)
{
    return Response::text(200, bytes, "image/png");
}

} // namespace

class TestBookCover : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    // Declared after the server, so it is also destroyed before it; cleanup() keeps the same
    // order.
    std::unique_ptr<RemoteImages> images;

    QString address(const QString &path) const { return fake->baseUrl().toString() + path; }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init() before every data row too, so no cache, failure or cookie from one
        // row reaches the next.
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        images = std::make_unique<RemoteImages>();
    }
    void cleanup()
    {
        images.reset();
        fake.reset();
    }

    void letter_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("letter");
        QTest::addRow("leading spaces") << "  the hobbit" << "T";
        QTest::addRow("empty") << "" << "";
        QTest::addRow("spaces and tabs") << " \t " << "";
        // The accent is a separate code point after the e, and both must be kept and upper-cased
        // as one letter. The escape \x81 ends at the l because l is not a hex digit.
        QTest::addRow("combining accent") << QString::fromUtf8("e\xCC\x81lan") << QString::fromUtf8("E\xCC\x81");
        QTest::addRow("cyrillic") << QString::fromUtf8("война") << QString::fromUtf8("В");
    }
    void letter()
    {
        QFETCH(QString, title);
        QFETCH(QString, letter);
        QCOMPARE(BookCover::letter(title), letter);
    }

    void addressesThatAreNeverAsked_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addRow("empty") << "";
        QTest::addRow("file") << "file:///etc/passwd";
        QTest::addRow("plain http elsewhere") << "http://example.com/a.jpg";
        QTest::addRow("javascript") << "javascript:x";
        QTest::addRow("relative") << "/files/a.png";
    }
    void addressesThatAreNeverAsked()
    {
        QFETCH(QString, url);
        BookCover cover(images.get(), QStringLiteral("Dune"), url, 22);
        cover.resize(64, 85);
        cover.show();
        QVERIFY(!RemoteImages::isAllowed(url));
        // Read straight after show() with no waiting, which works because the loader counts a
        // request when it starts, not when it is answered.
        QCOMPARE(images->requestsStarted(), 0);
        QCOMPARE(cover.shownLetter(), QStringLiteral("D"));
        QVERIFY(!cover.hasImage());
    }

    void allowedAddresses()
    {
        QVERIFY(RemoteImages::isAllowed(QStringLiteral("https://covers.example.com/a.jpg")));
        QVERIFY(RemoteImages::isAllowed(QStringLiteral("http://127.0.0.1:8080/a.jpg")));
        QVERIFY(RemoteImages::isAllowed(QStringLiteral("http://localhost/a.jpg")));
        // The scheme is right but the host is empty, so the scheme alone does not make an address
        // allowed.
        QVERIFY(!RemoteImages::isAllowed(QStringLiteral("https:///a.jpg")));
    }

    void loadsWithoutTokenOrCookieAndCropsToFill()
    {
        // Path=/ makes the cookie apply to /files/b.png as well, so a loader that kept cookies
        // would send it with the second request.
        fake->on("GET", "/files/a.png", png(twoColourPng()).withHeader("Set-Cookie", "track=1; Path=/"));
        fake->on("GET", "/files/b.png", png(twoColourPng()));
        BookCover cover(images.get(), QStringLiteral("Dune"), address(QStringLiteral("/files/a.png")), 22);
        cover.resize(60, 80);
        cover.show();
        QTRY_VERIFY(cover.hasImage());
        const RecordedRequest first = fake->requests().first();
        QVERIFY(!first.hasHeader("Authorization"));
        QVERIFY(!first.hasHeader("Cookie"));

        // The 3:2 picture fills the 60 × 80 cover: its middle third, no bands around it.
        const QImage shot = cover.grab().toImage();
        // x = 2 and x = 57 lie in the two colour halves. Rows 1 and 78 would miss the picture if
        // it were fitted by width, since it would then be 60 × 40 and cover only rows 20 to 59.
        QCOMPARE(QColor(shot.pixel(2, 40)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(57, 40)), QColor(Qt::blue));
        QCOMPARE(QColor(shot.pixel(2, 1)), QColor(Qt::red));
        QCOMPARE(QColor(shot.pixel(57, 78)), QColor(Qt::blue));
        // The scale is set by the height, 80 / 200 = 0.4, so 60 cover pixels show 60 / 0.4 = 150
        // picture pixels, starting at (300 - 150) / 2 = 75.
        QCOMPARE(BookCover::fillSource(QSizeF(300, 200), QSizeF(60, 80)), QRectF(75, 0, 150, 200));

        // A second picture from the same host goes without the cookie the first answer set.
        BookCover other(images.get(), QStringLiteral("Emma"), address(QStringLiteral("/files/b.png")), 22);
        other.show();
        QTRY_VERIFY(other.hasImage());
        QVERIFY(!fake->requests().last().hasHeader("Cookie"));

        // Cached: a third cover of the first address asks nothing.
        BookCover again(images.get(), QStringLiteral("Dune"), address(QStringLiteral("/files/a.png")), 22);
        again.show();
        // No event loop turn comes before this check, so a cached picture has to be in place as
        // soon as the cover is shown.
        QVERIFY(again.hasImage());
        QCOMPARE(images->requestsStarted(), 2);
    }

    void failuresShowTheLetter_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addRow("404") << Response::error(404, "Not found");
        QTest::addRow("not an image") << Response::text(200, "<html>hello</html>", "image/png");
        // The 60 bytes hold the 8-byte signature and the 25-byte header chunk, so the size can be
        // read but the pixel data cannot.
        QTest::addRow("truncated") << png(twoColourPng().left(60));
        QTest::addRow("too long") << png(QByteArray(2048, 'x') + twoColourPng());
    }
    void failuresShowTheLetter()
    {
        QFETCH(Response, answer);
        // Replaces the loader from init() before the spy and the covers take its pointer. The 2048
        // filler bytes plus the picture in the last row exceed this limit.
        images = std::make_unique<RemoteImages>(RemoteImages::Options{2048});
        fake->on("GET", "/files/a.png", answer);
        const QString url = address(QStringLiteral("/files/a.png"));
        QSignalSpy finished(images.get(), &RemoteImages::finished);
        BookCover cover(images.get(), QStringLiteral("dune"), url, 22);
        cover.show();
        QTRY_COMPARE(finished.size(), 1);
        // The signal's second argument tells whether the load succeeded.
        QCOMPARE(finished.first().at(1).toBool(), false);
        QVERIFY(!cover.hasImage());
        QVERIFY(images->hasFailed(url));
        QCOMPARE(cover.shownLetter(), QStringLiteral("D"));
        // Not asked again.
        BookCover again(images.get(), QStringLiteral("dune"), url, 22);
        again.show();
        // The failure is remembered by address, so the second cover starts no request and the
        // count stays at 1.
        QCOMPARE(images->requestsStarted(), 1);
    }

    void aHugePictureIsRefusedNotDecoded()
    {
        // A valid PNG header that declares 20000 × 20000 RGBA pixels (1.6 GB once decoded) in a
        // few bytes: the allocation limit refuses it before anything is allocated.
        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QByteArray chunk("IHDR");
        const quint32 side = qToBigEndian<quint32>(20000);
        chunk.append(reinterpret_cast<const char *>(&side), 4);
        chunk.append(reinterpret_cast<const char *>(&side), 4);
        // The explicit count keeps the zero bytes; appending a plain C string would stop after the
        // first two.
        chunk.append("\x08\x06\x00\x00\x00", 5);
        const quint32 length = qToBigEndian<quint32>(13);
        png.append(reinterpret_cast<const char *>(&length), 4);
        png.append(chunk);
        // A PNG checksum covers the chunk's type and data but not its length. It has to match, or
        // the header could be rejected as damaged before its size matters.
        const quint32 crc = qToBigEndian<quint32>(crc32(chunk));
        png.append(reinterpret_cast<const char *>(&crc), 4);
        png.append(QByteArray(64, '\0'));
        QVERIFY(RemoteImages::decode(png, 1600).isNull());
    }

    void noRedirectToAnotherHost()
    {
        FakeBackend other;
        QVERIFY(other.listen());
        other.on("GET", "/files/a.png", png(twoColourPng()));
        // An address on localhost is allowed when asked for directly, so a refusal here comes from
        // the redirect and not from the address check.
        const QByteArray elsewhere = QStringLiteral("http://localhost:%1/api/files/a.png").arg(other.port()).toUtf8();
        fake->on("GET", "/files/a.png", Response::empty(302).withHeader("Location", elsewhere));
        QSignalSpy finished(images.get(), &RemoteImages::finished);
        BookCover cover(images.get(), QStringLiteral("Dune"), address(QStringLiteral("/files/a.png")), 22);
        cover.show();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!cover.hasImage());
        // The load has already finished, so no request to the second server can still be on its
        // way.
        QCOMPARE(other.requests().size(), 0);
    }

    void noLoaderInstalledShowsTheLetterOnly()
    {
        BookCover cover(nullptr, QStringLiteral("Dune"), address(QStringLiteral("/files/a.png")), 22);
        cover.show();
        QCoreApplication::processEvents(); // shown and painted: with no loader it asks for nothing
        QCOMPARE(fake->requests().size(), 0);
        QVERIFY(!cover.hasImage());
    }
};

QTEST_MAIN(TestBookCover)
#include "tst_bookcover.moc"
