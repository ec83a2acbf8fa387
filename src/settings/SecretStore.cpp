#include "SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>

namespace settings {
namespace {

// On a Unix desktop the store is reached over the D-Bus session bus. Without its address, its socket in the
// runtime folder or an X display to find it through, nothing can answer; asking anyway loads the store's libraries
// and waits for D-Bus to give up, which costs a short search a quarter of its time.
std::optional<StoreAnswer> unreachable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        return StoreAnswer{
            StoreAnswer::Kind::NoStore, {}, QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY")};
#endif
    return std::nullopt;
}

// Starts the job and waits for it. A job still running at the limit is left to finish and delete itself; its
// answer no longer reaches anyone.
StoreAnswer await(QKeychain::Job* job, std::chrono::milliseconds limit)
{
    if (auto answer = unreachable()) {
        delete job;
        return *answer;
    }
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

StoreAnswer ReadStoredKey(std::chrono::milliseconds limit)
{
    return await(new QKeychain::ReadPasswordJob(StoreService), limit);
}

StoreAnswer StoreKey(const QByteArray& key, std::chrono::milliseconds limit)
{
    auto* job = new QKeychain::WritePasswordJob(StoreService);
    // As text, so that the store's own tools show the key as it was entered.
    job->setTextData(QString::fromUtf8(key));
    return await(job, limit);
}

StoreAnswer ForgetStoredKey(std::chrono::milliseconds limit)
{
    return await(new QKeychain::DeletePasswordJob(StoreService), limit);
}

} // namespace settings
