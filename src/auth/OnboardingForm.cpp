/*
 * Holds the answers of a stepwise onboarding and sends them in one request after the last step.
 * Setters and step moves change only local state and announce it, load() fills the lists on offer,
 * and submit() sends body() and hands the returned user to the store. The coroutines can outlive
 * the form, so after a wait they check a QPointer before touching its members.
 */
#include "auth/OnboardingForm.h"

#include "auth/AuthAPI.h"
#include "auth/AuthStore.h"
#include "core/text/Text.h"

#include <algorithm>
#include <optional>

namespace vesk::auth {

const QStringList OnboardingForm::nativeCodes{QStringLiteral("ru"), QStringLiteral("en")};
const QStringList OnboardingForm::levels{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1"),
                                         QStringLiteral("B2"), QStringLiteral("C1"), QStringLiteral("C2")};

OnboardingForm::OnboardingForm(AuthStore *store, QObject *parent)
    : QObject(parent)
    , m_client(store->client())
    , m_store(store)
{
}

void OnboardingForm::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void OnboardingForm::setNativeCode(const QString &code)
{
    if (code == m_nativeCode)
        return;
    m_nativeCode = code;
    Q_EMIT changed();
}

void OnboardingForm::setLevel(const QString &level)
{
    if (level == m_level)
        return;
    m_level = level;
    Q_EMIT changed();
}

void OnboardingForm::toggleInterest(const QString &slug)
{
    // remove() returns false when the slug was not chosen, and only then is it inserted.
    if (!m_interests.remove(slug))
        m_interests.insert(slug);
    Q_EMIT changed();
}

bool OnboardingForm::canContinue() const
{
    switch (m_step) {
    // The trimmed name is counted: " Al " gives 2 and passes, "A " gives 1 and does not.
    case 0: return text::graphemeCount(text::trimmedWhitespace(m_name)) >= minNameLength;
    case 1: return !m_nativeCode.isEmpty();
    case 2: return !m_level.isEmpty();
    default: return true;
    }
}

QString OnboardingForm::primaryLabel() const
{
    if (m_step < totalSteps - 1)
        return QStringLiteral("onboarding.continue");
    // Uses the same limit as body(): with 2 interests the button offers to skip and none are sent,
    // with 3 all are sent.
    return m_interests.size() < minInterests ? QStringLiteral("onboarding.skipForNow") : QStringLiteral("onboarding.getStarted");
}

void OnboardingForm::advance()
{
    // Steps run from 0 to 3, so step 3 submits. canContinue() is not asked here; callers check it
    // first.
    if (m_step < totalSteps - 1) {
        ++m_step;
        Q_EMIT stepChanged(m_step);
        Q_EMIT changed();
        return;
    }
    submit();
}

void OnboardingForm::goBack()
{
    if (m_step == 0)
        return;
    --m_step;
    Q_EMIT stepChanged(m_step);
    Q_EMIT changed();
}

OnboardingBody OnboardingForm::body() const
{
    OnboardingBody body;
    body.name = text::trimmedWhitespace(m_name);
    body.native_lang_code = m_nativeCode;
    body.target_lang_level = m_level;
    if (m_interests.size() >= minInterests) {
        body.interests = QList<QString>(m_interests.cbegin(), m_interests.cend());
        std::sort(body.interests.begin(), body.interests.end());
    }
    return body;
}

void OnboardingForm::setBusy(bool busy, bool failed)
{
    if (busy == m_busy && failed == m_failed)
        return;
    m_busy = busy;
    m_failed = failed;
    Q_EMIT changed();
}

QCoro::Task<> OnboardingForm::load()
{
    return fetch(true, true);
}

QCoro::Task<> OnboardingForm::retryLoad()
{
    // A list that is still loading is not requested twice, and when neither has failed fetch()
    // returns without a signal.
    return fetch(m_languagesState == ListState::Failed, m_topicsState == ListState::Failed);
}

QCoro::Task<> OnboardingForm::fetch(bool languages, bool topics)
{
    if (!languages && !topics)
        co_return;
    QPointer<OnboardingForm> self(this);
    if (languages)
        m_languagesState = ListState::Loading;
    if (topics)
        m_topicsState = ListState::Loading;
    Q_EMIT listsChanged();

    // Both requests are under way before either answer is awaited.
    std::optional<QCoro::Task<QList<Language>>> languageCall;
    std::optional<QCoro::Task<QList<FeedTopic>>> topicCall;
    if (languages)
        languageCall.emplace(AuthAPI::languages(m_client));
    if (topics)
        topicCall.emplace(AuthAPI::feedTopics(m_client));

    // The answers are applied in a fixed order: topics that arrive first stay in their task until
    // the languages are done.
    if (languageCall) {
        std::optional<QList<Language>> answer;
        try {
            answer = co_await std::move(*languageCall);
        } catch (...) {
        }
        if (!self)
            co_return;
        QList<Language> kept;
        if (answer) {
            for (const Language &language : *answer) {
                if (nativeCodes.contains(language.code))
                    kept.append(language);
            }
        }
        m_languages = kept;
        m_languagesState = kept.isEmpty() ? ListState::Failed : ListState::Ready;
        Q_EMIT listsChanged();
    }
    if (topicCall) {
        std::optional<QList<FeedTopic>> answer;
        try {
            answer = co_await std::move(*topicCall);
        } catch (...) {
        }
        if (!self)
            co_return;
        m_topics = answer.value_or(QList<FeedTopic>{});
        // Unlike the languages, an empty but successful topic answer counts as Ready; only a
        // failed call offers the retry.
        m_topicsState = answer ? ListState::Ready : ListState::Failed;
        Q_EMIT listsChanged();
    }
}

QCoro::Task<> OnboardingForm::submit()
{
    if (m_busy)
        co_return;
    QPointer<OnboardingForm> self(this);
    APIClient &client = m_client;
    QPointer<AuthStore> store = m_store;
    // Taken before setBusy() emits changed() and before the wait, so later edits do not alter what
    // is sent.
    OnboardingBody sent = body();
    setBusy(true, false);

    std::optional<AuthUser> user;
    try {
        user = co_await AuthAPI::completeOnboarding(std::move(sent), client);
    } catch (...) {
    }
    // setUser() can emit signals whose slots delete the form, so self is tested after it, not
    // before.
    if (user && store)
        store->setUser(std::move(*user));
    if (self)
        self->setBusy(false, !user);
}

void OnboardingForm::signOut()
{
    if (m_store)
        m_store->signOut();
}

} // namespace vesk::auth
