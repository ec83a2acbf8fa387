#pragma once

#include "settings/StoreBackend.h"

#include <QList>

#include <functional>

// A secret store that answers only when the test says: every question waits in `waiting` until the test calls it.
// Questions that must be answered at once are answered as by a store that is not there.
class FakeStore : public settings::StoreBackend
{
public:
    using Answer = std::function<void(settings::StoreAnswer)>;
    QList<Answer> waiting;
    QList<QByteArray> keysStored;
    int forgets = 0;

    settings::StoreAnswer read(std::chrono::milliseconds) override { return absent(); }
    settings::StoreAnswer store(const QByteArray&, std::chrono::milliseconds) override { return absent(); }
    settings::StoreAnswer forget(std::chrono::milliseconds) override { return absent(); }
    void readLater(std::chrono::milliseconds, Answer answered) override { waiting.append(std::move(answered)); }
    void storeLater(const QByteArray& key, std::chrono::milliseconds, Answer answered) override
    {
        keysStored.append(key);
        waiting.append(std::move(answered));
    }
    void forgetLater(std::chrono::milliseconds, Answer answered) override
    {
        ++forgets;
        waiting.append(std::move(answered));
    }

private:
    static settings::StoreAnswer absent() { return {settings::StoreAnswer::Kind::NoStore, {}, QStringLiteral("fake")}; }
};
