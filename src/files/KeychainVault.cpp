/*
 * Turns each request to the vault into one QtKeychain job that runs on its own and reports through
 * its finished signal. The three operations share makeJob(), which sets what all jobs have in
 * common. Reading and writing translate the job's result for the caller's callback, which is
 * called after the method has returned, from the event loop.
 */
#include "files/KeychainVault.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>

namespace {

// Entries are stored under this name together with their key. Changing it would leave passwords
// saved before out of reach.
const QString kService = QStringLiteral("Tovalu network shares");

Error unavailableError(const QKeychain::Job& job) {
    return Error(PasswordVault::errorDomain, PasswordVault::unavailable,
                 QCoreApplication::translate("PasswordVault",
                                             "系统钥匙串不可用（%1），密码不会被保存，每次打开都需要输入。")
                     .arg(job.errorString()));
}

// The caller gets a job not yet started and must call start(); from then on the job owns itself.
template <class Job>
Job* makeJob(const QString& key) {
    auto* job = new Job(kService);
    // The job deletes itself once finished, so nobody may keep the pointer or delete it.
    job->setAutoDelete(true);
    // With the fallback on, QtKeychain could store the password as plain text when no keyring is
    // found.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

}  // namespace

void KeychainVault::read(const QString& key, std::function<void(const Result<QString>&)> done) {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        // The cast holds because this handler is connected to the ReadPasswordJob made above and
        // to nothing else.
        auto* reader = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (reader->error() == QKeychain::NoError) {
            done(reader->textData());
        } else if (reader->error() == QKeychain::EntryNotFound) {
            // The keyring works but has no such entry. The separate code lets the caller tell this
            // from an unavailable keyring; there is no text to show.
            done(Error(PasswordVault::errorDomain, PasswordVault::notFound, QString()));
        } else {
            done(unavailableError(*reader));
        }
    });
    job->start();
}

void KeychainVault::write(const QString& key, const QString& password,
                          std::function<void(const std::optional<Error>&)> done) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(password);
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done)](QKeychain::Job* finished) {
        if (finished->error() == QKeychain::NoError) {
            done(std::nullopt);
        } else {
            done(unavailableError(*finished));
        }
    });
    job->start();
}

void KeychainVault::remove(const QString& key) {
    // No handler is connected, so the outcome is not reported; the job still frees itself.
    makeJob<QKeychain::DeletePasswordJob>(key)->start();
}
