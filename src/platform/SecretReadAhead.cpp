#include "platform/SecretReadAhead.h"

#include "core/time/Clock.h"

#include <QByteArray>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <mutex>
#include <optional>
#include <thread>

#include <dlfcn.h>

namespace vesk::platform {

struct SecretReadAhead::State
{
    QString service;
    QStringList keys;
    QFutureInterface<void> done;
    std::mutex mutex;
    QHash<QString, Answer> answers; // under the mutex
    QSet<QString> stale;            // under the mutex
};

namespace {

// The little of libsecret and GLib the read needs, resolved from the libsecret QtKeychain
// loads for the Secret Service (so nothing more is linked, and a desktop without it simply
// leaves every key to QtKeychain).
struct GList
{
    void *data;
    GList *next;
    GList *prev;
};
struct GError
{
    quint32 domain;
    int code;
    char *message;
};

constexpr int kSearchAll = 1 << 1;      // SECRET_SEARCH_ALL
constexpr int kSearchSecrets = 1 << 3;  // SECRET_SEARCH_LOAD_SECRETS (and never UNLOCK)

class Libsecret
{
public:
    bool load()
    {
        // Kept loaded: QtKeychain uses the same library, and GLib's types cannot be unloaded.
        void *lib = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return false;
        return resolve(lib, serviceGetSync, "secret_service_get_sync")
               && resolve(lib, searchSync, "secret_service_search_sync")
               && resolve(lib, itemGetLocked, "secret_item_get_locked")
               && resolve(lib, itemGetSecret, "secret_item_get_secret")
               && resolve(lib, valueGetText, "secret_value_get_text")
               && resolve(lib, valueUnref, "secret_value_unref")
               && resolve(lib, hashTableNew, "g_hash_table_new")
               && resolve(lib, hashTableInsert, "g_hash_table_insert")
               && resolve(lib, hashTableUnref, "g_hash_table_unref")
               && resolve(lib, strHash, "g_str_hash")
               && resolve(lib, strEqual, "g_str_equal")
               && resolve(lib, listFreeFull, "g_list_free_full")
               && resolve(lib, objectUnref, "g_object_unref")
               && resolve(lib, errorFree, "g_error_free");
    }

    void *(*serviceGetSync)(int flags, void *cancellable, GError **error) = nullptr;
    GList *(*searchSync)(void *service, const void *schema, void *attributes, int flags, void *cancellable,
                         GError **error) = nullptr;
    int (*itemGetLocked)(void *item) = nullptr;
    void *(*itemGetSecret)(void *item) = nullptr;
    const char *(*valueGetText)(void *value) = nullptr;
    void (*valueUnref)(void *value) = nullptr;
    void *(*hashTableNew)(unsigned (*hash)(const void *), int (*equal)(const void *, const void *)) = nullptr;
    int (*hashTableInsert)(void *table, void *key, void *value) = nullptr;
    void (*hashTableUnref)(void *table) = nullptr;
    unsigned (*strHash)(const void *) = nullptr;
    int (*strEqual)(const void *, const void *) = nullptr;
    void (*listFreeFull)(GList *list, void (*free)(void *)) = nullptr;
    void (*objectUnref)(void *object) = nullptr;
    void (*errorFree)(GError *error) = nullptr;

private:
    template<typename F>
    static bool resolve(void *lib, F &function, const char *name)
    {
        function = reinterpret_cast<F>(dlsym(lib, name));
        return function != nullptr;
    }
};

// The items QtKeychain keeps for `key` of `service` whose secret is of `type` ("plaintext" or
// "base64"), as libsecret finds them without unlocking anything.
struct Search
{
    bool failed = false;
    bool any = false;    // an item matched, locked or not
    bool locked = false; // a matching item is locked
    std::optional<QByteArray> secret;
};

Search search(const Libsecret &api, void *service, const QByteArray &key, const QByteArray &serviceName,
              const char *type)
{
    void *attributes = api.hashTableNew(api.strHash, api.strEqual);
    api.hashTableInsert(attributes, const_cast<char *>("user"), const_cast<char *>(key.constData()));
    api.hashTableInsert(attributes, const_cast<char *>("server"), const_cast<char *>(serviceName.constData()));
    api.hashTableInsert(attributes, const_cast<char *>("type"), const_cast<char *>(type));
    GError *error = nullptr;
    GList *items = api.searchSync(service, nullptr, attributes, kSearchAll | kSearchSecrets, nullptr, &error);
    api.hashTableUnref(attributes);
    Search found;
    if (error) {
        api.errorFree(error);
        found.failed = true;
        return found;
    }
    for (GList *item = items; item; item = item->next) {
        found.any = true;
        if (api.itemGetLocked(item->data)) {
            found.locked = true;
            continue;
        }
        void *value = api.itemGetSecret(item->data);
        if (!value)
            continue;
        if (const char *text = api.valueGetText(value); text && !found.secret)
            found.secret = QByteArray(text);
        api.valueUnref(value);
    }
    api.listFreeFull(items, api.objectUnref);
    return found;
}

// What QtKeychain would answer for `key`: its text item, else its base64 one.
SecretReadAhead::Answer read(const Libsecret &api, void *service, const QString &serviceName, const QString &key)
{
    using Outcome = SecretReadAhead::Outcome;
    const QByteArray user = key.toUtf8();
    const QByteArray server = serviceName.toUtf8();
    Search text = search(api, service, user, server, "plaintext");
    if (text.secret)
        return {Outcome::Found, QString::fromUtf8(*text.secret)};
    if (text.failed || text.any)
        return {}; // locked, or unreadable: QtKeychain's own read decides
    Search binary = search(api, service, user, server, "base64");
    if (binary.secret)
        return {Outcome::Found, QString::fromUtf8(QByteArray::fromBase64(*binary.secret))};
    if (binary.failed || binary.any)
        return {};
    return {Outcome::Absent, {}};
}

void readAll(const std::shared_ptr<SecretReadAhead::State> &state)
{
    Libsecret api;
    GError *error = nullptr;
    // The session that carries secrets (its key exchange) is opened only when an item is found.
    void *service = api.load() ? api.serviceGetSync(0, nullptr, &error) : nullptr;
    if (error)
        api.errorFree(error);
    if (service) {
        for (const QString &key : std::as_const(state->keys)) {
            SecretReadAhead::Answer answer = read(api, service, state->service, key);
            std::lock_guard lock(state->mutex);
            state->answers.insert(key, std::move(answer));
        }
        api.objectUnref(service);
    }
    state->done.reportFinished();
}

// Whether QtKeychain keeps its items in the Secret Service here: unless told otherwise, it
// does everywhere but in KDE sessions, whose items it keeps in KWallet while that runs.
bool keychainIsSecretService()
{
    const QByteArray backend = qgetenv("QTKEYCHAIN_BACKEND");
    if (!backend.isEmpty())
        return backend == "libsecret";
    const QByteArray session = qgetenv("DESKTOP_SESSION").toLower();
    return !qgetenv("XDG_CURRENT_DESKTOP").toUpper().contains("KDE") && !session.startsWith("kde")
           && !session.contains("plasma") && qgetenv("KDE_FULL_SESSION").isEmpty();
}

} // namespace

std::shared_ptr<SecretReadAhead> SecretReadAhead::start(QString service, QStringList keys)
{
    if (!keychainIsSecretService() || keys.isEmpty())
        return nullptr;
    auto state = std::make_shared<State>();
    state->service = std::move(service);
    state->keys = std::move(keys);
    state->done.reportStarted();
    // Left to end on its own: a process that quits first does not wait for the keyring.
    std::thread([state] { readAll(state); }).detach();
    return std::shared_ptr<SecretReadAhead>(new SecretReadAhead(std::move(state)));
}

SecretReadAhead::SecretReadAhead(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

SecretReadAhead::~SecretReadAhead() = default;

QCoro::Task<SecretReadAhead::Answer> SecretReadAhead::take(QString key, std::chrono::milliseconds patience)
{
    const std::shared_ptr<State> state = m_state;
    if (!state->done.isFinished()) {
        vesk::detail::Wakeup over;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, [&over] { over.fireQueued(true); });
        QTimer::singleShot(patience, &watcher, [&over] { over.fireQueued(false); });
        watcher.setFuture(state->done.future());
        co_await over.wait();
    }
    std::lock_guard lock(state->mutex);
    if (state->stale.contains(key))
        co_return Answer{};
    // Handed out once.
    state->stale.insert(key);
    co_return state->answers.take(key);
}

void SecretReadAhead::forget(const QString &key)
{
    std::lock_guard lock(m_state->mutex);
    m_state->stale.insert(key);
    m_state->answers.remove(key);
}

} // namespace vesk::platform
