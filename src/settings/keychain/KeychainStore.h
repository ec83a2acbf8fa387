#pragma once

#include "settings/StoreBackend.h"

#include <QObject>

namespace settings {

// The store through QtKeychain: Secret Service or KWallet on a Unix desktop, Credential Manager on Windows.
class KeychainStore : public QObject, public StoreBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUENDRIX_STORE_BACKEND_IID)
    Q_INTERFACES(settings::StoreBackend)

public:
    StoreAnswer read(std::chrono::milliseconds limit) override;
    StoreAnswer store(const QByteArray& key, std::chrono::milliseconds limit) override;
    StoreAnswer forget(std::chrono::milliseconds limit) override;
    void readLater(std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered) override;
    void storeLater(const QByteArray& key, std::chrono::milliseconds limit,
                    std::function<void(StoreAnswer)> answered) override;
    void forgetLater(std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered) override;
};

} // namespace settings
