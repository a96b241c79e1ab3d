#include "keyprotection_keychain.h"

#include "diagnostics.h"

#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a prepared job and waits for its end or the timeout. The job deletes
// itself when it finishes, also after the wait has given up on it. It is
// started from the event loop so that the wait is connected before any answer.
QCoro::Task<bool> finishes(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QTimer::singleShot(0, job, [job] { job->start(); });
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    co_return finished.has_value();
}

} // namespace

QtKeychainVault::QtKeychainVault(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<SecretVault::Secret> QtKeychainVault::readSecret(QString name)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    QPointer<QKeychain::ReadPasswordJob> alive(job);
    const bool finished = co_await finishes(job, m_timeout);
    if (!finished || !alive) {
        diagnostic(u"key store: the secret service did not answer"_s);
        co_return Secret{Status::unavailable, {}, u"it did not answer"_s};
    }
    switch (alive->error()) {
    case QKeychain::NoError: {
        // Unshared with the job, so that the holder can wipe it.
        QByteArray data = privateCopy(alive->binaryData());
        co_return Secret{Status::found, std::move(data), {}};
    }
    case QKeychain::EntryNotFound:
        co_return Secret{Status::missing, {}, {}};
    default:
        diagnostic(u"key store: the secret service is not usable: %1"_s.arg(alive->errorString()));
        co_return Secret{Status::unavailable, {}, alive->errorString()};
    }
}

QCoro::Task<bool> QtKeychainVault::writeSecret(QString name, QByteArray data)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setBinaryData(data);
    QPointer<QKeychain::WritePasswordJob> alive(job);
    const bool finished = co_await finishes(job, m_timeout);
    if (!finished || !alive) {
        diagnostic(u"key store: the secret service did not answer"_s);
        co_return false;
    }
    if (alive->error() != QKeychain::NoError) {
        diagnostic(u"key store: the secret service refused the master key: %1"_s.arg(
            alive->errorString()));
        co_return false;
    }
    co_return true;
}
