#pragma once

#include "profile/NotificationSettingsAPI.h"
#include "profile/ui/ProfileServices.h"
#include "ui/Sheets.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vesk {
namespace words {
class WordsStore;
}
}

// The quiz notifications' page: whether the desktop lets us show notices (and asking, which
// on Linux only reads the answer again), the back end's settings, switching them on and off,
// where the words come from (recent ones, how many, or hand-picked ones in the word chooser),
// and a test notification.
namespace vesk::profile::ui {

class NotificationSettingsView : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    static inline const QList<int> kCounts{5, 10, 15, 20, 25, 30, 40, 50};

    // A failed change is reported on `toast` (when given).
    NotificationSettingsView(APIClient &client, words::WordsStore *words, NotificationAccess access,
                             vesk::ui::ToastCenter *toast = nullptr, QWidget *parent = nullptr);
    ~NotificationSettingsView() override;

    void appeared() override;

    const std::optional<NotificationSettings> &settings() const { return m_settings; }
    std::optional<int> permission() const { return m_permission; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> message() const { return m_message; }

    // What the page shows, for tests and the screen reader.
    QString permissionText() const;
    bool permissionDotIsSuccess() const;
    QString statusText() const; // empty while hidden
    QAbstractButton *requestRow() const { return m_request; }
    QAbstractButton *toggleRow() const { return m_toggle; }
    QAbstractButton *testRow() const { return m_test; }
    QAbstractButton *countRow() const { return m_count; }
    QAbstractButton *wordsRow() const { return m_words; }
    QComboBox *sourcePicker() const { return m_source; }
    QWidget *chooser() const { return m_chooser; }
    QWidget *alert() const { return m_alert; }
    QWidget *spinner() const { return m_spinner; }
    // Shown when the settings could not be loaded, with what failed and its retry button.
    QWidget *loadFailedBox() const { return m_loadFailed; }
    QLabel *loadFailedDetail() const { return m_loadFailedDetail; }
    QAbstractButton *retryButton() const { return m_retry; }

    // The page's actions.
    QCoro::Task<> load();
    QCoro::Task<bool> requestPermission();
    QCoro::Task<> toggleEnabled();
    QCoro::Task<> applyUpdate(NotificationSettingsUpdate update);
    QCoro::Task<> sendTest();
    // Why a quiz cannot reach this computer now, or none when it can.
    std::optional<QString> undeliverableReason() const;
    void chooseCount(int count);
    void openChooser();

private:
    void runAction(std::function<QCoro::Task<>()> work);
    void refresh();
    QString statusLine(const NotificationSettings &s) const;
    void readPermission();
    void setMessage(std::optional<QString> message);

    APIClient &m_client;
    words::WordsStore *m_store;
    NotificationAccess m_access;
    QPointer<vesk::ui::ToastCenter> m_toast;
    std::optional<NotificationSettings> m_settings;
    std::optional<int> m_permission;
    std::optional<QString> m_message;
    bool m_busy = false;
    bool m_failedToLoad = false; // the last load failed with no settings to show
    QString m_loadFailure;       // what failed, in the learner's words
    quint64 m_generation = 0;

    QWidget *m_dot;
    QLabel *m_permissionText;
    QLabel *m_status;
    QAbstractButton *m_request;
    QWidget *m_spinner;
    QWidget *m_loadFailed;
    QLabel *m_loadFailedDetail;
    QAbstractButton *m_retry;
    QAbstractButton *m_toggle;
    QComboBox *m_source;
    QWidget *m_sourceRow;
    QAbstractButton *m_count;
    QAbstractButton *m_words;
    QAbstractButton *m_test;
    QPointer<QWidget> m_chooser;
    QPointer<QWidget> m_alert;
};

// The words the quiz may use when they are hand-picked: every word of the list with its mark
// and a one-line translation; Save hands back the ticked ids (ids of words no longer listed
// included). Closing it any other way drops the changes.
class ChooseWordsSheet : public QWidget
{
    Q_OBJECT
public:
    ChooseWordsSheet(words::WordsStore *store, QSet<QString> selected, std::function<void(QSet<QString>)> onSave,
                     QWidget *parent = nullptr);
    const QSet<QString> &selected() const { return m_selected; }
    QList<QAbstractButton *> rows() const;
    QAbstractButton *saveButton() const { return m_save; }
    QWidget *emptyState() const { return m_empty; }
    void toggle(const QString &id);

private:
    void rebuild();
    words::WordsStore *m_store;
    QSet<QString> m_selected;
    std::function<void(QSet<QString>)> m_onSave;
    QVBoxLayout *m_list;
    QAbstractButton *m_save;
    QPointer<QWidget> m_empty;
};

} // namespace vesk::profile::ui
