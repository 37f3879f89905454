/*
 * Drives the sheet that turns a picture into a book page, with scripted answers in place of a
 * server. init loads book b1 with four pages and clears the request log. A test then scripts its
 * answers, opens the sheet through present, feeds it bytes, a file, a paste, a drop or a camera
 * photo, and waits for a page in finished or for processing to end. A good run uploads the
 * picture, takes its text from the recognizer or, when that finds none, from /ai/ocr, and posts
 * the page. Waiting messages move on as a test advances the virtual clock.
 */
#include "BookFixture.h"
#include "BookScreenFixture.h"
#include "ImageBytes.h"
#include "TaskRunner.h"

#include "books/TextRecognition.h"
#include "books/ui/CaptureFlow.h"
#include "core/i18n/QtTranslations.h"
#include "core/time/Clock.h"
#include "platform/ModuleLoader.h"
#include "ui/Keyboard.h"
#include "ui/Theme.h"
#include "ui/fox/FoxMascot.h"

#include "RoundTrip.h"

#include <QApplication>
#include <QClipboard>
#include <QBuffer>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;
using vesk::books::ui::CaptureFlow;
using vesk::books::ui::CaptureServices;

namespace {

// A photo is decoded, turned, scaled and encoded on a worker before its requests go out: in the
// sanitizer tree on a busy machine that takes well over ten seconds.
constexpr int kProcessed = 60000;
const QString kUnusablePhotoText = QStringLiteral("Couldn't use that photo. Please try again.");

// The picture is lopsided on purpose, so that a turn can be seen: at 3000 x 2000 the black band
// covers x from 0 to 749 and the rest is white.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(0, 0, w / 4, h, Qt::black); // a dark band at the left as stored
    return image;
}

// An EXIF segment with one Orientation entry, right after SOI.
QByteArray withOrientation(QByteArray jpeg, quint16 orientation)
{
    // The explicit length keeps the zero bytes in the literal; without it the array would end at
    // the first of them. MM announces high byte first, which is the order the orientation is
    // appended in.
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01", 18);
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    // Two zeros fill the entry's value field up to four bytes, and the other four say that no
    // further directory follows.
    tiff += QByteArray(6, '\0');
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker. The payload is 6 + 18 +
    // 2 + 6 = 32 bytes, so 34 is written, high byte first.
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    jpeg.insert(2, segment + payload);
    return jpeg;
}

// The image bytes of an upload's multipart body.
QImage uploadedImage(const RecordedRequest &r)
{
    // The first empty line ends the part's headers, and adding 4 steps over its two line breaks.
    // The end is searched from the back, so that a similar run of bytes inside the picture does
    // not cut it short. This holds for a body with a single part.
    const qsizetype start = r.body.indexOf("\r\n\r\n") + 4;
    const qsizetype end = r.body.lastIndexOf("\r\n--");
    return QImage::fromData(r.body.mid(start, end - start));
}

// Pages p1 to p4 carry the numbers 1 to 4, which is why the tests expect the next page to be
// number 5.
QJsonArray fourPages()
{
    QJsonArray pages;
    for (int i = 1; i <= 4; ++i)
        pages.append(pageJson(QStringLiteral("p%1").arg(i), "b1", i));
    return pages;
}

// Drag data that counts how often its contents are asked for.
class CountingMimeData : public QMimeData
{
public:
    // Mutable because retrieveData, which counts here, is const.
    mutable int fetched = 0;

protected:
    // Reading data() or imageData() comes through here, while asking which formats are on offer
    // does not. A handler can therefore decide on a drag and leave the count at 0.
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        ++fetched;
        return QMimeData::retrieveData(format, type);
    }
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    // Qt removes the filter when the counter is destroyed, so a counter on the stack may go before
    // the widget it watches.
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints as usual while it is counted.
        return false;
    }
};

} // namespace

// The fixture supplies what is used here without a declaration, such as host, store, fake,
// recognizer and toasts. One object runs all the tests, so state that must not carry over is set
// again in init.
class TstCaptureFlow : public QObject, BookScreenFixture
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    // Built on a reference to clock, so it has to be destroyed first; cleanup resets the two in
    // that order.
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<QObject> screen; // the screen that asked for the page
    QList<BookPage> finished;
    bool sheetOpenAtFinish = true;
    int cameraOpened = 0;
    bool withCamera = false;

    CaptureServices services()
    {
        CaptureServices s = bedServices();
        s.hasCamera = [this] { return withCamera; };
        s.openCamera = [this](QWidget *, std::function<void(QByteArray)> picked) {
            ++cameraOpened;
            picked(encodeImage(photo(800, 600)));
        };
        return s;
    }

    // Needs b1 in the store, because the detail is dereferenced unchecked; init sees to that. The
    // callback notes whether the sheet is still visible when the page arrives, and looks the flow
    // up again since it may be gone by then; a missing flow counts as closed.
    CaptureFlow *present()
    {
        const BookWithPages *book = store->detail("b1");
        return CaptureFlow::present(host.get(), *book, services(), screen.get(), [this](const BookPage &page) {
            const CaptureFlow *flow = host->findChild<CaptureFlow *>();
            sheetOpenAtFinish = flow && flow->isVisible();
            finished.append(page);
        });
    }

    // The recognizer finds a line of text between two empty ones. aPageIsStoredAndHandedOn relies
    // on this to see that just "A page" is posted, without the blank lines.
    void scriptSuccess()
    {
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "https://files/p.jpg"}}));
        fake->on("POST", "/books/:id/pages", Response::data(pageJson("p5", "b1", 5, {{"text", "\nA page\n"}})));
        recognizer.lines = {FakeTextRecognizer::line(""), FakeTextRecognizer::line("A page"), FakeTextRecognizer::line("")};
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        QVERIFY(setUpBed(QSize(1000, 700)));
        screen = std::make_unique<QObject>();
        // The count of 4 in the list and the four pages of the detail have to agree, as tests
        // check both going up to 5.
        fake->enqueue("GET", "/books", Response::data(QJsonArray{bookJson("b1", {{"page_count", 4}})}));
        fake->enqueue("GET", "/books/:id", Response::data(detailJson("b1", fourPages())));
        QVERIFY(run(store->load(false)).ok());
        QVERIFY(run(store->loadDetail("b1", false)).ok());
        // Drops the two loads from the log, so that tests expecting no request at all can count
        // from zero.
        fake->clearRequests();
        finished.clear();
        cameraOpened = 0;
        withCamera = false;
    }
    void cleanup()
    {
        // The reverse of init: the fixture's objects go while the screen and the clock they may
        // still refer to exist.
        tearDownBed();
        screen.reset();
        scoped.reset();
        clock.reset();
    }

    void idleViewNamesTheNextPage()
    {
        CaptureFlow *flow = present();
        QCOMPARE(flow->titleLine(), "Book b1 · Page 5");
        QVERIFY(!flow->hasCameraButton());
        // The button must not exist at all, rather than be there and hidden.
        QVERIFY(!flow->findChild<QWidget *>("captureCamera"));
        QVERIFY(flow->findChild<QWidget *>("captureLibrary")->isVisible());
    }

    // The sheet opens on its first choice; Escape closes it as its Close does, wherever the
    // focus is in it; Shift+Tab reaches the area a picture is pasted into, and the area shows
    // the ring.
    void escapeClosesFromAnyStop_data()
    {
        // The number of Tab presses after Shift+Tab has moved the focus to the area, so 0 stays on
        // the area and 3 ends on Close.
        QTest::addColumn<int>("tabs");
        QTest::addRow("the area") << 0;
        QTest::addRow("Choose a File") << 1;
        QTest::addRow("Photos") << 2;
        QTest::addRow("Close") << 3;
    }
    void escapeClosesFromAnyStop()
    {
        QFETCH(int, tabs);
        // Without an active window QApplication::focusWidget() is null, and the key presses below
        // would have no target.
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        // The pointer turns null when the sheet is deleted, so the wait below asks for more than a
        // hidden sheet.
        QPointer<CaptureFlow> flow = present();
        QCOMPARE(QApplication::focusWidget()->objectName(), "captureLibrary");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), flow.data());
        QCOMPARE(vesk::ui::FocusRing::instance().ringed(), flow.data());
        // Indexed by the number of Tabs: the sheet itself is the pasting area and comes first, and
        // two Tabs lead to capturePhotos.
        const QStringList stops{"captureFlow", "captureLibrary", "capturePhotos", "captureClose"};
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), stops.at(tabs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!flow);
        QVERIFY(fake->requests().isEmpty());
    }

    // In Russian the choice speaks Russian, and so does the file chooser, whose labels are Qt's
    // own.
    void theChoiceFollowsTheInterfaceLanguage()
    {
        Localization::shared().setCurrentLang(AppLang::ru);
        // The language is shared by all the tests, and a failing check returns at once, so the way
        // back to English is left to a guard.
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        QtTranslations qtTexts(Localization::shared());
        QVERIFY(qtTexts.isInstalled());
        CaptureFlow *flow = present();
        QCOMPARE(flow->findChild<QAbstractButton *>("capturePhotos")->text(), "Фото");
        QCOMPARE(flow->findChild<QAbstractButton *>("captureLibrary")->text(), "Выбрать файл");

        QTemporaryDir folder;
        QFile picture(folder.filePath("page.jpg"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        // The length matters: these 13 characters are the size the chooser has to show in Russian
        // at the end.
        QCOMPARE(picture.write("thirteen byte"), 13);
        picture.close();
        // The standard services are used here in place of those from services(), because the real
        // file chooser is what is looked at.
        const CaptureServices standard = CaptureServices::standard(*store, *toasts, recognizer, platform::ModuleLoader());
        standard.chooseFile(flow, folder.path(), [](const QString &) {});
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = host->window()->findChild<QFileDialog *>()));
        const auto dialogCloses = qScopeGuard([dialog] { dialog->close(); });
        QCOMPARE(dialog->findChild<QLabel *>("lookInLabel")->text(), QCoreApplication::translate("QFileDialog", "Look in:"));
        // An untranslated text comes back from translate() unchanged, so the comparison above
        // would also hold with no translation loaded. This one rules that out.
        QVERIFY(dialog->findChild<QLabel *>("lookInLabel")->text() != "Look in:");
        QCOMPARE(dialog->labelText(QFileDialog::Reject), "Отмена");
        // The size column too, which Qt writes in the system's locale.
        auto *details = dialog->findChild<QTreeView *>("treeView");
        QVERIFY(details);
        // Finds the file's row by its name in column 0 and returns column 1, the size. The
        // dialog's model fills in the background, so the result is empty until the row is there,
        // and the caller keeps asking.
        const auto sizeShown = [details] {
            const QAbstractItemModel *files = details->model();
            const QModelIndex shown = details->rootIndex();
            for (int row = 0; row < files->rowCount(shown); ++row)
                if (files->index(row, 0, shown).data().toString() == "page.jpg")
                    return files->index(row, 1, shown).data().toString();
            return QString();
        };
        QTRY_COMPARE(sizeShown(), "13 байт");
    }

    void aPageIsStoredAndHandedOn()
    {
        scriptSuccess();
        CaptureFlow *flow = present();
        // Orientation 6 asks for a quarter turn clockwise: 3000 x 2000 as stored becomes 2000 x
        // 3000 upright, and the left edge becomes the top.
        QVERIFY(flow->process(withOrientation(encodeImage(photo(3000, 2000)), 6)));
        QVERIFY(flow->isProcessing());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
        QCOMPARE(finished.first().id, "p5");
        QVERIFY(!sheetOpenAtFinish); // dismissed before the page is handed on

        const RecordedRequest upload = fake->requests("POST", "/books/upload").first();
        const QImage sent = uploadedImage(upload);
        QVERIFY(sent.width() <= 1500);
        QVERIFY(sent.height() > sent.width()); // turned upright
        // In an unturned picture the middle column is white, a gray of 255. The limit of 80
        // instead of 0 leaves room for what scaling and JPEG do to black.
        QVERIFY(qGray(sent.pixel(sent.width() / 2, 5)) < 80); // the band now runs along the top
        const auto pages = fake->requests("POST", "/books/b1/pages");
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().json(), (QJsonObject{{"text", "A page"}, {"photoUrl", "https://files/p.jpg"}}));
        // The new page has to show in the loaded detail and in the list's count alike, each going
        // from 4 to 5.
        QCOMPARE(store->detail("b1")->pages.size(), 5);
        QCOMPARE(store->books().first().pageCount.value(), 5);
        QVERIFY(!recognizer.calledOnGuiThread());
        // Read below the GUI thread's priority, so that a busy machine still runs the window first.
        QCOMPARE(recognizer.lastNice(), std::min(19, platform::currentThreadNice() + platform::kBackgroundNice));
        QTRY_VERIFY(!host->findChild<CaptureFlow *>());
    }

    // The searching fox stands on the white of the working view, also in the dark appearance.
    void theWorkingViewIsWhite_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void theWorkingViewIsWhite()
    {
        QFETCH(bool, dark);
        vesk::ui::Theme::instance().setAppearance(dark ? vesk::ui::Appearance::Dark : vesk::ui::Appearance::Light);
        // The delay keeps the working view up while it is grabbed, and the error then ends the
        // run.
        fake->on("POST", "/books/upload", Response::error(500, "x").withDelay(Millis(300)));
        CaptureFlow *flow = present();
        flow->process(encodeImage(photo(400, 300)));
        auto *fox = flow->findChild<vesk::ui::FoxMascot *>();
        QVERIFY(fox && fox->isVisible());
        const QImage shown = flow->grab().toImage();
        const QPoint corner = fox->mapTo(flow, QPoint(2, 2));
        // The theme is shared, so it goes back to light before the comparisons, which leave the
        // test at once when they fail. The picture taken above is not affected.
        vesk::ui::Theme::instance().setAppearance(vesk::ui::Appearance::Light);
        QCOMPARE(QColor(shown.pixel(corner)), QColor(Qt::white));
        // The point above lies inside the fox's own rectangle; this one is 20 pixels to its left,
        // on the view around it. Both have to be white, or the fox would stand in a visible box.
        QCOMPARE(QColor(shown.pixel(fox->mapTo(flow, QPoint(-20, 2)))), QColor(Qt::white));
        QTRY_VERIFY_WITH_TIMEOUT(!flow->isProcessing(), kProcessed);
    }

    // The sheet paints every pixel of itself (it changes views, the theme changes): the screen
    // beneath is not painted again for it.
    void aRepaintLeavesTheScreenBeneath()
    {
        CaptureFlow *flow = present();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QTRY_VERIFY(flow->isVisible());
        // Attached after the window is exposed, so that its first painting is not counted.
        PaintCounter beneath(host.get());
        // repaint() paints before it returns, unlike update(), so the count can be read on the
        // next line.
        flow->repaint();
        QCOMPARE(beneath.paints, 0);
    }

    void blankLinesOfTheTextAreKept()
    {
        // The device found nothing; the back end's text is stored exactly as it came.
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}));
        fake->on("POST", "/ai/ocr", Response::data(QJsonObject{{"full_text", "\n\nText\n"}}));
        fake->on("POST", "/books/:id/pages", Response::data(pageJson("p5", "b1", 5)));
        CaptureFlow *flow = present();
        flow->process(encodeImage(photo(400, 300)));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
        QCOMPARE(fake->requests("POST", "/books/b1/pages").first().json().value("text").toString(), "\n\nText\n");
    }

    void failures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toast");
        // A picture that cannot be decoded fails before anything is sent, hence 0. In the other
        // rows the upload goes out even when it is the text or the page that fails.
        QTest::addColumn<int>("uploads");
        const QString failed = "Something went wrong reading that page. Please try again.";
        QTest::addRow("upload 500") << "upload" << "en" << failed << 1;
        QTest::addRow("recognition 500") << "ocr" << "en" << failed << 1;
        QTest::addRow("page 500") << "page" << "en" << failed << 1;
        QTest::addRow("blank text") << "blank" << "en" << "Couldn't find any text on that page. Try again with better lighting." << 1;
        QTest::addRow("undecodable") << "bytes" << "en" << kUnusablePhotoText << 0;
        // Far more than a page holds: not stored.
        QTest::addRow("back end's text too long") << "long" << "en" << failed << 1;
        QTest::addRow("device's text too long") << "long on device" << "en" << failed << 1;
        // The texts follow the interface language, also one still on screen when it changes.
        QTest::addRow("undecodable, in Russian") << "bytes" << "ru" << "Не удалось использовать это фото. Попробуйте ещё раз." << 0;
        QTest::addRow("page 500, in Russian") << "page" << "ru" << "Не удалось прочитать страницу. Попробуйте ещё раз." << 1;
        QTest::addRow("blank text, in Russian") << "blank" << "ru"
                                                << "На этой странице не найден текст. Попробуйте ещё раз при лучшем освещении." << 1;
        QTest::addRow("undecodable, then Russian") << "bytes" << "en, then ru" << "Не удалось использовать это фото. Попробуйте ещё раз."
                                                   << 0;
        QTest::addRow("page 500, then Russian") << "page" << "en, then ru" << "Не удалось прочитать страницу. Попробуйте ещё раз." << 1;
    }
    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, language);
        QFETCH(QString, toast);
        QFETCH(int, uploads);
        // The "en, then ru" rows start in English here and change language once the toast is up.
        Localization::shared().setCurrentLang(language == "ru" ? AppLang::ru : AppLang::en);
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        fake->on("POST", "/books/upload", failing == "upload" ? Response::error(500, "x") : Response::data(QJsonObject{{"url", "u"}}));
        // One character over the limit, the shortest text that must be refused.
        const QString tooLong = QString(kMaxPageTextLength + 1, QLatin1Char('a'));
        fake->on("POST", "/ai/ocr", failing == "ocr" ? Response::error(500, "x")
                                    : Response::data(QJsonObject{{"full_text", failing == "long" ? tooLong : " \n "}}));
        fake->on("POST", "/books/:id/pages", failing == "page" ? Response::error(500, "x") : Response::data(pageJson("p5", "b1", 5)));
        // With text from the device the run gets past /ai/ocr, whose answer in this row is blank
        // and would end it before the page is posted.
        if (failing == "page")
            recognizer.lines = {FakeTextRecognizer::line("Text")};
        if (failing == "long on device")
            recognizer.lines = {FakeTextRecognizer::line(tooLong)};
        CaptureFlow *flow = present();
        flow->process(failing == "bytes" ? QByteArray("not an image") : encodeImage(photo(400, 300)));
        QTRY_VERIFY_WITH_TIMEOUT(!flow->isProcessing(), kProcessed);
        if (language == "en, then ru") {
            Localization::shared().setCurrentLang(AppLang::ru); // English comes back with `english`
            toasts->sayAgain();
        }
        QCOMPARE(toastText(), toast);
        QVERIFY(toasts->current()->isError);
        QCOMPARE(fake->count("POST", "/books/upload"), uploads);
        // Just the page row gets as far as posting. Blank and overlong texts have to be stopped
        // before that request, not by its answer.
        QCOMPARE(fake->count("POST", "/books/b1/pages"), failing == "page" ? 1 : 0);
        QVERIFY(finished.isEmpty());
        QCOMPARE(store->detail("b1")->pages.size(), 4);
        QCOMPARE(host->findChild<CaptureFlow *>(), flow); // still open for another try
    }

    void unusableFilesSendNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("a FIFO") << "fifo";
        QTest::addRow("200 MB") << "large";
        QTest::addRow("missing") << "missing";
        QTest::addRow("a folder") << "folder";
    }
    void unusableFilesSendNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("photo.jpg");
        if (kind == "fifo") {
            // Opening a FIFO for reading blocks until a writer comes, and none ever does here, so
            // a plain open would leave the run hanging until the wait below gives up.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(200LL * 1024 * 1024)); // sparse: no real writing
        } else if (kind == "folder") {
            path = dir.path();
        }
        CaptureFlow *flow = present();
        // True means that the run was started, not that the file is good: what is wrong with the
        // file turns up later, as a toast.
        QVERIFY(flow->processFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!flow->isProcessing(), kProcessed);
        QCOMPARE(toastText(), kUnusablePhotoText);
        QCOMPARE(fake->requests().size(), 0);
    }

    void aChosenFileRuns()
    {
        scriptSuccess();
        QTemporaryDir dir;
        QFile file(dir.filePath("page.png"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // PNG, so that a chosen file is shown to work without being a JPEG.
        file.write(encodeImage(photo(600, 800), "PNG"));
        // Closing writes out what is still buffered, before the flow reads the file by its path.
        file.close();
        CaptureFlow *flow = present();
        QVERIFY(flow->processFile(file.fileName()));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
    }

    void messagesFollowVirtualTime()
    {
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}).withDelay(Millis(60000)));
        CaptureFlow *flow = present();
        flow->process(encodeImage(photo(400, 300)));
        QCOMPARE(flow->messageIndex(), 0);
        QCOMPARE(flow->messageText(), "Reading the page…");
        // Each message stays for 1400 ms: index 0 still at 1399, 1 at 1400 and 2 at 2800. Another
        // 7200 ms change nothing, since the third message is the last and does not wrap round to
        // the first.
        QVERIFY(clock->advanceOnceAsleep(1, Millis(1399)));
        QCOMPARE(flow->messageIndex(), 0);
        clock->advance(Millis(1));
        QTRY_COMPARE(flow->messageIndex(), 1);
        clock->advance(Millis(1400));
        QTRY_COMPARE(flow->messageIndex(), 2);
        QCOMPARE(flow->messageText(), "Checking for false friends…");
        clock->advance(Millis(7200));
        QVERIFY(nextTurn());
        QCOMPARE(flow->messageIndex(), 2);
    }

    void aSecondRunStartsAtTheFirstMessage()
    {
        // This answer stands for any number of uploads. The enqueued one below is used up first,
        // so it goes to the first run and this one to the second.
        fake->on("POST", "/books/upload", Response::error(500, "x"));
        // The first run's failure waits until its messages have moved on.
        fake->enqueue("POST", "/books/upload", Response::error(500, "x").heldBack());
        CaptureFlow *flow = present();
        flow->process(encodeImage(photo(400, 300)));
        // 3000 ms is past both changes, at 1400 and at 2800, so the first run reaches index 2.
        QVERIFY(clock->advanceOnceAsleep(1, Millis(3000)));
        QTRY_COMPARE(flow->messageIndex(), 2);
        // The upload has to have arrived before the release, or there would be no held answer to
        // let go.
        QTRY_COMPARE_WITH_TIMEOUT(fake->heldCount(), 1, kProcessed);
        fake->releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!flow->isProcessing(), kProcessed);
        flow->process(encodeImage(photo(400, 300)));
        // Read right after the start, with no time passed: an index left over from the first run
        // would still be 2.
        QCOMPARE(flow->messageIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!flow->isProcessing(), kProcessed);
    }

    void dropsAndPastes()
    {
        scriptSuccess();
        // The delay keeps the first run going long enough for the second picture to be refused.
        fake->on("POST", "/books/upload", Response::data(QJsonObject{{"url", "u"}}).withDelay(Millis(300)));
        CaptureFlow *flow = present();

        QMimeData remote;
        remote.setUrls({QUrl("https://example.com/page.jpg")});
        // A web address is turned down at once and starts no run, so the picture is not fetched
        // from the network.
        QVERIFY(!flow->processMimeData(&remote));
        QVERIFY(!flow->isProcessing());

        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            // The file is closed when it goes out of scope at the end of each pass, so its bytes
            // are on disk before the drop.
            QFile file(dir.filePath(QStringLiteral("p%1.jpg").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(encodeImage(photo(400, 300)));
            paths.append(file.fileName());
        }
        QMimeData three;
        three.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])});
        // Several files are accepted as one drop but make one run: the count at the end is one
        // upload, not three.
        QVERIFY(flow->processMimeData(&three));
        QMimeData image;
        image.setImageData(photo(300, 300));
        QVERIFY(!flow->processMimeData(&image)); // refused while the first runs
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
        QCOMPARE(fake->count("POST", "/books/upload"), 1);
    }

    // Opened on its first choice, the sheet still takes a picture pasted with Ctrl+V.
    void aPasteFromTheFirstChoiceReachesTheArea()
    {
        scriptSuccess();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        present();
        QApplication::clipboard()->setImage(photo(300, 300));
        QCOMPARE(QApplication::focusWidget()->objectName(), "captureLibrary");
        // The key goes to the button that has the focus, not to the sheet, so the paste has to
        // find its way from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
        QCOMPARE(fake->count("POST", "/books/upload"), 1);
    }

    void aDragHoverOutlinesTheSheet_data()
    {
        // True offers encoded bytes under image/jpeg, false a QImage held by the program; the
        // sheet has to take both.
        QTest::addColumn<bool>("asFile");
        QTest::addRow("JPEG data") << true;
        QTest::addRow("an image of the program") << false;
    }
    void aDragHoverOutlinesTheSheet()
    {
        QFETCH(bool, asFile);
        scriptSuccess();
        CaptureFlow *flow = present();
        // The data itself is fetched only when dropped: another program may be asked for a
        // picture of many megabytes.
        CountingMimeData data;
        if (asFile)
            data.setData("image/jpeg", encodeImage(photo(100, 100)));
        else
            data.setImageData(photo(100, 100));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(flow, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(flow->isTargeted());
        QDragMoveEvent move(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(flow, &move);
        QVERIFY(move.isAccepted());
        // Neither the enter nor the move may have read the contents; both have to decide by the
        // formats alone.
        QCOMPARE(data.fetched, 0);
        QDragLeaveEvent leave;
        QApplication::sendEvent(flow, &leave);
        QVERIFY(!flow->isTargeted());

        QMimeData text;
        text.setText("words");
        QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(flow, &refused);
        QVERIFY(!refused.isAccepted());
        QVERIFY(!flow->isTargeted());

        // The leave ended the first hover, so a new enter comes before the drop. No leave follows
        // a drop, which must therefore clear the outline itself.
        QApplication::sendEvent(flow, &enter);
        QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(flow, &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(!flow->isTargeted());
        QVERIFY(flow->isProcessing());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
        // What was read is the dropped picture, whichever form it came in.
        QCOMPARE(QImage::fromData(recognizer.lastImage()).size(), QSize(100, 100));

    }

    void aCameraPhotoRunsThePipeline()
    {
        withCamera = true;
        scriptSuccess();
        CaptureFlow *flow = present();
        QVERIFY(flow->hasCameraButton());
        QTest::mouseClick(flow->findChild<QAbstractButton *>("captureCamera"), Qt::LeftButton);
        QCOMPARE(cameraOpened, 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kProcessed);
    }

    void aScreenThatIsGoneGetsNothing()
    {
        scriptSuccess();
        CaptureFlow *flow = present();
        flow->process(encodeImage(photo(400, 300)));
        // The screen goes while the run is under way. The page must still be stored, but the
        // callback tied to the screen must not run.
        screen.reset();
        QTRY_COMPARE_WITH_TIMEOUT(store->detail("b1")->pages.size(), 5, kProcessed);
        // That nothing comes cannot be waited for, so a round trip after the page is stored gives
        // a late callback its chance to show.
        QVERIFY(roundTrip(*fake, *client));
        QVERIFY(finished.isEmpty());
    }
};

QTEST_MAIN(TstCaptureFlow)
#include "tst_captureflow.moc"
