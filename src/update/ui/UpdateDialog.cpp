/*
 * Builds the window for one check result and opens it when the updater asks. The outcome picks the
 * texts and the buttons: an available update gets its notes, a later button and a download button,
 * the other outcomes a single OK button. The presenter listens to showResult, closes the dialog
 * still open and shows a new one without blocking. The download button hands the address to the
 * opener the dialog was given.
 */
#include "update/ui/UpdateDialog.h"

#include "core/i18n/Localization.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk::update::ui {

namespace {
struct Style
{
    static constexpr int width = 420;
    static constexpr int margin = 20;
    static constexpr int spacing = 10;
    static constexpr int titlePx = 17;
    static constexpr int bodyPx = 13;
};

// Plain text keeps markup in the feed's notes from being rendered, and wrapping fits long text
// into the fixed width.
QLabel *plainLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

UrlOpener systemUrlOpener()
{
    return [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

UpdateDialog::UpdateDialog(const CheckResult &result, const QString &currentVersion, UrlOpener opener,
                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(localized(QStringLiteral("update.windowTitle")));
    setFixedWidth(Style::width);

    QString title;
    QString message;
    // Texts are resolved once here, so an open dialog keeps its language.
    switch (result.outcome) {
    case CheckOutcome::UpToDate:
        title = localized(QStringLiteral("update.upToDateTitle"));
        message = localized(QStringLiteral("update.upToDateMessage"), {{QStringLiteral("current"), currentVersion}});
        break;
    // result.update must hold a value with this outcome; check() sets both together.
    case CheckOutcome::Available:
        title = localized(QStringLiteral("update.availableTitle"));
        message = localized(QStringLiteral("update.availableMessage"),
                            {{QStringLiteral("v"), result.update->version}, {QStringLiteral("current"), currentVersion}});
        break;
    case CheckOutcome::Failed:
        title = localized(QStringLiteral("update.failedTitle"));
        message = localized(QStringLiteral("update.failedMessage"));
        break;
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(Style::margin, Style::margin, Style::margin, Style::margin);
    layout->setSpacing(Style::spacing);
    m_title = plainLabel(title, Style::titlePx, true, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_message = plainLabel(message, Style::bodyPx, false, this);
    m_message->setObjectName(QStringLiteral("message"));
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    // Empty notes, which also stand for missing ones, leave out both the heading and the text.
    if (result.outcome == CheckOutcome::Available && !result.update->notes.isEmpty()) {
        layout->addWidget(plainLabel(localized(QStringLiteral("update.notes")), Style::bodyPx, true, this));
        auto *notes = plainLabel(result.update->notes, Style::bodyPx, false, this);
        notes->setObjectName(QStringLiteral("notes"));
        layout->addWidget(notes);
    }

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    if (result.outcome == CheckOutcome::Available) {
        auto *later = new QPushButton(localized(QStringLiteral("update.later")), this);
        later->setObjectName(QStringLiteral("later"));
        connect(later, &QPushButton::clicked, this, &QDialog::reject);
        m_download = new QPushButton(localized(QStringLiteral("update.download")), this);
        m_download->setObjectName(QStringLiteral("download"));
        m_download->setDefault(true);
        // Copied, as result is only a reference and may be gone by the time of the click.
        const QUrl url = result.update->downloadUrl;
        connect(m_download, &QPushButton::clicked, this, [this, url, opener] {
            // Tested again because the dialog can be built from any CheckResult, not only one that
            // came through parseFeed(). The dialog closes even when nothing is opened.
            if (opener && isAllowedDownloadUrl(url))
                opener(url);
            accept();
        });
        buttons->addWidget(later);
        buttons->addWidget(m_download);
    } else {
        auto *ok = new QPushButton(localized(QStringLiteral("common.ok")), this);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(ok);
    }
    layout->addLayout(buttons);
}

// Being a child of the updater, the presenter needs no other owner and goes with it.
UpdateDialogPresenter::UpdateDialogPresenter(AppUpdater &updater, QString currentVersion, QWidget *window,
                                             UrlOpener opener)
    : QObject(&updater)
    , m_currentVersion(std::move(currentVersion))
    , m_window(window)
    , m_opener(std::move(opener))
{
    connect(&updater, &AppUpdater::showResult, this, &UpdateDialogPresenter::present);
}

void UpdateDialogPresenter::present(const CheckResult &result)
{
    // The old dialog deletes itself after close(), so m_dialog can point at the new one at once.
    if (m_dialog)
        m_dialog->close();
    // If the window is gone, m_window is null and the dialog opens without a parent.
    m_dialog = new UpdateDialog(result, m_currentVersion, m_opener, m_window);
    // Closing deletes the dialog, which resets the QPointer, so current() gives null again.
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

} // namespace vesk::update::ui
