#include "KeychainStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace settings {
namespace {

// Starts the job and waits for it. A job still running at the limit is left to finish and delete itself; its
// answer no longer reaches anyone.
StoreAnswer await(QKeychain::Job* job, std::chrono::milliseconds limit)
{
    job->setInsecureFallback(false);
    job->setKey(StoreAccount);
    std::optional<StoreAnswer> answer;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job*) {
        StoreAnswer given;
        if (job->error() == QKeychain::NoError) {
            given.kind = StoreAnswer::Kind::Done;
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
                given.key = read->binaryData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            given.kind = StoreAnswer::Kind::NotFound;
        } else {
            given.reason = job->errorString();
        }
        answer = given;
        loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    if (answer)
        return *answer;
    return {StoreAnswer::Kind::NoStore,
            {},
            QStringLiteral("no answer within %1 s").arg(std::chrono::duration<double>(limit).count())};
}

} // namespace

StoreAnswer KeychainStore::read(std::chrono::milliseconds limit)
{
    return await(new QKeychain::ReadPasswordJob(StoreService), limit);
}

StoreAnswer KeychainStore::store(const QByteArray& key, std::chrono::milliseconds limit)
{
    auto* job = new QKeychain::WritePasswordJob(StoreService);
    // As text, so that the store's own tools show the key as it was entered.
    job->setTextData(QString::fromUtf8(key));
    return await(job, limit);
}

StoreAnswer KeychainStore::forget(std::chrono::milliseconds limit)
{
    return await(new QKeychain::DeletePasswordJob(StoreService), limit);
}

} // namespace settings
