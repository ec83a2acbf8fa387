#pragma once

#include "settings/SecretStore.h"

#include <QtPlugin>

#include <functional>

namespace settings {

// The secret store's plugin: the store's library and the bus it speaks over are loaded only when a store is asked,
// not by every start of a program that reads its key from the settings file.
class StoreBackend
{
public:
    virtual ~StoreBackend() = default;

    virtual StoreAnswer read(std::chrono::milliseconds limit) = 0;
    virtual StoreAnswer store(const QByteArray& key, std::chrono::milliseconds limit) = 0;
    virtual StoreAnswer forget(std::chrono::milliseconds limit) = 0;
    // Start reading, storing or removing the key and return at once; `answered` comes once, from the event loop, at
    // the latest at `limit`.
    virtual void readLater(std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered) = 0;
    virtual void storeLater(const QByteArray& key, std::chrono::milliseconds limit,
                            std::function<void(StoreAnswer)> answered) = 0;
    virtual void forgetLater(std::chrono::milliseconds limit, std::function<void(StoreAnswer)> answered) = 0;
};

} // namespace settings

#define QUENDRIX_STORE_BACKEND_IID "org.quendrix.Quendrix.StoreBackend/4"
Q_DECLARE_INTERFACE(settings::StoreBackend, QUENDRIX_STORE_BACKEND_IID)
