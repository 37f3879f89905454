/*
 * Shows and changes the settings for word quiz notifications, and provides the sheet where the
 * quiz words are ticked. load() reads the permission, the word list and then the settings, and
 * refresh() redraws the widgets from the members those steps filled. Edits go through
 * applyUpdate(), which sends the changed fields and takes the reply as the new settings. Turning
 * quizzes on and sending a test first pass through requestPermission(), and runAction() lets one
 * button action run at a time. The page may close during a wait, so its coroutines test a QPointer
 * to it before they touch it again. ChooseWordsSheet works on its own set of word ids and hands
 * that set back on Save.
 */
#include "profile/ui/NotificationSettingsView.h"

#include "profile/ui/ProfilePage.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/net/FailureText.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/Picker.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "ui/Toasts.h"
#include "ui/fox/FoxEmptyState.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk::profile::ui {

namespace {

// The permission status that turns the dot to its success colour and hides the request row.
// requestPermission() also accepts 3 and 4 as granted.
constexpr int kAuthorized = 2;

QString source(const NotificationSettings &s)
{
    return s.wordSource;
}

// An action of the page: a white symbol on a tile of the tint, the title over the subtitle.
class ActionRow : public vesk::ui::HoverButton
{
public:
    ActionRow(QWidget *parent) : vesk::ui::HoverButton(parent)
    {
        wrapToWidth(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        // The tile gets a layout of its own because show() may replace it later: added straight to
        // the row, a new tile would land after the texts instead of before them.
        m_tileHolder = new QHBoxLayout;
        m_tileHolder->setContentsMargins(0, 0, 0, 0);
        row->addLayout(m_tileHolder);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = vesk::ui::label(QString(), 15, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, this);
        m_subtitle = vesk::ui::label(QString(), 12, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
    }
    // Fills the row and may be called again on each refresh: the tile is rebuilt only when the
    // icon or tint differs from the one shown, so a toggle whose state did not change keeps its
    // tile.
    void show(const QString &icon, vesk::ui::ColorToken tint, const QString &title, const QString &subtitle)
    {
        if (icon != m_icon || tint != m_tint) {
            // Deleting a widget also takes it out of its layout, so the holder is empty before the
            // new tile goes in. On the first call m_tile is null and the delete does nothing.
            delete m_tile;
            m_tile = new IconTile(icon, tint, 40, 18, 14, IconTile::Backdrop::Solid, vesk::ui::ColorToken::Fill, this);
            // Clicks and hover must reach the button itself, not the child lying on top of it. A
            // new tile starts without this attribute, so it is set for each one.
            m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_tileHolder->addWidget(m_tile);
            m_icon = icon;
            m_tint = tint;
        }
        m_title->setText(title);
        m_subtitle->setText(subtitle);
        setAccessibleName(title);
        for (QWidget *child : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_subtitle)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString title() const { return m_title->text(); }
    QString icon() const { return m_icon; }

protected:
    // A disabled row draws its card at half opacity; the labels and the tile are widgets with
    // painters of their own, so this opacity does not reach them. Hover lays a second, 60% fill
    // over the surface, while a press changes the base fill instead.
    void paintEvent(QPaintEvent *) override
    {
        using vesk::ui::ColorToken;
        QPainter p(this);
        p.setOpacity(isEnabled() ? 1.0 : 0.5);
        const QRectF bounds(rect());
        vesk::ui::paintCard(p, bounds, {.radius = 14, .fill = isDown() ? ColorToken::Fill : ColorToken::Surface});
        if (isHovered() && !isDown() && isEnabled())
            vesk::ui::paintCard(p, bounds, {.radius = 14, .fill = ColorToken::Fill, .fillOpacity = 0.6});
    }

private:
    QHBoxLayout *m_tileHolder;
    QWidget *m_tile = nullptr;
    // Empty until the first show(), so that call builds a tile even when its tint equals the
    // initial m_tint, as it does for the request row with Accent.
    QString m_icon;
    vesk::ui::ColorToken m_tint = vesk::ui::ColorToken::Accent;
    QLabel *m_title;
    QLabel *m_subtitle;
};

// A row with a title at the leading edge and a value at the trailing one.
class ValueRow : public vesk::ui::HoverButton
{
public:
    explicit ValueRow(QWidget *parent) : vesk::ui::HoverButton(parent)
    {
        wrapToWidth(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        m_title = vesk::ui::label(QString(), 15, QFont::Normal, vesk::ui::ColorToken::TextPrimary, this);
        m_value = vesk::ui::label(QString(), 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
        m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(m_title, 1);
        row->addWidget(m_value, 1);
        // Runs after both labels exist, since findChildren() sees just the children present at
        // that moment. A label added below this loop would swallow clicks meant for the row.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void show(const QString &title, const QString &value)
    {
        m_title->setText(title);
        m_value->setText(value);
        // The texts are in child labels, so the button has no text of its own for a screen reader;
        // this gives it one that includes the current value.
        setAccessibleName(title + QStringLiteral(": ") + value);
    }
    QString value() const { return m_value->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        using vesk::ui::ColorToken;
        QPainter p(this);
        const QRectF bounds(rect());
        vesk::ui::paintCard(p, bounds, {.radius = 14, .fill = isDown() ? ColorToken::Fill : ColorToken::Surface});
        if (isHovered() && !isDown())
            vesk::ui::paintCard(p, bounds, {.radius = 14, .fill = ColorToken::Fill, .fillOpacity = 0.6});
    }

private:
    QLabel *m_title;
    QLabel *m_value;
};

// The round mark beside the permission text. It picks its colour from the theme while painting,
// which is why a theme change has to trigger a repaint; until setSuccess(true) it uses the danger
// colour.
class Dot : public QWidget
{
public:
    explicit Dot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(10, 10);
        vesk::ui::repaintOnThemeChange(this);
    }
    void setSuccess(bool success)
    {
        m_success = success;
        update();
    }
    bool isSuccess() const { return m_success; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_success ? vesk::ui::Theme::success() : vesk::ui::Theme::danger());
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool m_success = false;
};

// The page's one message: its title, the text and "OK".
QWidget *messageSheet(const QString &text)
{
    // The box is built without a parent: setMessage() passes it to Sheet::present(), and the OK
    // button closes it through dismiss().
    auto *box = new QWidget;
    vesk::ui::fillBackground(box, vesk::ui::ColorToken::Background);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 28, 24, 20);
    column->setSpacing(12);
    column->addWidget(vesk::ui::label(localized(QStringLiteral("notifications.testSentTitle")), 18, QFont::Bold,
                                vesk::ui::ColorToken::TextPrimary, box));
    QLabel *body = vesk::ui::label(text, 14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, box);
    body->setObjectName(QStringLiteral("messageText"));
    column->addWidget(body);
    auto *ok = new vesk::ui::PrimaryButton(QStringLiteral("OK"), box);
    ok->setObjectName(QStringLiteral("messageOk"));
    QObject::connect(ok, &QAbstractButton::clicked, box, [box] { vesk::ui::dismiss(box); });
    column->addWidget(ok);
    box->setMinimumWidth(380);
    vesk::ui::setSheetFitsContent(box);
    return box;
}

} // namespace

// Builds each widget once, whatever the state; later changes go through refresh(), which shows,
// hides and fills them. The object names let the widgets be found from outside.
NotificationSettingsView::NotificationSettingsView(APIClient &client, words::WordsStore *words, NotificationAccess access,
                                                   vesk::ui::ToastCenter *toast, QWidget *parent)
    : QWidget(parent)
    , m_client(client)
    , m_store(words)
    , m_access(std::move(access))
    , m_toast(toast)
{
    setObjectName(QStringLiteral("notificationSettingsView"));
    QVBoxLayout *column = scrollColumn(this, 12);
    // The rows are parented to the widget that scrolls, not to the view, so they move with the
    // scroll area's content.
    QWidget *content = column->parentWidget();

    auto *permissionRow = new QHBoxLayout;
    permissionRow->setSpacing(8);
    auto *dot = new Dot(content);
    m_dot = dot;
    permissionRow->addWidget(dot);
    m_permissionText = vesk::ui::label(QString(), 13, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, content);
    m_permissionText->setObjectName(QStringLiteral("permissionText"));
    permissionRow->addWidget(m_permissionText, 1);
    column->addLayout(permissionRow);
    m_status = vesk::ui::label(QString(), 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, content);
    m_status->setObjectName(QStringLiteral("statusText"));
    column->addWidget(m_status);

    column->addSpacing(8);
    QLabel *actions = vesk::ui::label(localized(QStringLiteral("notifications.actions")), 12, QFont::DemiBold,
                                vesk::ui::ColorToken::TextSecondary, content);
    column->addWidget(actions);

    auto *request = new ActionRow(content);
    request->setObjectName(QStringLiteral("requestRow"));
    request->show(QStringLiteral("bell.badge"), vesk::ui::ColorToken::Accent, localized(QStringLiteral("notifications.requestPermission")),
                  localized(QStringLiteral("notifications.requestPermissionDesc")));
    m_request = request;
    connect(request, &QAbstractButton::clicked, this, [this] {
        // requestPermission() yields a bool while runAction() takes work without a result, so this
        // small coroutine waits for it and drops the answer.
        runAction([this]() -> QCoro::Task<> { co_await requestPermission(); });
    });
    column->addWidget(request);

    m_spinner = new vesk::ui::Spinner(content, 24);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    // Settings that could not be loaded: said so, with a way to try again.
    m_loadFailed = new QWidget(content);
    m_loadFailed->setObjectName(QStringLiteral("loadFailed"));
    auto *failedColumn = new QVBoxLayout(m_loadFailed);
    failedColumn->setContentsMargins(0, 8, 0, 8);
    failedColumn->setSpacing(10);
    QLabel *failedText = vesk::ui::label(localized(QStringLiteral("notifications.loadFailed")), 14, QFont::Normal,
                                   vesk::ui::ColorToken::TextSecondary, m_loadFailed);
    failedText->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(failedText);
    m_loadFailedDetail = vesk::ui::label(QString(), 13, QFont::Normal, vesk::ui::ColorToken::TextSecondary, m_loadFailed);
    m_loadFailedDetail->setObjectName(QStringLiteral("loadFailedDetail"));
    m_loadFailedDetail->setAlignment(Qt::AlignCenter);
    failedColumn->addWidget(m_loadFailedDetail);
    auto *retry = new vesk::ui::LinkButton(localized(QStringLiteral("common.retry")), vesk::ui::systemFont(15, QFont::DemiBold), m_loadFailed);
    retry->setObjectName(QStringLiteral("retry"));
    m_retry = retry;
    // Retry starts the same load as an appearance does. It does not go through runAction(), so
    // m_busy stays as it is and the spinner is what shows progress.
    connect(retry, &QAbstractButton::clicked, this, [this] { load(); });
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    column->addWidget(m_loadFailed);

    auto *toggle = new ActionRow(content);
    toggle->setObjectName(QStringLiteral("toggleRow"));
    m_toggle = toggle;
    connect(toggle, &QAbstractButton::clicked, this, [this] { runAction([this] { return toggleEnabled(); }); });
    column->addWidget(toggle);

    // A card like its neighbours', the picker on it.
    m_sourceRow = new vesk::ui::Panel(vesk::ui::ColorToken::Surface, 14, content);
    auto *sourceLine = new QHBoxLayout(m_sourceRow);
    sourceLine->setContentsMargins(14, 6, 8, 6);
    sourceLine->addWidget(vesk::ui::label(localized(QStringLiteral("notifications.wordSource")), 15, QFont::Normal,
                                    vesk::ui::ColorToken::TextPrimary, m_sourceRow), 1);
    m_source = new vesk::ui::Picker(m_sourceRow);
    m_source->setObjectName(QStringLiteral("sourcePicker"));
    m_source->addItem(localized(QStringLiteral("notifications.sourceRecent")), QStringLiteral("recent"));
    m_source->addItem(localized(QStringLiteral("notifications.sourceCustom")), QStringLiteral("custom"));
    // `activated` fires for the learner's own choice but not for setCurrentIndex(), so refresh()
    // can move the picker without sending an update back.
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        NotificationSettingsUpdate update;
        // Read before refresh(), which puts the picker back on the stored source. With "recent"
        // stored and "custom" picked, the update carries "custom" while the picker returns to
        // "recent" until the reply.
        update.wordSource = m_source->itemData(index).toString();
        // The picker shows what the back end holds: it moves when the reply arrives.
        refresh();
        applyUpdate(std::move(update));
    });
    sourceLine->addWidget(m_source);
    column->addWidget(m_sourceRow);

    auto *count = new ValueRow(content);
    count->setObjectName(QStringLiteral("countRow"));
    m_count = count;
    connect(count, &QAbstractButton::clicked, this, [this] {
        QMenu menu(this);
        for (int n : kCounts) {
            QAction *a = menu.addAction(localized(QStringLiteral("notifications.recentCountOption"), {{QStringLiteral("count"), n}}));
            connect(a, &QAction::triggered, this, [this, n] { chooseCount(n); });
        }
        // The menu opens just below the row, its left edge 160 pixels in from the row's right
        // edge: for a row 400 wide that is x = 240. exec() runs until the menu closes, so the menu
        // can live on the stack.
        menu.exec(m_count->mapToGlobal(QPoint(m_count->width() - 160, m_count->height())));
    });
    column->addWidget(count);

    auto *wordsRow = new ValueRow(content);
    wordsRow->setObjectName(QStringLiteral("wordsRow"));
    m_words = wordsRow;
    connect(wordsRow, &QAbstractButton::clicked, this, &NotificationSettingsView::openChooser);
    column->addWidget(wordsRow);

    auto *test = new ActionRow(content);
    test->setObjectName(QStringLiteral("testRow"));
    test->show(QStringLiteral("paperplane"), vesk::ui::ColorToken::Warning, localized(QStringLiteral("notifications.sendTest")),
               localized(QStringLiteral("notifications.sendTestDesc")));
    m_test = test;
    connect(test, &QAbstractButton::clicked, this, [this] { runAction([this] { return sendTest(); }); });
    column->addWidget(test);
    column->addStretch(1);
    // Has to come last: refresh() uses nearly every widget made above. At this point there are no
    // settings and no failure, so the page starts with the spinner.
    refresh();
}

// Changes the generation so that a load resumed while the view is being torn down stops at its
// check; after that the QPointer test stops it.
NotificationSettingsView::~NotificationSettingsView()
{
    ++m_generation;
}

// Loads on each appearance. Settings from an earlier load stay on the page meanwhile, because
// load() does not clear m_settings.
void NotificationSettingsView::appeared()
{
    load();
}

// After this m_permission always holds a value: without a permission callback it is 0, which reads
// as denied. The "checking" text therefore belongs to the time before the first call.
void NotificationSettingsView::readPermission()
{
    m_permission = m_access.permission ? std::optional<int>(m_access.permission()) : std::optional<int>(0);
}

// Runs in stages: the permission, the word list the chooser reads, then the settings. After each
// wait it stops if the view is gone or its generation moved on.
QCoro::Task<> NotificationSettingsView::load()
{
    QPointer<NotificationSettingsView> self(this);
    const quint64 generation = m_generation;
    readPermission();
    // Cleared before the refresh so that Try Again swaps the failure block for the spinner at
    // once, instead of leaving the old failure up during the wait.
    m_failedToLoad = false;
    refresh();
    if (m_store)
        co_await m_store->load(false);
    // The QPointer is tested first because m_generation may be read only while the view still
    // exists.
    if (!self || m_generation != generation)
        co_return;
    std::optional<NotificationSettings> loaded;
    // Stays empty when something other than a std::exception is thrown; refresh() then shows the
    // general failure text and hides the detail line.
    QString failure;
    try {
        loaded = co_await fetchNotificationSettings(m_client);
    } catch (const std::exception &e) {
        failure = describe(e);
    } catch (...) {
    }
    if (!self || m_generation != generation)
        co_return;
    // A failure keeps settings loaded before; with none, the page says what failed instead of spinning.
    if (loaded)
        m_settings = loaded;
    m_failedToLoad = !m_settings;
    // Kept also when older settings are still held, but shown just in the failed state. A
    // successful load stores an empty text here.
    m_loadFailure = failure;
    refresh();
}

// Reads the status anew, shows it, and returns whether it counts as granted. A grant also leads to
// registration, and a refusal opens a message, so callers need no message of their own when they
// get false.
QCoro::Task<bool> NotificationSettingsView::requestPermission()
{
    QPointer<NotificationSettingsView> self(this);
    // On the desktop asking shows nothing: the answer is the one the notification server gives.
    const int status = m_access.permission ? m_access.permission() : 0;
    const bool granted = status == kAuthorized || status == 3 || status == 4;
    m_permission = status;
    refresh();
    if (granted) {
        // The wait finishes before the caller goes on, so sendTest() looks at the delivery state
        // after registration was tried, not before.
        if (m_access.registerIfAuthorized)
            co_await m_access.registerIfAuthorized();
        if (self)
            self->refresh(); // the status says whether quizzes can arrive now
    } else {
        setMessage(localized(QStringLiteral("notifications.permDeniedDesc")));
    }
    // `granted` is a local value, so it can be returned even when the view was destroyed during
    // the registration.
    co_return granted;
}

// Turning quizzes off needs no permission and is sent directly; turning them on asks first. A
// refusal sends nothing, so the stored setting stays off.
QCoro::Task<> NotificationSettingsView::toggleEnabled()
{
    if (!m_settings)
        co_return;
    QPointer<NotificationSettingsView> self(this);
    if (m_settings->enabled) {
        NotificationSettingsUpdate update;
        update.enabled = false;
        co_await applyUpdate(std::move(update));
        co_return;
    }
    const bool granted = co_await requestPermission();
    if (!self || !granted)
        co_return;
    NotificationSettingsUpdate update;
    update.enabled = true;
    co_await applyUpdate(std::move(update));
}

// Sends the fields set in `update` and replaces m_settings with the whole reply, so values the
// back end adjusted show up as well. Without a reply the former settings stay in place, and
// refresh() draws those.
QCoro::Task<> NotificationSettingsView::applyUpdate(NotificationSettingsUpdate update)
{
    QPointer<NotificationSettingsView> self(this);
    APIClient &client = m_client;
    std::optional<NotificationSettings> saved;
    std::optional<Phrase> failure;
    try {
        saved = co_await updateNotificationSettings(std::move(update), client);
    } catch (const std::exception &e) {
        failure = failurePhrase(e);
    }
    if (!self)
        co_return;
    if (saved)
        m_settings = saved;
    // The rows and the picker show what the back end holds, after a failure too; the failure
    // itself is said, since the chooser has already closed as if the change were kept.
    refresh();
    if (failure && m_toast)
        m_toast->show(*failure, true);
}

// Goes on to the request only if permission is granted and this computer can receive the quiz.
// When permission is refused it returns silently, as requestPermission() has already shown why.
QCoro::Task<> NotificationSettingsView::sendTest()
{
    QPointer<NotificationSettingsView> self(this);
    APIClient &client = m_client;
    const bool granted = co_await requestPermission();
    if (!self || !granted)
        co_return;
    // Without a token the back end holds, it would send the quiz to no device and still say it
    // is on its way.
    if (const std::optional<QString> why = self->undeliverableReason()) {
        self->setMessage(why);
        co_return;
    }
    // Ends up holding either the confirmation with the word that was sent or the description of
    // the error; both reach the learner through the same message sheet.
    std::optional<QString> text;
    try {
        const QString word = co_await sendTestNotification(client);
        text = localized(QStringLiteral("notifications.testSentDesc"), {{QStringLiteral("word"), word}});
    } catch (const std::exception &e) {
        text = describe(e);
    }
    if (self)
        setMessage(text);
}

// Quizzes turned on arrive only when this computer is signed up for them.
QString NotificationSettingsView::statusLine(const NotificationSettings &s) const
{
    if (!s.enabled)
        return localized(QStringLiteral("notifications.statusOff"));
    // Without a delivery callback the state counts as Registered, here and in
    // undeliverableReason(), so the status line and the test agree.
    switch (m_access.delivery ? m_access.delivery() : QuizDelivery::Registered) {
    case QuizDelivery::Registered:
        break;
    case QuizDelivery::NoPushService:
        return localized(QStringLiteral("notifications.statusOnNoPushService"));
    // The status line gives both cases one text; undeliverableReason() keeps them apart.
    case QuizDelivery::NoToken:
    case QuizDelivery::NotRegistered:
        return localized(QStringLiteral("notifications.statusOnNotRegistered"));
    }
    // When the settings carry no interval, the text says 2 hours.
    return localized(QStringLiteral("notifications.statusOn"), {{QStringLiteral("hours"), s.intervalHours.value_or(2)}});
}

// Gives the text that explains why a test could not arrive, or nothing when it can be sent. It
// looks at the delivery state alone; the permission is the caller's concern.
std::optional<QString> NotificationSettingsView::undeliverableReason() const
{
    const QuizDelivery delivery = m_access.delivery ? m_access.delivery() : QuizDelivery::Registered;
    switch (delivery) {
    case QuizDelivery::Registered:
        return std::nullopt;
    case QuizDelivery::NoPushService:
        return localized(QStringLiteral("notifications.testNoPushService"));
    case QuizDelivery::NoToken:
        return localized(QStringLiteral("notifications.testNoToken"));
    case QuizDelivery::NotRegistered:
        return localized(QStringLiteral("notifications.testNotRegistered"));
    }
    return std::nullopt;
}

// Sends the source together with the number, so the count applies to recent words even if the
// stored source changed since the menu was opened.
void NotificationSettingsView::chooseCount(int count)
{
    NotificationSettingsUpdate update;
    update.wordSource = QStringLiteral("recent");
    update.recentCount = count;
    applyUpdate(std::move(update));
}

// Does nothing while a chooser is already open, so a second click does not stack another sheet.
void NotificationSettingsView::openChooser()
{
    if (m_chooser)
        return;
    QSet<QString> initial;
    if (m_settings)
        initial = QSet<QString>(m_settings->customWordIds.begin(), m_settings->customWordIds.end());
    QPointer<NotificationSettingsView> self(this);
    // The sheet calls this on Save. It holds a QPointer, not `this`, so a call after the view has
    // gone does nothing.
    auto *sheet = new ChooseWordsSheet(m_store, initial, [self](QSet<QString> chosen) {
        if (!self)
            return;
        NotificationSettingsUpdate update;
        update.wordSource = QStringLiteral("custom");
        // A set has no fixed order, so the ids may go out in a different order than they were
        // stored in. An empty choice is sent as an empty list.
        update.wordIds = QList<QString>(chosen.begin(), chosen.end());
        self->applyUpdate(std::move(update));
    });
    m_chooser = sheet;
    vesk::ui::Sheet::present(this, sheet, vesk::ui::SheetKind::Standard);
}

// Starts `work` unless another action is running, and keeps the request, toggle and test buttons
// disabled until it ends. The picker, the count menu and the chooser call applyUpdate() directly
// and are not held back by m_busy.
void NotificationSettingsView::runAction(std::function<QCoro::Task<>()> work)
{
    if (m_busy)
        return;
    m_busy = true;
    refresh();
    // The view and the work are passed as parameters, not captured, because parameters are copied
    // into the coroutine's frame while a capture would die with this temporary lambda. `work` must
    // outlive its own task: the request row's lambda is itself a coroutine and reads its captured
    // `this` from the function stored here.
    [](QPointer<NotificationSettingsView> self, std::function<QCoro::Task<>()> work) -> QCoro::Task<> {
        co_await work();
        if (!self)
            co_return;
        self->m_busy = false;
        self->refresh();
    }(QPointer<NotificationSettingsView>(this), std::move(work));
}

void NotificationSettingsView::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    if (m_alert)
        m_alert->close();
    if (!m_message)
        return;
    QWidget *box = messageSheet(*m_message);
    vesk::ui::Sheet *sheet = vesk::ui::Sheet::present(this, box, vesk::ui::SheetKind::Standard);
    QPointer<NotificationSettingsView> self(this);
    connect(sheet, &vesk::ui::Sheet::closed, this, [self] {
        if (self)
            self->m_message.reset();
    });
    m_alert = sheet;
}

QString NotificationSettingsView::permissionText() const
{
    return m_permissionText->text();
}

// The cast holds because the constructor stores a Dot in m_dot; Dot has no Q_OBJECT, so
// qobject_cast is not available for it.
bool NotificationSettingsView::permissionDotIsSuccess() const
{
    return static_cast<Dot *>(m_dot)->isSuccess();
}

// isHidden() tells whether the label itself was hidden, not whether it is on screen, so the text
// can be read even while the page is not shown.
QString NotificationSettingsView::statusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

// Draws the page from the members and changes none of them, so it can be called after any change
// and as often as needed.
void NotificationSettingsView::refresh()
{
    QString key = QStringLiteral("notifications.permissionChecking");
    if (m_permission)
        key = *m_permission >= kAuthorized ? QStringLiteral("notifications.permissionGranted")
                                           : QStringLiteral("notifications.permissionDenied");
    m_permissionText->setText(localized(key));
    // An m_permission without a value compares unequal to kAuthorized, so before the first reading
    // the dot is not green and the request row is visible.
    static_cast<Dot *>(m_dot)->setSuccess(m_permission == kAuthorized);
    m_request->setVisible(m_permission != kAuthorized);

    // These two flags give three states, one shown at a time: settings present (the rows), none
    // and the load failed (the failure block), none and no failure so far (the spinner).
    const bool have = m_settings.has_value();
    const bool failed = !have && m_failedToLoad;
    m_status->setVisible(have);
    m_spinner->setVisible(!have && !failed);
    m_loadFailed->setVisible(failed);
    m_loadFailedDetail->setText(failed ? m_loadFailure : QString());
    m_loadFailedDetail->setVisible(failed && !m_loadFailure.isEmpty());
    // Shows the count and words rows together for now; once the settings are known to be present,
    // the code below hides the one that does not fit the source.
    for (QWidget *w : {static_cast<QWidget *>(m_toggle), m_sourceRow, static_cast<QWidget *>(m_count),
                       static_cast<QWidget *>(m_words), static_cast<QWidget *>(m_test)})
        w->setVisible(have);
    for (QAbstractButton *b : {m_request, m_toggle, m_test})
        b->setEnabled(!m_busy);
    // The remaining texts are read from the settings, so nothing below may run without them.
    if (!have)
        return;
    const NotificationSettings &s = *m_settings;
    m_status->setText(statusLine(s));
    auto *toggle = static_cast<ActionRow *>(m_toggle);
    // The row names what a click will do, not the current state: with quizzes enabled it offers to
    // disable them, under the crossed-out bell.
    if (s.enabled)
        toggle->show(QStringLiteral("bell.slash"), vesk::ui::ColorToken::Success, localized(QStringLiteral("notifications.disable")),
                     localized(QStringLiteral("notifications.disableDesc")));
    else
        toggle->show(QStringLiteral("bell"), vesk::ui::ColorToken::Success, localized(QStringLiteral("notifications.enable")),
                     localized(QStringLiteral("notifications.enableDesc")));
    // The indexes follow the order in which the constructor added the items. A source that is
    // neither of the two gives -1, which leaves the picker without a selection; the words row is
    // then the one shown.
    const int index = source(s) == QLatin1String("recent") ? 0 : (source(s) == QLatin1String("custom") ? 1 : -1);
    m_source->setCurrentIndex(index);
    const bool recent = source(s) == QLatin1String("recent");
    m_count->setVisible(recent);
    m_words->setVisible(!recent);
    static_cast<ValueRow *>(m_count)->show(localized(QStringLiteral("notifications.recentCount")),
                                           localized(QStringLiteral("notifications.recentCountOption"),
                                                     {{QStringLiteral("count"), s.recentCount}}));
    static_cast<ValueRow *>(m_words)->show(localized(QStringLiteral("notifications.chooseWords")),
                                           localized(QStringLiteral("notifications.chooseWordsDesc"),
                                                     {{QStringLiteral("count"), s.customWordIds.size()}}));
}

// ---- word chooser ----

namespace {

// A word in the chooser with its tick. The row shows a choice but does not decide it: a click goes
// to ChooseWordsSheet::toggle(), which then calls setChosen().
class WordChoiceRow : public vesk::ui::HoverButton
{
public:
    WordChoiceRow(const words::Word &word, bool chosen, QWidget *parent) : vesk::ui::HoverButton(parent), m_id(word.id), m_chosen(chosen)
    {
        wrapToWidth(this);
        setAccessibleName(word.word);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 14, 8);
        row->setSpacing(12);
        // An empty widget that just reserves 22 by 22 pixels in the layout; paintEvent() draws the
        // tick or circle at its position.
        m_mark = new QWidget(this);
        m_mark->setFixedSize(22, 22);
        row->addWidget(m_mark);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *term = vesk::ui::label(word.word, 14, QFont::DemiBold, vesk::ui::ColorToken::TextPrimary, this);
        texts->addWidget(term);
        QLabel *translation = vesk::ui::themedLabel(word.translation, 12, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
        // A long translation must not widen the list: it stays on one line, and the Ignored policy
        // keeps its text width out of the row's size.
        translation->setWordWrap(false);
        translation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(translation);
        row->addLayout(texts, 1);
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString &id() const { return m_id; }
    void setChosen(bool chosen)
    {
        m_chosen = chosen;
        update();
    }
    bool isChosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered() || isDown()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 10, 10);
            p.fillPath(path, isDown() ? vesk::ui::Theme::border() : vesk::ui::Theme::fill());
        }
        // m_mark is a direct child of the row, so its geometry is already in the coordinates this
        // painter uses.
        vesk::ui::icons::paint(p, QRectF(m_mark->geometry()), m_chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                         m_chosen ? vesk::ui::Theme::success() : vesk::ui::Theme::textSecondary());
    }

private:
    QString m_id;
    bool m_chosen;
    QWidget *m_mark;
};

} // namespace

// The choice lives in m_selected, not in the rows, so the list can be rebuilt without losing
// ticks. Ids with no word in the store stay in the set and are passed on at Save: with {a, b}
// selected and only a listed, Save still hands over both.
ChooseWordsSheet::ChooseWordsSheet(words::WordsStore *store, QSet<QString> selected, std::function<void(QSet<QString>)> onSave,
                                   QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_selected(std::move(selected))
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("chooseWordsSheet"));
    vesk::ui::fillBackground(this, vesk::ui::ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 16, 0, 16);
    outer->setSpacing(8);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 0, 56, 0);
    bar->addWidget(vesk::ui::label(localized(QStringLiteral("notifications.chooseWords")), 17, QFont::DemiBold,
                             vesk::ui::ColorToken::TextPrimary, this), 1);
    auto *save = new vesk::ui::LinkButton(localized(QStringLiteral("notifications.save")));
    save->setProminent(true);
    save->setObjectName(QStringLiteral("saveWords"));
    m_save = save;
    connect(save, &QAbstractButton::clicked, this, [this] {
        // The set is handed over before the sheet is dismissed. Closing it any other way does not
        // call m_onSave, so the ticks are dropped.
        if (m_onSave)
            m_onSave(m_selected);
        vesk::ui::dismiss(this);
    });
    bar->addWidget(save);
    outer->addLayout(bar);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(12, 0, 12, 0);
    m_list->setSpacing(2);
    outer->addWidget(scrollPage(content), 1);
    // The words may change or arrive while the sheet is open. The signal covers later changes; the
    // call below fills the list with what the store holds now.
    if (m_store)
        connect(m_store, &words::WordsStore::wordsChanged, this, &ChooseWordsSheet::rebuild);
    rebuild();
}

// Collects the buttons in display order. The stretch has no widget and is skipped. toggle() casts
// each result to WordChoiceRow, so no other kind of button may be put into m_list.
QList<QAbstractButton *> ChooseWordsSheet::rows() const
{
    QList<QAbstractButton *> list;
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *b = qobject_cast<QAbstractButton *>(m_list->itemAt(i)->widget()))
            list << b;
    return list;
}

// Flips the id in the set, then updates its row in place. Rebuilding the list here would replace
// the very button whose click is being handled.
void ChooseWordsSheet::toggle(const QString &id)
{
    if (m_selected.contains(id))
        m_selected.remove(id);
    else
        m_selected.insert(id);
    for (QAbstractButton *row : rows()) {
        auto *r = static_cast<WordChoiceRow *>(row);
        if (r->id() == id)
            r->setChosen(m_selected.contains(id));
    }
}

// Empties the list and fills it again from the store, taking each tick from m_selected. Without a
// store it behaves as if there were no words.
void ChooseWordsSheet::rebuild()
{
    // Deleting a layout item does not delete its widget, so the two are freed separately.
    // deleteLater() lets a row finish an event it may still be handling, and rows() no longer
    // returns it because it has left the layout.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const QList<words::Word> words = m_store ? m_store->words() : QList<words::Word>{};
    for (const words::Word &w : words) {
        auto *row = new WordChoiceRow(w, m_selected.contains(w.id), m_list->parentWidget());
        // The click handler runs long after this loop, when `w` and the local list are gone, so it
        // captures a copy of the id.
        const QString id = w.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { toggle(id); });
        m_list->addWidget(row);
    }
    if (words.isEmpty()) {
        auto *fox = new vesk::ui::FoxEmptyState(vesk::FoxMood::Idle, localized(QStringLiteral("notifications.noWordsTitle")),
                                          localized(QStringLiteral("notifications.noWordsDesc")), m_list->parentWidget());
        fox->setObjectName(QStringLiteral("noWords"));
        m_list->addWidget(fox);
        m_empty = fox;
    }
    // Keeps a short list at the top. The clearing loop removes the stretch too, so each rebuild
    // adds it again, after the rows.
    m_list->addStretch(1);
}

} // namespace vesk::profile::ui
