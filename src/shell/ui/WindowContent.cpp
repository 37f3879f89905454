#include "shell/ui/WindowContent.h"

#include "home/ui/HomeBar.h"
#include "ui/IconCapsuleButton.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"

#include <functional>

namespace vesk::shell::ui {

namespace {

QCoro::Task<> runStartUp(ShellServices services, std::stop_token stop, QPointer<WindowContent> content,
                         std::function<void()> done)
{
    services.addWord->attachWords();
    // The word list is the biggest answer of a start: it is asked for first, and the session's
    // check goes out beside it rather than before it.
    const bool signedInBefore = services.session->isSignedIn();
    const bool preloaded = co_await services.words->preload();
    co_await services.session->restore();
    if (stop.stop_requested())
        co_return;
    const bool signedIn = services.session->isSignedIn();
    // A stored session that did not come back leaves nothing of its learner in memory (a
    // learner signed in before is signed out, and reset, like at any sign-out). Only a session
    // the back end refused forgets what is kept of its learner on disk; one that could not be
    // checked is still stored and may come back with a retry.
    if (preloaded && !signedInBefore && !signedIn) {
        if (services.session->restoreUndecided())
            services.words->unload();
        else
            services.words->reset();
    }
    co_await services.push->setSignedIn(signedIn);
    if (content && !stop.stop_requested())
        done();
}

} // namespace

WindowContent::WindowContent(ShellServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("windowContent"));
    m_signedIn = m_services.session->isSignedIn();
    m_root = new RootView(m_services, this);
    connect(m_services.session, &SessionPort::changed, this, &WindowContent::followSession);
}

RootView *WindowContent::rootView() const
{
    return m_root;
}

WindowContent::~WindowContent()
{
    m_listener.request_stop();
    m_lifetime.request_stop();
}

void WindowContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void WindowContent::start()
{
    if (m_started)
        return;
    m_started = true;
    startUp();
}

void WindowContent::startUp()
{
    restartListener();
    QPointer<WindowContent> self(this);
    runStartUp(m_services, m_lifetime.get_token(), self, [self] {
        self->m_startUpFinished = true;
        Q_EMIT self->startUpDone();
    });
}

void WindowContent::followSession()
{
    const bool signedIn = m_services.session->isSignedIn();
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    if (!signedIn) {
        m_services.words->reset();
        m_services.books->reset();
    }
    if (m_started)
        restartListener();
}

void WindowContent::restartListener()
{
    m_listener.request_stop();
    m_listener = std::stop_source();
    m_services.liveRefresh->run(m_listener.get_token());
}

void WindowContent::rebuild()
{
    // A language chosen on the profile's language page reopens the profile on that page.
    const bool onLanguagePage = m_root && m_root->tabs() && m_root->tabs()->profileRoute() == QLatin1String("language");
    // One chosen from the home bar's menu leaves the keyboard on the bar's language button.
    const bool onLanguageButton = homeLanguageButton() && homeLanguageButton() == window()->focusWidget();
    delete m_root;
    m_root = new RootView(m_services, this);
    m_root->setGeometry(rect());
    m_root->show();
    if (onLanguagePage && m_root->tabs())
        m_root->tabs()->showProfile(QStringLiteral("language"));
    else if (QWidget *button = homeLanguageButton(); onLanguageButton && button)
        button->setFocus(Qt::OtherFocusReason);
}

QWidget *WindowContent::homeLanguageButton() const
{
    auto *bar = m_root ? m_root->findChild<home::ui::HomeBar *>() : nullptr;
    return bar ? bar->languageButton() : nullptr;
}

void WindowContent::resizeEvent(QResizeEvent *)
{
    if (m_root)
        m_root->setGeometry(rect());
}

} // namespace vesk::shell::ui
