#pragma once

#include "settings/SecretStore.h"

#include <QtPlugin>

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
};

} // namespace settings

#define QUENDRIX_STORE_BACKEND_IID "org.quendrix.Quendrix.StoreBackend/1"
Q_DECLARE_INTERFACE(settings::StoreBackend, QUENDRIX_STORE_BACKEND_IID)
