/*
 * Stores, reads and deletes secrets in the system keychain under one service name. Each keychain
 * job runs to completion on a local event loop that holds back user input.
 */
#include "online/Keyring.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace kestrova {

namespace {

const QString kService = QStringLiteral("Kestrova");

// The jobs report by signal; wait for it without taking user input.
void runJob(QKeychain::Job& job) {
    // The jobs live on the caller's stack, so auto-delete stays off; with the fallback off, a
    // secret is never put in the library's unencrypted storage.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool SystemKeyring::write(const QString& key, const QString& secret) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    runJob(job);
    return job.error() == QKeychain::NoError;
}

std::optional<QString> SystemKeyring::read(const QString& key) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    runJob(job);
    // Any failure, including a key that is not stored, reads as no value.
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

void SystemKeyring::remove(const QString& key) {
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    // The outcome of the deletion is not reported to the caller.
    runJob(job);
}

} // namespace kestrova
