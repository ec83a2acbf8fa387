#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace settings {

class StoreBackend;

// The desktop's secret store (Secret Service, KWallet; Credential Manager on Windows), where the application key
// is kept under one service name and account. Never QtKeychain's plain-file fallback.
inline const QString StoreService = QStringLiteral("org.quendrix.Quendrix");
inline const QString StoreAccount = QStringLiteral("AppKey");

// A store that does not answer a read within this long counts as none.
inline constexpr std::chrono::milliseconds StoreReadLimit{2000};
// A write may wait for the store to be unlocked by the person at the desktop.
inline constexpr std::chrono::milliseconds StoreWriteLimit{60000};

struct StoreAnswer
{
    enum class Kind {
        Done,     // read: `key` holds the key; write and delete: done
        NotFound, // the store answered and holds no key
        NoStore,  // no store answered, or it refused: `reason` says why
    };
    Kind kind = Kind::NoStore;
    QByteArray key;
    QString reason;

    bool storeAnswered() const { return kind != Kind::NoStore; }
};

// Each waits for the store's answer in an event loop of its own, at most `limit`; call them on the main thread
// (the store's jobs belong to it).
StoreAnswer ReadStoredKey(std::chrono::milliseconds limit = StoreReadLimit);
StoreAnswer StoreKey(const QByteArray& key, std::chrono::milliseconds limit = StoreWriteLimit);
StoreAnswer ForgetStoredKey(std::chrono::milliseconds limit = StoreWriteLimit);
// As ReadStoredKey, StoreKey and ForgetStoredKey, without waiting: `answered` comes once, from the main thread's event
// loop, at the latest at `limit` whatever the store does.
void ReadStoredKeyLater(std::function<void(StoreAnswer)> answered, std::chrono::milliseconds limit = StoreReadLimit);
void StoreKeyLater(const QByteArray& key, std::function<void(StoreAnswer)> answered,
                   std::chrono::milliseconds limit = StoreWriteLimit);
void ForgetStoredKeyLater(std::function<void(StoreAnswer)> answered, std::chrono::milliseconds limit = StoreWriteLimit);

// A test puts a store of its own in place of the plugin; nullptr puts the plugin back.
void UseStoreBackend(StoreBackend* backend);

} // namespace settings
