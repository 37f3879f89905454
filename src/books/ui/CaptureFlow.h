#pragma once

#include "books/BookRecords.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>

class QLabel;
class QMimeData;
class QStackedWidget;

namespace vesk {
class APIClient;
namespace platform {
class ModuleLoader;
class TextRecognizer;
}
namespace ui {
class RemoteImages;
class ToastCenter;
class FoxMascot;
class SecondaryButton;
class PrimaryButton;
class LinkButton;
}
namespace books {
class BooksStore;
}
} // namespace vesk

// Adding one page to a book from a picture of it: a full-size sheet that takes a file, a camera
// photo, a drop or a paste, then prepares the photo, uploads it, reads its text and stores the
// page. The sheet shows the searching fox while that runs, and a toast when it fails.
namespace vesk::books::ui {

// Where the sheet's pictures and its work come from. The program's are standard(); tests hand
// in their own.
struct CaptureServices
{
    BooksStore *store = nullptr;
    vesk::ui::ToastCenter *toast = nullptr;
    APIClient *client = nullptr; // always given
    // The application's recogniser, which reads pages and guesses cover titles. Without one a
    // page cannot be read and a cover gives no title guess.
    const platform::TextRecognizer *recognizer = nullptr;
    // Loads the book covers the sheets show; none: their letters only.
    vesk::ui::RemoteImages *images = nullptr;
    // Whether a camera is there to offer.
    std::function<bool()> hasCamera;
    // Shows the camera over `from`; calls back once with a photo's JPEG bytes (never on cancel).
    std::function<void(QWidget *from, std::function<void(QByteArray)> picked)> openCamera;
    // Asks for an image file, starting in `folder` ("" anywhere); calls back with its path
    // (never on cancel).
    std::function<void(QWidget *from, QString folder, std::function<void(QString)> chosen)> chooseFile;

    // The file dialog over Qt's image types, the camera of the media module in `modules`.
    static CaptureServices standard(BooksStore &store, vesk::ui::ToastCenter &toast,
                                    const platform::TextRecognizer &recognizer,
                                    const platform::ModuleLoader &modules);
};

class CaptureFlow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMessageMs = 1400;
    // The keys of the failure texts, in the interface language.
    static const char *const kUnusablePhoto;
    static const char *const kFailed;
    static const char *const kNoText;

    // `onFinished` gets the new page once the sheet is dismissed, only while `receiver` lives
    // (a screen that is gone gets nothing; the page is stored all the same).
    CaptureFlow(BookWithPages book, CaptureServices services, QObject *receiver,
                std::function<void(const BookPage &)> onFinished, QWidget *parent = nullptr);
    ~CaptureFlow() override;

    bool isProcessing() const { return m_processing; }
    int messageIndex() const { return m_messageIndex; }
    bool isTargeted() const { return m_targeted; }
    QString titleLine() const;
    QString messageText() const;
    bool hasCameraButton() const;

    // Runs the pipeline on one picture's bytes; false (nothing done) while a run is going on.
    bool process(QByteArray bytes);
    // Reads a chosen file off the GUI thread (a regular local file of at most 40 MB) and runs
    // the pipeline on it; false while a run is going on.
    bool processFile(const QString &path);
    // What a drop or a paste would run: image data (an image without a file format is encoded
    // off the GUI thread), else the first local file (see pictureFetch()). False when the data
    // holds neither or a run is going on.
    bool processMimeData(const QMimeData *data);

    // Presents the sheet full-size over `host`.
    static CaptureFlow *present(QWidget *host, BookWithPages book, CaptureServices services, QObject *receiver,
                                std::function<void(const BookPage &)> onFinished);

Q_SIGNALS:
    void processingChanged(bool processing);
    void messageIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> run(QByteArray bytes);
    // Gets a picture's bytes off the GUI thread (a file read, an image encoded), then runs the
    // pipeline on them.
    QCoro::Task<> fetchAndRun(std::function<std::optional<QByteArray>()> fetch);
    QCoro::Task<> cycleMessages(std::stop_token stop);
    void setProcessing(bool processing);
    void setTargeted(bool targeted);
    void setMessageIndex(int index);
    void chooseFile(const QString &folder);
    void openCamera();

    BookWithPages m_book;
    CaptureServices m_services;
    QPointer<QObject> m_receiver;
    std::function<void(const BookPage &)> m_onFinished;
    bool m_processing = false;
    bool m_targeted = false;
    int m_messageIndex = 0;
    std::stop_source m_messageStop;

    QStackedWidget *m_views = nullptr;
    QLabel *m_message = nullptr;
    vesk::ui::FoxMascot *m_fox = nullptr;
    vesk::ui::PrimaryButton *m_library = nullptr;
    vesk::ui::SecondaryButton *m_photos = nullptr;
    vesk::ui::SecondaryButton *m_camera = nullptr;
    vesk::ui::LinkButton *m_close = nullptr;
};

} // namespace vesk::books::ui
