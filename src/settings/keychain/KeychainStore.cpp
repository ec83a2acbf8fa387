#include "KeychainStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace settings {
namespace {

StoreAnswer answerOf(QKeychain::Job* job)
{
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
    return given;
}

// Starts the job; `answered` comes once: with the job's answer, or at the limit with none. A job still running at
// the limit is left to finish and delete itself; its answer no longer reaches anyone.
void start(QKeychain::Job* job, std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered)
{
    job->setInsecureFallback(false);
    job->setKey(StoreAccount);
    auto once = std::make_shared<std::function<void(StoreAnswer)>>(std::move(answered));
    const auto answer = [once](const StoreAnswer& given) {
        if (auto call = std::exchange(*once, nullptr))
            call(given);
    };
    QObject::connect(job, &QKeychain::Job::finished, job, [job, answer](QKeychain::Job*) { answer(answerOf(job)); });
    QTimer::singleShot(limit, job, [answer, limit] {
        answer({StoreAnswer::Kind::NoStore,
                {},
                QStringLiteral("no answer within %1 s").arg(std::chrono::duration<double>(limit).count())});
    });
    job->start();
}

// Starts the job and waits for it, in an event loop of its own.
StoreAnswer await(QKeychain::Job* job, std::chrono::milliseconds limit)
{
    std::optional<StoreAnswer> answer;
    QEventLoop loop;
    start(job, limit, [&](StoreAnswer given) {
        answer = std::move(given);
        loop.quit();
    });
    if (!answer)
        loop.exec();
    return *answer;
}

QKeychain::Job* storeJob(const QByteArray& key)
{
    auto* job = new QKeychain::WritePasswordJob(StoreService);
    // As text, so that the store's own tools show the key as it was entered.
    job->setTextData(QString::fromUtf8(key));
    return job;
}

} // namespace

StoreAnswer KeychainStore::read(std::chrono::milliseconds limit)
{
    return await(new QKeychain::ReadPasswordJob(StoreService), limit);
}

StoreAnswer KeychainStore::store(const QByteArray& key, std::chrono::milliseconds limit)
{
    return await(storeJob(key), limit);
}

void KeychainStore::readLater(std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered)
{
    start(new QKeychain::ReadPasswordJob(StoreService), limit, std::move(answered));
}

void KeychainStore::storeLater(const QByteArray& key, std::chrono::milliseconds limit,
                               std::function<void(StoreAnswer)> answered)
{
    start(storeJob(key), limit, std::move(answered));
}

StoreAnswer KeychainStore::forget(std::chrono::milliseconds limit)
{
    return await(new QKeychain::DeletePasswordJob(StoreService), limit);
}

void KeychainStore::forgetLater(std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered)
{
    start(new QKeychain::DeletePasswordJob(StoreService), limit, std::move(answered));
}

} // namespace settings
