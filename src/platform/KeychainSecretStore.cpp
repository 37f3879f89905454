/*
 * Reads, writes and removes secrets through QtKeychain jobs, each operation being a coroutine that
 * builds a job and lets finish() run it. A read first tries the values read ahead, if the store
 * has them, while a write or a removal makes those forget the key. Failures end up in the
 * last-error fields.
 */
#include "platform/KeychainSecretStore.h"

#include "core/time/Clock.h"

#include <qt6keychain/keychain.h>

#include <memory>

namespace vesk::platform {
namespace {

// Runs a prepared job to its end and hands it back for its result.
template<typename Job>
QCoro::Task<std::unique_ptr<Job, void (*)(Job *)>> finish(Job *job)
{
    // Deletion waits for the event loop, so the job is not destroyed in the middle of delivering
    // its own signal.
    std::unique_ptr<Job, void (*)(Job *)> owned(job, [](Job *j) { j->deleteLater(); });
    // By default a QtKeychain job deletes itself after finishing, which would leave the caller no
    // result to read and `owned` a dangling pointer.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plain file
    // Connected before start(): a job may finish at once.
    vesk::detail::Wakeup finished;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished.fireQueued(true); });
    job->start();
    co_await finished.wait();
    co_return owned;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

KeychainSecretStore::KeychainSecretStore(QString service, std::shared_ptr<SecretReadAhead> readAhead)
    : m_service(std::move(service))
    , m_readAhead(std::move(readAhead))
{
}

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::read(QString key)
{
    // Found and Absent settle the read without QtKeychain; any other outcome falls through to a
    // job.
    if (m_readAhead) {
        const SecretReadAhead::Answer early = co_await m_readAhead->take(key, kReadAheadPatience);
        if (early.outcome == SecretReadAhead::Outcome::Found)
            co_return ReadResult{Status::Ok, early.value};
        if (early.outcome == SecretReadAhead::Outcome::Absent)
            co_return ReadResult{Status::NotFound, {}};
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const auto done = co_await finish(job);
    ReadResult result;
    switch (done->error()) {
    case QKeychain::NoError:
        result.status = Status::Ok;
        result.value = done->textData();
        break;
    case QKeychain::EntryNotFound:
        result.status = Status::NotFound;
        break;
    // A later success does not clear the recorded error.
    default:
        result.status = Status::Failed;
        m_lastError = done->error();
        m_lastErrorText = done->errorString();
        break;
    }
    co_return result;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    // Forgotten before the job starts, so a read made meanwhile is not given the old value.
    if (m_readAhead)
        m_readAhead->forget(key);
    // A write replaces the existing item in place.
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const auto done = co_await finish(job);
    if (done->error() == QKeychain::NoError)
        co_return true;
    m_lastError = done->error();
    m_lastErrorText = done->errorString();
    co_return false;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    if (m_readAhead)
        m_readAhead->forget(key);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const auto done = co_await finish(job);
    // An entry that was not there counts as removed, so removing twice succeeds.
    if (done->error() == QKeychain::NoError || done->error() == QKeychain::EntryNotFound)
        co_return true;
    m_lastError = done->error();
    m_lastErrorText = done->errorString();
    co_return false;
}

} // namespace vesk::platform
