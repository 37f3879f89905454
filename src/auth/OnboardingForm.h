#pragma once

#include "auth/AuthModels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

// The state and actions of the first-run onboarding, without any widget: four steps (name,
// native language, English level, interests), the lists it offers and the one request that
// sends everything at the end.
namespace vesk {
class APIClient;
}

namespace vesk::auth {

class AuthStore;

class OnboardingForm : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalSteps = 4;
    static constexpr int minInterests = 3;
    static constexpr int minNameLength = 2; // user-perceived characters
    static const QStringList nativeCodes;   // "ru", "en"
    static const QStringList levels;        // A1 … C2

    // Where a list stands: not asked yet or on its way, arrived, or failed (with retry offered).
    enum class ListState { Loading, Ready, Failed };
    Q_ENUM(ListState)

    explicit OnboardingForm(AuthStore *store, QObject *parent = nullptr);

    int step() const { return m_step; }
    const QString &name() const { return m_name; }
    const QString &nativeCode() const { return m_nativeCode; }
    const QString &level() const { return m_level; }
    const QSet<QString> &interests() const { return m_interests; }
    const QList<Language> &languages() const { return m_languages; }
    const QList<FeedTopic> &topics() const { return m_topics; }
    ListState languagesState() const { return m_languagesState; }
    ListState topicsState() const { return m_topicsState; }
    bool busy() const { return m_busy; }
    bool failed() const { return m_failed; }

    void setName(const QString &name);
    void setNativeCode(const QString &code);
    void setLevel(const QString &level);
    void toggleInterest(const QString &slug);

    bool canContinue() const;
    // The key of the primary button's text.
    QString primaryLabel() const;
    // The next step, or the submission on the last one (not awaited by the button).
    void advance();
    void goBack();

    // What the submission sends: the trimmed name, the choices, and the interests only when at
    // least minInterests are chosen (sorted, so the body is stable).
    OnboardingBody body() const;

    // Fetches both lists at once and applies the languages first. Only the entries of
    // nativeCodes are kept, in the order sent; a failed call, or an answer holding none of
    // them, leaves the list Failed so the step can offer a retry instead of waiting for ever.
    QCoro::Task<> load();
    // Loads again whatever list failed.
    QCoro::Task<> retryLoad();
    // POST /auth/onboarding; the returned user replaces the store's. Any failure sets failed().
    // Runs to its end even when the form goes away.
    QCoro::Task<> submit();
    // Signs out through the store (not bound to the form's lifetime).
    void signOut();

Q_SIGNALS:
    void changed();     // any answer, busy or failed
    void stepChanged(int step);
    void listsChanged(); // languages, topics or their states

private:
    QCoro::Task<> fetch(bool languages, bool topics);
    void setBusy(bool busy, bool failed);

    APIClient &m_client; // the store's
    QPointer<AuthStore> m_store;
    int m_step = 0;
    QString m_name;
    QString m_nativeCode;
    QString m_level;
    QSet<QString> m_interests;
    QList<Language> m_languages;
    QList<FeedTopic> m_topics;
    ListState m_languagesState = ListState::Loading;
    ListState m_topicsState = ListState::Loading;
    bool m_busy = false;
    bool m_failed = false;
};

} // namespace vesk::auth
