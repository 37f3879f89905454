/*
 * Shows a sheet that creates a book from a title and an optional cover photo. A picked picture
 * goes to runPick(), which prepares, previews and uploads it, while guessTitle() looks for a title
 * in the same bytes. create() sends the title with the URL of the last uploaded cover. m_uploading
 * and m_creating mark the two long jobs, and refresh() derives the button and the tile from them
 * and the title, so it must follow a change to either flag. The jobs are coroutines that can
 * outlive the sheet, so they check a QPointer after waiting before they touch members.
 */
#include "books/ui/CreateBookSheet.h"

#include "books/BooksAPI.h"
#include "books/BooksStore.h"
#include "books/TextRecognition.h"
#include "core/i18n/Localization.h"
#include "core/image/ImagePreparation.h"
#include "core/text/Text.h"
#include "platform/BackgroundWork.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"
#include "ui/VQField.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>

namespace vesk::books::ui {
namespace {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

struct Style
{
    static constexpr QSize tile{64, 86};
    static constexpr int tileRadius = 12;
    static constexpr int cameraSize = 22;
    static constexpr int spacing = 18;
    static constexpr int rowSpacing = 14;
    static constexpr int padding = 20;
    static constexpr qreal hintSize = 13;
    static constexpr qreal headerSize = 17;
};

} // namespace

// The cover tile: the preview, a camera symbol without one, a spinner while uploading.
class CoverTile : public vesk::ui::HoverButton
{
public:
    explicit CoverTile(QWidget *parent)
        : HoverButton(parent)
    {
        setObjectName(QStringLiteral("coverTile"));
        setFixedSize(Style::tile);
        setAccessibleName(localized(QStringLiteral("books.coverPickerHeader")));
    }
    // A null image takes the preview away and brings the camera symbol back.
    void setPreview(const QImage &image)
    {
        m_preview = image;
        update();
    }
    const QImage &preview() const { return m_preview; }
    // While it uploads the tile takes no picture and offers no menu, but it stays enabled: it
    // keeps the focus a paste gave it, and Tab goes on from it to the title.
    void setUploading(bool uploading)
    {
        m_uploading = uploading;
        setCursor(uploading ? Qt::ArrowCursor : Qt::PointingHandCursor);
        update();
    }
    bool isUploading() const { return m_uploading; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const vesk::ui::CardStyle tile{.radius = Style::tileRadius, .fill = ColorToken::Border};
        vesk::ui::paintCard(p, QRectF(rect()), tile);
        // The clip uses the same style as the card painted above, so a photo gets the card's
        // rounded corners.
        p.setClipPath(vesk::ui::cardOutline(QRectF(rect()), tile));
        if (m_uploading) {
            vesk::ui::Spinner::paintSpinner(p, QRectF(rect().center() - QPointF(10, 10), QSizeF(20, 20)),
                                            ThemeColor(ColorToken::TextSecondary).resolve());
            // Keeps the spinner turning by requesting the next paint from this one; it stops once
            // m_uploading is false.
            update();
            return;
        }
        if (!m_preview.isNull()) {
            // The photo keeps its proportions and may overhang the tile, where the clip cuts it:
            // 200 × 100 becomes 172 × 86 on the 64 × 86 tile, so the sides are lost.
            const QSizeF size = QSizeF(m_preview.size()).scaled(QSizeF(rect().size()), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(QPointF(rect().center()) - QPointF(size.width() / 2, size.height() / 2), size), m_preview);
            return;
        }
        const QRectF icon(QPointF(rect().center()) - QPointF(Style::cameraSize / 2.0, Style::cameraSize / 2.0),
                          QSizeF(Style::cameraSize, Style::cameraSize));
        vesk::ui::icons::paint(p, icon, QStringLiteral("camera"), ThemeColor(ColorToken::TextSecondary).resolve());
    }

private:
    QImage m_preview;
    bool m_uploading = false;
};

const char *const CreateBookSheet::kUploadFailed = "Couldn't upload cover photo. You can add one later.";
const char *const CreateBookSheet::kCreateFailed = "Couldn't create the book. Please try again.";

CreateBookSheet::CreateBookSheet(CaptureServices services, std::function<void(const Book &)> onCreated, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("createBook"));
    vesk::ui::fillBackground(this, ColorToken::Background);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Style::padding, Style::padding, Style::padding, Style::padding);
    column->setSpacing(Style::spacing);
    auto *header = vesk::ui::label(localized(QStringLiteral("books.newBook")), Style::headerSize, QFont::DemiBold,
                                   ColorToken::TextPrimary, this);
    header->setAlignment(Qt::AlignCenter);
    column->addWidget(header);

    auto *coverRow = new QHBoxLayout;
    coverRow->setSpacing(Style::rowSpacing);
    m_tile = new CoverTile(this);
    coverRow->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *hint = vesk::ui::label(localized(QStringLiteral("books.coverHint")), Style::hintSize, QFont::Normal,
                                 ColorToken::TextSecondary, this);
    hint->setWordWrap(true);
    coverRow->addWidget(hint, 1, Qt::AlignVCenter);
    column->addLayout(coverRow);

    m_field = new vesk::ui::VQField(localized(QStringLiteral("books.titleLabel")) + QStringLiteral(" *"),
                                    localized(QStringLiteral("books.titlePlaceholder")), false);
    m_field->setParent(this);
    column->addWidget(m_field);
    column->addStretch(1);
    m_create = new vesk::ui::PrimaryButton(localized(QStringLiteral("books.create")), this);
    m_create->setObjectName(QStringLiteral("createBookButton"));
    column->addWidget(m_create);

    m_sources = new PictureSources(m_services, m_tile);
    // The tile stays enabled during an upload and still emits clicks, so the upload has to be
    // tested here.
    connect(m_tile, &QAbstractButton::clicked, this, [this] {
        if (!m_tile->isUploading())
            m_sources->popup();
    });
    connect(m_sources, &PictureSources::picked, this, &CreateBookSheet::pick);
    connect(m_field, &vesk::ui::VQField::textChanged, this, &CreateBookSheet::refresh);
    connect(m_field, &vesk::ui::VQField::returnPressed, this, [this] {
        if (m_create->isEnabled())
            create();
    });
    connect(m_create, &QAbstractButton::clicked, this, &CreateBookSheet::create);
    // Comes last because refresh() uses the field, the button and the tile; it sets the button's
    // state for the title the sheet opens with.
    refresh();
}

CreateBookSheet *CreateBookSheet::present(QWidget *host, CaptureServices services, std::function<void(const Book &)> onCreated)
{
    auto *sheet = new CreateBookSheet(std::move(services), std::move(onCreated));
    vesk::ui::Sheet::present(host, sheet, vesk::ui::SheetKind::Standard);
    sheet->m_field->lineEdit()->setFocus();
    return sheet;
}

bool CreateBookSheet::hasUnsavedChanges() const
{
    // A running create counts as nothing unsaved, even with a title in the field. An upload under
    // way counts as a change although m_coverUrl may not be set yet.
    return !m_creating && (!title().trimmed().isEmpty() || m_coverUrl || m_uploading);
}

QString CreateBookSheet::title() const
{
    return m_field->text();
}

void CreateBookSheet::setTitle(const QString &title)
{
    m_field->setText(title);
    refresh();
}

QImage CreateBookSheet::preview() const
{
    return m_tile->preview();
}

QAbstractButton *CreateBookSheet::createButton() const
{
    return m_create;
}

QAbstractButton *CreateBookSheet::coverTile() const
{
    return m_tile;
}

void CreateBookSheet::refresh()
{
    // Create waits for an upload to end, because the book would otherwise be sent without the new
    // cover's URL.
    m_create->setEnabled(!text::trimmedWhitespace(title()).isEmpty() && !m_creating && !m_uploading);
    m_tile->setUploading(m_uploading);
}

void CreateBookSheet::pick(const QByteArray &bytes)
{
    if (m_uploading)
        return;
    runPick(bytes);
}

// The bytes are taken by value so that the coroutine owns them: the reference given to pick() need
// not last beyond the first wait.
QCoro::Task<> CreateBookSheet::runPick(QByteArray bytes)
{
    QPointer<CreateBookSheet> self(this);
    QFuture<std::optional<QByteArray>> preparing = platform::runInBackground([bytes] { return image::prepareCoverImage(bytes); });
    std::optional<QByteArray> jpeg = co_await preparing;
    if (!self || !jpeg)
        co_return; // not a picture: nothing changes
    const QImage shown = QImage::fromData(*jpeg);
    m_tile->setPreview(shown);
    // The returned task is not awaited. A QCoro task starts at once and goes on when its handle is
    // dropped, so the upload below does not wait for the reading.
    guessTitle(bytes); // the title is read from the picture as picked, beside the upload
    m_uploading = true;
    refresh();
    Q_ASSERT(m_services.client);
    APIClient &client = *m_services.client;
    // The client and the toast are fetched before the wait, because m_services goes away with the
    // sheet. The client itself must outlive the upload.
    QPointer<vesk::ui::ToastCenter> toast = m_services.toast;
    std::optional<QString> url;
    // An exception is not passed on; it leaves url empty, which is the sign of failure for the
    // steps below.
    try {
        const UploadResult uploaded = co_await BooksAPI::uploadJpeg(std::move(*jpeg), client);
        url = uploaded.url;
    } catch (...) {
    }
    // Stands before the check of self, so a failed upload is reported even after the sheet has
    // been closed.
    if (!url && toast)
        toast->show(QString::fromUtf8(kUploadFailed), true);
    if (!self)
        co_return;
    // m_coverUrl and m_uploadedPreview change together, so the tile matches what create() sends.
    // If photo A was uploaded and photo B then fails, the URL is still A's and the tile goes back
    // to A.
    if (url) {
        m_coverUrl = url;
        m_uploadedPreview = shown;
    } else {
        // The cover that will be sent stays on show; none when nothing was uploaded.
        m_tile->setPreview(m_uploadedPreview);
    }
    m_uploading = false;
    refresh();
}

// Runs beside the upload and may finish before or after it. Text typed meanwhile wins, even a
// single space, and a title filled in from one picture is not replaced by the guess from a later
// one.
QCoro::Task<> CreateBookSheet::guessTitle(QByteArray bytes)
{
    QPointer<CreateBookSheet> self(this);
    if (!m_services.recognizer)
        co_return; // nothing on this machine reads covers
    const std::optional<QString> guess = co_await recognizeCoverTitle(std::move(bytes), *m_services.recognizer);
    // Only a field that is still exactly empty takes the guess.
    if (self && guess && self->title().isEmpty())
        self->setTitle(*guess);
}

void CreateBookSheet::create()
{
    // The button's enabled state stands for the whole condition set in refresh(), so a direct call
    // obeys it as well as a click or the Return key.
    if (!m_create->isEnabled())
        return;
    runCreate();
}

QCoro::Task<> CreateBookSheet::runCreate()
{
    QPointer<CreateBookSheet> self(this);
    // Set before the first wait, so that a second click or Return finds the button disabled and
    // cannot create the book twice.
    m_creating = true;
    refresh();
    // What the steps after the wait need is copied into locals, as the sheet and its members may
    // be gone by then. The services must carry a store: it is used without a null test.
    BooksStore *store = m_services.store;
    QPointer<vesk::ui::ToastCenter> toast = m_services.toast;
    const auto onCreated = m_onCreated;
    QString title = text::trimmedWhitespace(this->title());
    std::optional<QString> cover = m_coverUrl;
    std::optional<Book> book;
    try {
        book = co_await store->create(std::move(title), std::move(cover));
    } catch (...) {
    }
    if (!book) {
        if (toast)
            toast->show(QString::fromUtf8(kCreateFailed), true);
        // The sheet stays open with its title and cover, and clearing the flag lets the user try
        // again.
        if (self) {
            m_creating = false;
            refresh();
        }
        co_return;
    }
    // m_creating is still true here, so hasUnsavedChanges() answers false while the sheet is being
    // dismissed.
    if (self)
        vesk::ui::dismiss(self);
    // Called even when the sheet was closed during the wait, since the book has been created all
    // the same.
    if (onCreated)
        onCreated(*book);
    // Tested again because the dismissal or the callback may have destroyed the sheet.
    if (self) {
        m_creating = false;
        refresh();
    }
}

} // namespace vesk::books::ui
