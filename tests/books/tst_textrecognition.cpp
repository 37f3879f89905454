/*
 * Checks how recognised lines become a cover title or a page's text. The first tests feed
 * hand-made lines to the plain functions; the next run the whole tasks with a fake recogniser, and
 * the last ones run Tesseract on pictures drawn here. The path under test for a page is device
 * first, then POST /ai/ocr when the device's lines hold no letters. init() starts a new fake back
 * end for every test row, so request counts begin at zero.
 */
#include "BackendFixture.h"
#include "FakeTextRecognizer.h"
#include "ImageBytes.h"
#include "TaskRunner.h"
#include "TestModules.h"

#include "books/TextRecognition.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;
using Line = platform::RecognizedLine;

namespace {

// Black print on white: each line at its pixel size, one under the other.
QImage printed(QSize size, const QList<QPair<QString, int>> &lines, bool centred = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    // Each line gets a box one and a half times its pixel size, then a gap of half that size. On a
    // picture 500 high with 48 pixel text the first box starts at 62 and is 72 high, so the second
    // starts at 62 + 72 + 24 = 158. Nothing checks that the lines still fit on the picture.
    int y = size.height() / 8;
    for (const auto &[text, pixels] : lines) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        p.setFont(font);
        const int h = pixels * 3 / 2;
        p.drawText(QRect(40, y, size.width() - 80, h), (centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, text);
        y += h + pixels / 2;
    }
    return image;
}

} // namespace

class TstTextRecognition : public QObject, protected BackendFixture
{
    Q_OBJECT

    image::PreparedImage prepared()
    {
        // The raw bytes are what the recogniser should be handed, while the text form and the size
        // are what the request should carry; the tests compare each with these literals.
        return {QByteArray("jpeg-bytes"), QStringLiteral("anBlZy1ieXRlcw=="), 1500, 1000};
    }

private Q_SLOTS:
    void init()
    {
        // When this check fails, Qt Test skips the test function itself, so no test runs without
        // its back end.
        QVERIFY(startBackend());
    }
    void cleanup()
    {
        stopBackend();
    }

    void coverTitle_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("title"); // "" for none
        using F = FakeTextRecognizer;
        // This row and the next fix the lower bound of confidence as inclusive: 0.39 is out, 0.4
        // is in.
        QTest::addRow("confidence 0.39 dropped") << QList<Line>{F::line("Dune", 0.39)} << "";
        QTest::addRow("confidence 0.4 kept") << QList<Line>{F::line("Dune", 0.4)} << "Dune";
        QTest::addRow("one letter dropped") << QList<Line>{F::line("A"), F::line("Emma", 1, 0.2)} << "Emma";
        QTest::addRow("digits dropped") << QList<Line>{F::line("42")} << "";
        // The height limit is relative to the tallest line: 0.07 is exactly 0.7 of 0.10 and stays,
        // while 0.069 in the next row falls below and goes.
        QTest::addRow("0.07 of a 0.10 line kept")
            << QList<Line>{F::line("Big", 1, 0.8, 0.10), F::line("Small", 1, 0.5, 0.07)} << "Big Small";
        QTest::addRow("0.069 of a 0.10 line dropped")
            << QList<Line>{F::line("Big", 1, 0.8, 0.10), F::line("Small", 1, 0.5, 0.069)} << "Big";
        // The third argument is the vertical position and grows upwards, so QUIET at 0.6 comes
        // before RIVER at 0.3 although it is listed second. Both lines are in capitals, so the
        // joined title is re-cased.
        QTest::addRow("capitals, top first") << QList<Line>{F::line("RIVER", 1, 0.3), F::line("QUIET", 1, 0.6)} << "Quiet River";
        QTest::addRow("mixed case unchanged") << QList<Line>{F::line("The Silent", 1, 0.6), F::line("Sea", 1, 0.3)} << "The Silent Sea";
        // One word in lower case is enough to leave the whole title as it was read.
        QTest::addRow("not all capitals unchanged") << QList<Line>{F::line("WAR AND peace")} << "WAR AND peace";
        // Lines at the same height must not be swapped, so the ordering by position has to be
        // stable.
        QTest::addRow("equal centres keep their order")
            << QList<Line>{F::line("Second"), F::line("First")} << "Second First";
        QTest::addRow("lines trimmed") << QList<Line>{F::line("  NIGHT\n")} << "Night";
        QTest::addRow("nothing") << QList<Line>{} << "";
    }
    void coverTitle()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, title);
        const auto guess = coverTitleFromLines(lines);
        // No guess and an empty guess look the same here, which is why "" in the table can stand
        // for none.
        QCOMPARE(guess.value_or(QString()), title);
    }

    void pageText_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("text"); // "" for none
        using F = FakeTextRecognizer;
        QTest::addRow("digits only") << QList<Line>{F::line("12")} << "";
        QTest::addRow("a dash") << QList<Line>{F::line("—")} << "";
        // The blank first and last lines leave no empty lines behind, while the two spaces inside
        // "One  line" are not collapsed.
        QTest::addRow("lines joined, inner spacing kept")
            << QList<Line>{F::line(" "), F::line("One  line"), F::line("two"), F::line("")} << "One  line\ntwo";
        // What counts as a letter is not limited to the Latin alphabet.
        QTest::addRow("Cyrillic") << QList<Line>{F::line("Привет")} << "Привет";
    }
    void pageText()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, text);
        QCOMPARE(pageTextFromLines(lines).value_or(QString()), text);
    }

    void capitalisation()
    {
        // The tab and the newline both begin a new word and are kept as they are. Accented letters
        // change case as well: the last letter of ÉTÉ becomes é, while a word of one capital stays
        // a capital.
        QCOMPARE(capitalizedWords("ÉTÉ À\tPARIS\nNOW"), "Été À\tParis\nNow");
    }

    void deviceTextNeedsNoRequest()
    {
        FakeTextRecognizer device;
        device.lines = {FakeTextRecognizer::line("A page of text")};
        const auto text = run(recognizePageText(prepared(), *client, device));
        // The text from the device is final here: no request goes out, the recogniser gets the
        // image bytes rather than their text form, and its work happens away from the GUI thread.
        QCOMPARE(text.value.value(), "A page of text");
        QCOMPARE(fake->requests().size(), 0);
        QCOMPARE(device.lastImage(), "jpeg-bytes");
        QVERIFY(!device.calledOnGuiThread());
    }

    void noLettersAskTheBackEnd_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("failure");
        // The answer's text is passed on untrimmed, unlike the cover title. A failure of 0 means
        // the call succeeds, and in the 500 row the text cell is not looked at.
        QTest::addRow("read") << Response::data(QJsonObject{{"full_text", "  Page\n"}}) << "  Page\n" << 0;
        QTest::addRow("empty") << Response::data(QJsonObject{{"full_text", ""}}) << "" << 0;
        QTest::addRow("500") << Response::error(500, "x") << "" << 500;
    }
    void noLettersAskTheBackEnd()
    {
        QFETCH(Response, answer);
        QFETCH(QString, text);
        QFETCH(int, failure);
        fake->on("POST", "/ai/ocr", answer);
        FakeTextRecognizer device;
        // Digits alone give no page text, as the "digits only" row of pageText_data() shows, so
        // this device result forces the request.
        device.lines = {FakeTextRecognizer::line("12")};
        const auto outcome = run(recognizePageText(prepared(), *client, device));
        QCOMPARE(fake->count("POST", "/ai/ocr"), 1);
        QCOMPARE(fake->requests().first().json(),
                 (QJsonObject{{"imageBase64", "anBlZy1ieXRlcw=="}, {"imageWidth", 1500}, {"imageHeight", 1000}}));
        if (failure) {
            // The pointer is checked first because the next line dereferences it; a failed QVERIFY
            // leaves the function.
            QVERIFY(outcome.errorAs<ApiError>());
            QVERIFY(*outcome.errorAs<ApiError>() == ApiError::http(500, QStringLiteral("x")));
        } else {
            QCOMPARE(outcome.value.value(), text);
        }
    }

    void coverTitleRunsOffTheGuiThread()
    {
        FakeTextRecognizer device;
        device.lines = {FakeTextRecognizer::line("DUNE")};
        // There are two optionals to open: the outer one holds the task's result, the inner one
        // the guess, which may be absent even when the task succeeds.
        QCOMPARE(run(recognizeCoverTitle("x", device)).value.value().value_or(QString()), "Dune");
        QVERIFY(device.calls() == 1 && !device.calledOnGuiThread());
    }

    // The real engine, on pictures drawn here.
    void tesseractReadsEnglishAndRussian()
    {
        const platform::TesseractRecognizer engine(builtModules());
        // A recogniser module that does not load is a failure, whereas missing language data only
        // skips the test, as that depends on the machine.
        QVERIFY2(engine.moduleError().isEmpty(), qPrintable(engine.moduleError()));
        if (!engine.isAvailable())
            QSKIP("no Tesseract language data on this machine");
        const QImage page = printed({1200, 500}, {{QStringLiteral("The quiet river runs north"), 48},
                                                  {QStringLiteral("Тихая река течёт на север"), 48}});
        const auto lines = engine.recognize(encodeImage(page));
        // The count comes first because the checks below index both lines.
        QCOMPARE(lines.size(), 2);
        // Looking for one word rather than the full sentence lets the test pass when another word
        // on the line is misread.
        QVERIFY2(lines[0].text.contains(QStringLiteral("river")), qPrintable(lines[0].text));
        QVERIFY2(lines[1].text.contains(QStringLiteral("река")), qPrintable(lines[1].text));
        QVERIFY(!lines[0].text.endsWith(QLatin1Char('\n')));
        QVERIFY(lines[0].confidence > 0.5 && lines[0].confidence <= 1.0);
        // Boxes from the lower left: the first line lies higher.
        QVERIFY(lines[0].box.y() > lines[1].box.y());
        // Boxes are fractions of the picture's width and height, so they have to lie within the
        // unit square.
        QVERIFY(QRectF(0, 0, 1, 1).contains(lines[0].box));
    }

    void tesseractGuessesACoverTitle()
    {
        const platform::TesseractRecognizer engine(builtModules());
        QVERIFY2(engine.moduleError().isEmpty(), qPrintable(engine.moduleError()));
        if (!engine.isAvailable())
            QSKIP("no Tesseract language data on this machine");
        // The second line is printed at 36 pixels against 160, far below 0.7 of the tallest line,
        // so it should be dropped and leave DUNE alone, re-cased to Dune.
        const QImage cover = printed({900, 1200}, {{QStringLiteral("DUNE"), 160}, {QStringLiteral("Frank Herbert"), 36}}, true);
        // Tesseract allocates heavily: in the sanitized tree on two busy cores one guess has
        // taken over two minutes.
        const auto guess = run(recognizeCoverTitle(encodeImage(cover), engine), 400000);
        // A run that did not finish has to stop here, before its value is dereferenced.
        QVERIFY(guess.finished);
        QCOMPARE(guess.value->value_or(QString()), "Dune");
    }

    // Without language data, or without the recogniser module, this machine reads nothing and
    // the page goes to the back end.
    void withoutTheEngineTheBackEndIsAsked_data()
    {
        QTest::addColumn<bool>("withModule");
        QTest::addRow("no language data") << true;
        QTest::addRow("no module") << false;
    }
    void withoutTheEngineTheBackEndIsAsked()
    {
        QFETCH(bool, withModule);
        QTemporaryDir empty;
        // The empty folder is always given as the place for language data, and in the "no module"
        // row the loader searches it too. The folder is declared before the engine so that it
        // outlives it.
        const platform::TesseractRecognizer engine(withModule ? builtModules() : platform::ModuleLoader({empty.path()}),
                                                   empty.path());
        QVERIFY(!engine.isAvailable());
        // Missing language data makes the engine unavailable but is not reported as a module
        // error; that text is kept for a module that cannot be loaded.
        QCOMPARE(engine.moduleError().isEmpty(), withModule);
        if (!withModule)
            QVERIFY2(engine.moduleError().contains("vesk-tesseract.so") && engine.moduleError().contains(empty.path()),
                     qPrintable(engine.moduleError()));
        // An engine that is not available returns an empty list instead of failing, and that empty
        // list is what sends recognizePageText() to the back end.
        QVERIFY(engine.recognize(encodeImage(printed({600, 200}, {{QStringLiteral("Hello"), 40}}))).isEmpty());
        fake->on("POST", "/ai/ocr", Response::data(QJsonObject{{"full_text", "from the back end"}}));
        QCOMPARE(run(recognizePageText(prepared(), *client, engine)).value.value(), "from the back end");
    }
};

// Drawing text with QFont and QPainter needs a GUI application object, which this macro creates.
QTEST_MAIN(TstTextRecognition)
#include "tst_textrecognition.moc"
