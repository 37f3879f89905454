/*
 * Takes one picture of a page from a file, the camera, a drop or the clipboard and turns it into a
 * stored page of the book. Every source ends in run(), which prepares the picture, uploads it,
 * recognises its text and adds the page; sources that must first be read pass through
 * fetchAndRun(). m_processing lets one picture through at a time and also selects the visible
 * view, the buttons and the message cycle, so it is changed through setProcessing() alone. The
 * work is done in coroutines that can outlast the sheet, so they check a QPointer to it after
 * waiting.
 */
#include "books/ui/CaptureFlow.h"

#include "books/BooksAPI.h"
#include "books/BooksStore.h"
#include "books/TextRecognition.h"
#include "books/ui/CameraPicker.h"
#include "books/ui/PictureFiles.h"
#include "core/i18n/Localization.h"
#include "core/image/ImagePreparation.h"
#include "core/text/Text.h"
#include "core/time/Clock.h"
#include "platform/BackgroundWork.h"
#include "ui/Buttons.h"
#include "ui/FileChooser.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"
#include "ui/fox/FoxMascot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace vesk::books::ui {
namespace {

using namespace std::chrono_literals;
using vesk::ui::ColorToken;

// The look of the sheet, in one place.
struct Style
{
    static constexpr int spacing = 20;
    static constexpr int padding = 40;
    static constexpr QSize minimum{420, 320};
    static constexpr int symbolSize = 34;
    static constexpr int titleSize = 18;
    static constexpr int hintSize = 14;
    static constexpr int buttonSpacing = 12;
    static constexpr int buttonWidth = 200;
    static constexpr int foxSize = 160;
    static constexpr int messageSize = 17;
    static constexpr int outlineInset = 10;
    static constexpr qreal outlineRadius = 16;
    static constexpr qreal outlineWidth = 2;
};

// Localization keys of the lines shown in turn during the work. They advance by time, not by the
// step run() has reached.
const char *const kMessages[] = {"books.readingPage", "books.spottingWords", "books.checkingFalseFriends"};
constexpr int kMessageCount = int(std::size(kMessages));

// Builds a filter in the form Qt's file dialog expects, such as "Label (*.png *.jpg)", from the
// formats QImageReader can decode here. A pattern shared by several MIME types is listed once.
QString imageNameFilter()
{
    QStringList patterns;
    const QMimeDatabase mimes;
    for (const QByteArray &name : QImageReader::supportedMimeTypes())
        for (const QString &glob : mimes.mimeTypeForName(QString::fromLatin1(name)).globPatterns())
            if (!patterns.contains(glob))
                patterns.append(glob);
    return localized(QStringLiteral("books.imageFiles")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QLabel *iconLabel(const QString &name, int size, ColorToken tint, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    // The tint is fixed in the pixmap's pixels, so the pixmap has to be made anew when the theme
    // changes.
    vesk::ui::followTheme(label, [label, name, size, tint] {
        label->setPixmap(vesk::ui::icons::pixmap(name, vesk::ui::ThemeColor(tint).resolve(), size, label->devicePixelRatioF()));
    });
    return label;
}

} // namespace

// These are localization keys, not texts. The first is for a picture that cannot be fetched or
// prepared, the second for a failed upload, recognition or store, the third for a page whose text
// is blank.
const char *const CaptureFlow::kUnusablePhoto = "books.photoUnusable";
const char *const CaptureFlow::kFailed = "books.pageReadFailed";
const char *const CaptureFlow::kNoText = "books.noTextOnPage";

// The store and the recognizer are kept by address and must outlive each flow that uses these
// services. The module loader is copied into the two camera functions instead.
CaptureServices CaptureServices::standard(BooksStore &store, vesk::ui::ToastCenter &toast,
                                          const platform::TextRecognizer &recognizer,
                                          const platform::ModuleLoader &modules)
{
    CaptureServices s;
    s.store = &store;
    s.client = &store.client();
    s.toast = &toast;
    s.recognizer = &recognizer;
    s.hasCamera = [modules] { return CameraPicker::hasCamera(modules); };
    s.openCamera = [modules](QWidget *from, std::function<void(QByteArray)> picked) {
        CameraPicker::present(from, modules, std::move(picked));
    };
    s.chooseFile = [](QWidget *from, QString folder, std::function<void(QString)> chosen) {
        QFileDialog *dialog = vesk::ui::makeFileChooser(from, localized(QStringLiteral("books.chooseFromLibrary")), folder);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setNameFilter(imageNameFilter());
        // The dialog is the connection's context, so the connection ends with it. Cancelling emits
        // no fileSelected, and `chosen` is then not called.
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString &path) {
            if (!path.isEmpty())
                chosen(path);
        });
        // open() returns at once and the choice arrives later through the signal, when the sheet
        // that asked may already be gone; chooseFile() in the flow guards against that.
        dialog->open();
    };
    return s;
}

CaptureFlow::CaptureFlow(BookWithPages book, CaptureServices services, QObject *receiver,
                         std::function<void(const BookPage &)> onFinished, QWidget *parent)
    : QWidget(parent)
    , m_book(std::move(book))
    , m_services(std::move(services))
    , m_receiver(receiver)
    , m_onFinished(std::move(onFinished))
{
    setObjectName(QStringLiteral("captureFlow"));
    setAcceptDrops(true);
    // Without keyboard focus the area would not get the paste and Escape keys handled in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // The area itself is a stop (a picture is pasted into it): it shows the ring there.
    vesk::ui::setFocusRing(this, true);
    vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, Style::outlineRadius);
    setMinimumSize(Style::minimum);
    // paintEvent fills the whole sheet with an opaque colour: a repaint of it (each change of
    // view) paints nothing of the window beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Style::padding, Style::padding, Style::padding, Style::padding);
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);

    // Choosing a picture.
    auto *choice = new QWidget(m_views);
    auto *column = new QVBoxLayout(choice);
    column->setSpacing(Style::spacing);
    column->addStretch(1);
    column->addWidget(iconLabel(QStringLiteral("photo.badge.plus"), Style::symbolSize, ColorToken::Accent, choice));
    auto *title = vesk::ui::label(titleLine(), Style::titleSize, QFont::Bold, ColorToken::TextPrimary, choice);
    title->setObjectName(QStringLiteral("captureTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = vesk::ui::label(localized(QStringLiteral("books.snapAnyPage")), Style::hintSize, QFont::Normal,
                                 ColorToken::TextSecondary, choice);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Style::buttonSpacing);
    buttons->addStretch(1);
    m_library = new vesk::ui::PrimaryButton(localized(QStringLiteral("books.chooseFromLibrary")), choice);
    m_library->setObjectName(QStringLiteral("captureLibrary"));
    m_photos = new vesk::ui::SecondaryButton(localized(QStringLiteral("books.photos")), choice);
    m_photos->setObjectName(QStringLiteral("capturePhotos"));
    for (QWidget *b : {static_cast<QWidget *>(m_library), static_cast<QWidget *>(m_photos)}) {
        b->setFixedWidth(Style::buttonWidth);
        buttons->addWidget(b);
    }
    // Asked once, while the sheet is built. Without a camera there is no button and m_camera stays
    // null, which setProcessing() and hasCameraButton() test.
    if (m_services.hasCamera && m_services.hasCamera()) {
        m_camera = new vesk::ui::SecondaryButton(localized(QStringLiteral("books.camera")), choice);
        m_camera->setObjectName(QStringLiteral("captureCamera"));
        m_camera->setFixedWidth(Style::buttonWidth);
        buttons->addWidget(m_camera);
        connect(m_camera, &QAbstractButton::clicked, this, &CaptureFlow::openCamera);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_close = new vesk::ui::LinkButton(localized(QStringLiteral("common.close")), vesk::ui::systemFont(14), choice);
    m_close->setObjectName(QStringLiteral("captureClose"));
    column->addWidget(m_close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Both buttons open the same chooser and differ only in the folder passed: an empty one here,
    // the user's Pictures folder for the other.
    connect(m_library, &QAbstractButton::clicked, this, [this] { chooseFile(QString()); });
    connect(m_photos, &QAbstractButton::clicked, this, [this] {
        chooseFile(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (!m_processing)
            vesk::ui::dismiss(this);
    });
    // This view must be added first: setProcessing() switches by number, 0 for the choice and 1
    // for the progress view.
    m_views->addWidget(choice);

    // Working on it.
    auto *progress = new QWidget(m_views);
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setSpacing(Style::spacing);
    progressColumn->addStretch(1);
    m_fox = new vesk::ui::FoxMascot(vesk::FoxMood::Searching, Style::foxSize, false, progress);
    m_fox->setBackdrop(vesk::ui::Theme::color(vesk::ui::ColorToken::CaptureBackdrop)); // the fox paints opaque over it
    progressColumn->addWidget(m_fox, 0, Qt::AlignHCenter);
    m_message = new QLabel(progress);
    m_message->setObjectName(QStringLiteral("captureMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(vesk::ui::systemFont(Style::messageSize, QFont::DemiBold));
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, vesk::ui::Theme::color(vesk::ui::ColorToken::CaptureMessage));
    m_message->setPalette(palette);
    progressColumn->addWidget(m_message);
    progressColumn->addStretch(1);
    m_views->addWidget(progress);

    vesk::ui::followTheme(this, [this] { update(); });
}

// Ends the message cycle's wait. A run() already under way is not stopped; it goes on with its own
// copies and stores the page.
CaptureFlow::~CaptureFlow()
{
    m_messageStop.request_stop();
}

CaptureFlow *CaptureFlow::present(QWidget *host, BookWithPages book, CaptureServices services, QObject *receiver,
                                  std::function<void(const BookPage &)> onFinished)
{
    auto *flow = new CaptureFlow(std::move(book), std::move(services), receiver, std::move(onFinished));
    vesk::ui::Sheet::present(host, flow, vesk::ui::SheetKind::Full);
    // It opens on its first choice, which Enter takes; a paste still reaches the area from there.
    flow->m_library->setFocus(Qt::OtherFocusReason);
    return flow;
}

QString CaptureFlow::titleLine() const
{
    // Names the page about to be added: a book with 3 pages gives number 4. It is read once, when
    // the title label is made.
    return m_book.title + QStringLiteral(" · ")
           + localized(QStringLiteral("books.page"), {{QStringLiteral("num"), qint64(m_book.pages.size()) + 1}});
}

QString CaptureFlow::messageText() const
{
    return m_message->text();
}

bool CaptureFlow::hasCameraButton() const
{
    return m_camera != nullptr;
}

void CaptureFlow::chooseFile(const QString &folder)
{
    if (m_processing || !m_services.chooseFile)
        return;
    // The answer can come after the sheet has closed, and is then dropped. processFile() tests
    // m_processing again, since other work may have begun while the chooser was open.
    QPointer<CaptureFlow> self(this);
    m_services.chooseFile(this, folder, [self](QString path) {
        if (self)
            self->processFile(path);
    });
}

void CaptureFlow::openCamera()
{
    if (m_processing || !m_services.openCamera)
        return;
    QPointer<CaptureFlow> self(this);
    m_services.openCamera(this, [self](QByteArray bytes) {
        if (self)
            self->process(std::move(bytes));
    });
}

// Returns whether the work was started, not whether it succeeded: success is told through
// m_onFinished, failure through a toast. While another picture is in work the bytes are refused,
// not queued.
bool CaptureFlow::process(QByteArray bytes)
{
    if (m_processing)
        return false;
    run(std::move(bytes));
    return true;
}

bool CaptureFlow::processFile(const QString &path)
{
    if (m_processing)
        return false;
    // The path is captured by value, as the file is read on a worker after this call has returned.
    fetchAndRun([path] { return readPictureFile(path); });
    return true;
}

bool CaptureFlow::processMimeData(const QMimeData *data)
{
    if (m_processing)
        return false;
    // The data is examined here, inside the drop or paste event; what goes to the worker is the
    // function returned. An empty one means there is no picture to take, and the caller gets
    // false.
    PictureFetch fetch = pictureFetch(data);
    if (!fetch)
        return false;
    fetchAndRun(std::move(fetch));
    return true;
}

// Gets the bytes on a worker, then passes them to run(). If the sheet goes away during the fetch,
// the picture is given up; once run() has begun, it is carried through without the sheet.
QCoro::Task<> CaptureFlow::fetchAndRun(std::function<std::optional<QByteArray>()> fetch)
{
    setProcessing(true); // a second pick waits for this one
    QPointer<CaptureFlow> self(this);
    QFuture<std::optional<QByteArray>> fetching = platform::runInBackground(std::move(fetch));
    const std::optional<QByteArray> bytes = co_await fetching;
    // Members may be used again only after this test, since the sheet can be destroyed during the
    // wait.
    if (!self)
        co_return;
    if (!bytes) {
        if (m_services.toast)
            m_services.toast->show(Phrase::key(QString::fromLatin1(kUnusablePhoto)), true);
        setProcessing(false);
        co_return;
    }
    // run() switches processing on again at once, without a wait in between. Listeners to
    // processingChanged see false and then true, and the messages start again from the first.
    setProcessing(false);
    run(*bytes);
}

// Goes through four steps in order: prepare, upload, recognise, store. Each leaves its result in
// an optional that stays empty on failure, and an empty one ends the run with a toast. After the
// first wait no member is touched except through `self`.
QCoro::Task<> CaptureFlow::run(QByteArray bytes)
{
    setProcessing(true);
    QPointer<CaptureFlow> self(this);
    // What the rest of the run needs, kept here: the sheet may go away meanwhile (the window
    // closed), and the page is stored all the same.
    BooksStore *store = m_services.store;
    QPointer<vesk::ui::ToastCenter> toast = m_services.toast;
    Q_ASSERT(m_services.client);
    APIClient &client = *m_services.client;
    const platform::TextRecognizer *recognizer = m_services.recognizer;
    const QString bookId = m_book.id;
    QPointer<QObject> receiver = m_receiver;
    const std::function<void(const BookPage &)> onFinished = m_onFinished;

    // Captures by reference, which holds across the waits because these locals live in the
    // coroutine's frame. The toast is shown even when the sheet is gone.
    auto fail = [&](const char *messageKey) {
        if (toast)
            toast->show(Phrase::key(QString::fromLatin1(messageKey)), true);
        if (self)
            self->setProcessing(false);
    };

    // The photo's bytes (tens of MB for a PNG) go to the worker, which lets go of them there:
    // unmapping a large buffer on the GUI thread holds it up.
    QFuture<std::optional<image::PreparedImage>> preparing =
        platform::runInBackground([bytes = std::move(bytes)]() mutable {
            std::optional<image::PreparedImage> prepared = image::preparePagePhoto(bytes);
            bytes = {};
            return prepared;
        });
    const std::optional<image::PreparedImage> prepared = co_await preparing;
    if (!prepared) {
        fail(kUnusablePhoto);
        co_return;
    }

    // An exception is swallowed here and shows only as an empty optional, which is tested below.
    // The same pattern serves the recognition and store steps.
    std::optional<QString> photoUrl;
    try {
        // A cheap shared copy to move from: `prepared` is const and is needed again for the
        // recognition.
        QByteArray jpeg = prepared->jpeg;
        const UploadResult uploaded = co_await BooksAPI::uploadJpeg(std::move(jpeg), client);
        photoUrl = uploaded.url;
    } catch (...) {
    }
    if (!photoUrl) {
        fail(kFailed);
        co_return;
    }

    std::optional<QString> text;
    try {
        image::PreparedImage image = *prepared;
        // Without a recognizer the text stays empty, and the run ends with kFailed like a
        // recognition that threw.
        if (recognizer)
            text = co_await recognizePageText(std::move(image), client, *recognizer);
    } catch (...) {
    }
    // No text, or one far longer than any page (it would weigh on every screen that shows it).
    if (!text || text->size() > kMaxPageTextLength) {
        fail(kFailed);
        co_return;
    }
    // Recognition that worked but found nothing gets its own message, apart from the failures
    // above.
    if (text::isBlank(*text)) {
        fail(kNoText);
        co_return;
    }

    std::optional<BookPage> page;
    try {
        QString id = bookId;
        QString pageText = *text; // as recognised: the blank test alone trims
        std::optional<QString> url = photoUrl;
        page = co_await store->addPage(std::move(id), std::move(pageText), std::move(url));
    } catch (...) {
    }
    if (!page) {
        fail(kFailed);
        co_return;
    }

    // The sheet is dismissed before the receiver is told, so whatever onFinished opens does not
    // come up beneath it. The receiver is tested because it may have been destroyed while the page
    // was being made.
    if (self)
        vesk::ui::dismiss(self);
    if (receiver && onFinished)
        onFinished(*page);
    // Tested anew, because dismissing or onFinished may have destroyed the sheet. If it still
    // exists, this also stops the message cycle.
    if (self)
        self->setProcessing(false);
}

// Steps through the messages until stopped. The token is held by value and belongs to one round of
// work, so a cycle from an earlier round cannot carry on after setProcessing() has made a new
// source.
QCoro::Task<> CaptureFlow::cycleMessages(std::stop_token stop)
{
    QPointer<CaptureFlow> self(this);
    setMessageIndex(0);
    while (!stop.stop_requested()) {
        const bool waited = co_await Clock::instance().sleep(std::chrono::milliseconds(kMessageMs), stop);
        // `self` is tested before the next use of a member, as the sheet may have gone during the
        // sleep.
        if (!waited || !self || stop.stop_requested())
            co_return;
        // Stays on the last message instead of starting over: with three messages the index goes
        // 0, 1, 2 and then min(3, 2) = 2.
        setMessageIndex(std::min(m_messageIndex + 1, kMessageCount - 1));
    }
}

void CaptureFlow::setProcessing(bool processing)
{
    // Returning early on the same value keeps a second call from restarting the messages or
    // emitting the signal twice.
    if (processing == m_processing)
        return;
    m_processing = processing;
    // A stop request cannot be taken back, so the old source is stopped for good and a fresh one
    // made for the next cycle.
    m_messageStop.request_stop();
    m_messageStop = std::stop_source();
    m_library->setEnabled(!processing);
    m_photos->setEnabled(!processing);
    if (m_camera)
        m_camera->setEnabled(!processing);
    m_close->setEnabled(!processing);
    m_views->setCurrentIndex(processing ? 1 : 0);
    if (processing) {
        // Clears the drop outline, which belongs to the choice view.
        setTargeted(false);
        cycleMessages(m_messageStop.get_token());
    }
    update();
    Q_EMIT processingChanged(processing);
}

void CaptureFlow::setMessageIndex(int index)
{
    // The text is set before the index is compared: the first cycle starts at index 0, which may
    // already be the current one, while the label is still empty. The index must lie within
    // kMessages.
    m_message->setText(localized(QString::fromLatin1(kMessages[index])));
    if (index == m_messageIndex)
        return;
    m_messageIndex = index;
    Q_EMIT messageIndexChanged(index);
}

void CaptureFlow::setTargeted(bool targeted)
{
    if (targeted == m_targeted)
        return;
    m_targeted = targeted;
    update();
}

void CaptureFlow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_processing ? vesk::ui::Theme::color(vesk::ui::ColorToken::CaptureBackdrop)
                                    : vesk::ui::ThemeColor(ColorToken::Background).resolve());
    if (!m_targeted)
        return;
    QPen pen(vesk::ui::ThemeColor(ColorToken::Accent).resolve(), Style::outlineWidth);
    // Qt counts dashes in pen widths, so 8 / 2 = 4 units draws dashes and gaps of 8 pixels.
    pen.setDashPattern({8 / Style::outlineWidth, 8 / Style::outlineWidth});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path. Moving the path in by 10 + 1 = 11 puts the outer edge of
    // the line exactly 10 from the border.
    const qreal half = Style::outlineWidth / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(Style::outlineInset + half, Style::outlineInset + half,
                                              -Style::outlineInset - half, -Style::outlineInset - half),
                      Style::outlineRadius, Style::outlineRadius);
}

void CaptureFlow::dragEnterEvent(QDragEnterEvent *event)
{
    // Ignoring the drag here refuses it as a whole; the outline appears only for a drag that could
    // be taken.
    if (m_processing || !offersPicture(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void CaptureFlow::dragMoveEvent(QDragMoveEvent *event)
{
    // What is dragged was tested on entry; only m_processing is asked again, since work may begin
    // while the drag is over the sheet.
    if (m_processing)
        event->ignore();
    else
        event->acceptProposedAction();
}

void CaptureFlow::dragLeaveEvent(QDragLeaveEvent *)
{
    setTargeted(false);
}

void CaptureFlow::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the outline has to be cleared here as well.
    setTargeted(false);
    // Accepting tells the source that reading has begun, not that the picture proved usable.
    if (processMimeData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CaptureFlow::keyPressEvent(QKeyEvent *event)
{
    // Keys the focused child ignores come up to this widget, so pasting works from the buttons
    // too. The key is consumed even if the clipboard holds no picture or one is already in work.
    if (event->matches(QKeySequence::Paste)) {
        processMimeData(QApplication::clipboard()->mimeData());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // As Close, from wherever the focus is in the sheet; not while a picture is read.
        if (!m_processing)
            vesk::ui::dismiss(this);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vesk::books::ui
