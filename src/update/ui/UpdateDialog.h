#pragma once

#include "update/AppUpdater.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

// The window that shows one update check's result: "up to date", a failure, or the new
// version with its notes and a button that opens its download page in the browser.
namespace vesk::update::ui {

using UrlOpener = std::function<void(const QUrl &)>;
UrlOpener systemUrlOpener(); // QDesktopServices

class UpdateDialog : public QDialog
{
    Q_OBJECT
public:
    UpdateDialog(const CheckResult &result, const QString &currentVersion, UrlOpener opener,
                 QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *downloadButton() const { return m_download; } // null unless an update is shown

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_download = nullptr;
};

// Opens an UpdateDialog for each result the updater wants shown (one at a time).
class UpdateDialogPresenter : public QObject
{
    Q_OBJECT
public:
    UpdateDialogPresenter(AppUpdater &updater, QString currentVersion, QWidget *window = nullptr,
                          UrlOpener opener = systemUrlOpener());
    UpdateDialog *current() const { return m_dialog; }

private:
    void present(const CheckResult &result);

    QString m_currentVersion;
    QPointer<QWidget> m_window;
    UrlOpener m_opener;
    QPointer<UpdateDialog> m_dialog;
};

} // namespace vesk::update::ui
