#include "SecretStore.h"

#include "settings/FileTrust.h"
#include "settings/StoreBackend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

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

// The plugin, loaded on the first question and kept to the end: a job left running at its limit still needs it.
// It lies where the programs' installation puts it, relative to the program itself, and nowhere else.
QPluginLoader& plugin()
{
    static QPluginLoader loader(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/" QUENDRIX_STORE_PLUGIN_DIR "/quendrix_keychain_store"));
    return loader;
}

// A program copied into a folder that other accounts can write to would load their code as its plugin: the plugin
// is loaded only where neither it nor a folder up to the program's installation can be changed by another account.
std::optional<StoreAnswer> untrustedPlugin()
{
    const QString file = plugin().fileName();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return std::nullopt; // the loader says what is missing
    const QString changeable = ChangeableByOthers(file, QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    if (changeable.isEmpty())
        return std::nullopt;
    return StoreAnswer{
        StoreAnswer::Kind::NoStore,
        {},
        QStringLiteral("the secret store's plugin is not loaded: other accounts can change %1").arg(changeable)};
}

StoreBackend*& testBackend()
{
    static StoreBackend* backend = nullptr;
    return backend;
}

// The store's plugin, or why there is none to ask.
std::variant<StoreBackend*, StoreAnswer> backend()
{
    if (testBackend())
        return testBackend();
    if (auto answer = unreachable())
        return *answer;
    if (auto answer = untrustedPlugin())
        return *answer;
    if (auto* store = qobject_cast<StoreBackend*>(plugin().instance()))
        return store;
    return StoreAnswer{StoreAnswer::Kind::NoStore,
                       {},
                       QStringLiteral("the secret store's plugin cannot be loaded: %1").arg(plugin().errorString())};
}

template <typename Question> StoreAnswer ask(Question question)
{
    auto found = backend();
    if (auto* answer = std::get_if<StoreAnswer>(&found))
        return *answer;
    return question(*std::get<StoreBackend*>(found));
}

// The store's answer or, where none comes within `limit`, that none came: whichever is first, once.
template <typename Question>
void askLater(std::function<void(StoreAnswer)> answered, std::chrono::milliseconds limit, Question question)
{
    auto once = std::make_shared<std::function<void(StoreAnswer)>>(std::move(answered));
    const auto answer = [once](const StoreAnswer& given) {
        if (auto call = std::exchange(*once, nullptr))
            call(given);
    };
    auto found = backend();
    if (auto* none = std::get_if<StoreAnswer>(&found)) {
        // Still from the event loop, as a store's answer would come.
        QTimer::singleShot(0, qApp, [answer, none = *none] { answer(none); });
        return;
    }
    QTimer::singleShot(limit, qApp, [answer, limit] {
        answer({StoreAnswer::Kind::NoStore,
                {},
                QStringLiteral("no answer within %1 s").arg(std::chrono::duration<double>(limit).count())});
    });
    question(*std::get<StoreBackend*>(found), answer);
}

} // namespace

StoreAnswer ReadStoredKey(std::chrono::milliseconds limit)
{
    return ask([&](StoreBackend& store) { return store.read(limit); });
}

StoreAnswer StoreKey(const QByteArray& key, std::chrono::milliseconds limit)
{
    return ask([&](StoreBackend& store) { return store.store(key, limit); });
}

StoreAnswer ForgetStoredKey(std::chrono::milliseconds limit)
{
    return ask([&](StoreBackend& store) { return store.forget(limit); });
}

void ReadStoredKeyLater(std::function<void(StoreAnswer)> answered, std::chrono::milliseconds limit)
{
    askLater(std::move(answered), limit,
             [&](StoreBackend& store, auto answer) { store.readLater(limit, std::move(answer)); });
}

void StoreKeyLater(const QByteArray& key, std::function<void(StoreAnswer)> answered, std::chrono::milliseconds limit)
{
    askLater(std::move(answered), limit,
             [&](StoreBackend& store, auto answer) { store.storeLater(key, limit, std::move(answer)); });
}

void ForgetStoredKeyLater(std::function<void(StoreAnswer)> answered, std::chrono::milliseconds limit)
{
    askLater(std::move(answered), limit,
             [&](StoreBackend& store, auto answer) { store.forgetLater(limit, std::move(answer)); });
}

void UseStoreBackend(StoreBackend* backend)
{
    testBackend() = backend;
}

} // namespace settings
