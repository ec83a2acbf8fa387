#include "AppSettings.h"

#include "settings/FileTrust.h"
#include "settings/SecretStore.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

namespace settings {
namespace {

const QString AppKeyName = QStringLiteral("AppKey");

bool userFileSetsKey()
{
    const FileSettings files = ReadSettingsFiles();
    return files.keyFile == UserSettingsFile();
}

bool removeKeyFromUserFile()
{
    return !userFileSetsKey() || WriteUserSettings({SettingChange{AppKeyName, std::nullopt}});
}

// The store keeps the key, and a copy left in the user's file goes: it would still be read where the store is away.
// A store that refuses counts as none from now on.
SavedKey keptInStore(AppSettings& settings, const StoreAnswer& stored)
{
    if (stored.kind != StoreAnswer::Kind::Done) {
        settings.storeAnswers = false;
        settings.storeTrouble = stored.reason;
        return {};
    }
    SavedKey saved{KeyPlace::SecretStore, {}};
    if (userFileSetsKey()) {
        saved.file = UserSettingsFile();
        saved.leftInFile = !WriteUserSettings({SettingChange{AppKeyName, std::nullopt}});
    }
    return saved;
}

// The files as they are now, and the key from the store where it answered with one.
AppSettings settingsFrom(const StoreAnswer& stored)
{
    const FileSettings files = ReadSettingsFiles();
    AppSettings loaded;
    loaded.search.apiHost = files.apiHost;
    loaded.search.apiHostChangeable = files.apiHostChangeable;
    loaded.history = files.history;
    loaded.details = files.details;
    loaded.storeAnswers = stored.storeAnswered();
    loaded.storeTrouble = stored.reason;
    if (stored.kind == StoreAnswer::Kind::Done && !stored.key.isEmpty()) {
        loaded.search.appKey = stored.key;
        loaded.keyPlace = KeyPlace::SecretStore;
    } else if (!files.appKey.isEmpty()) {
        loaded.search.appKey = files.appKey;
        loaded.keyPlace = KeyPlace::File;
        loaded.keyFile = files.keyFile;
        loaded.keyIsList = files.keyIsList;
    }
    return loaded;
}

// Where the key is not to be written: the user's file, or the nearest of its folders that exists, where another
// account could change it (and so read what is written there, or put it elsewhere).
QString keyFileChangeable()
{
    QString at = UserSettingsFile();
    while (!QFileInfo::exists(at) && QFileInfo(at).path() != at)
        at = QFileInfo(at).path();
    return ChangeableByOthers(at, QFileInfo(at).path());
}

} // namespace

bool AppSettings::keyFileOpen() const
{
    return keyPlace == KeyPlace::File && ReadableByOthers(keyFile);
}

AppSettings LoadSettings()
{
    return settingsFrom(ReadStoredKey());
}

void LoadSettingsLater(std::function<void(AppSettings)> loaded)
{
    ReadStoredKeyLater([loaded = std::move(loaded)](const StoreAnswer& stored) { loaded(settingsFrom(stored)); });
}

SavedKey SaveKey(AppSettings& settings, const QByteArray& key)
{
    return SaveKeyAfterStore(settings, key, settings.storeAnswers ? std::optional(StoreKey(key)) : std::nullopt);
}

SavedKey SaveKeyAfterStore(AppSettings& settings, const QByteArray& key, const std::optional<StoreAnswer>& stored)
{
    SavedKey saved = stored ? keptInStore(settings, *stored) : SavedKey{};
    if (saved.place == KeyPlace::Nowhere)
        saved.changeable = keyFileChangeable();
    if (saved.place == KeyPlace::Nowhere && saved.changeable.isEmpty() &&
        WriteUserSettings({SettingChange{AppKeyName, QString::fromUtf8(key)}}))
        saved = {KeyPlace::File, UserSettingsFile()};
    if (saved.place != KeyPlace::Nowhere) {
        settings.search.appKey = key;
        settings.keyPlace = saved.place;
        settings.keyFile = saved.place == KeyPlace::File ? saved.file : QString();
    }
    return saved;
}

bool SaveApiHost(AppSettings& settings, const QString& apiHost)
{
    const std::optional<QString> value = apiHost.isEmpty() ? std::nullopt : std::optional(apiHost);
    if (!WriteUserSettings({SettingChange{QStringLiteral("ApiHost"), value}}))
        return false;
    const FileSettings files = ReadSettingsFiles();
    settings.search.apiHost = files.apiHost;
    settings.search.apiHostChangeable = files.apiHostChangeable;
    return true;
}

bool SaveDetails(AppSettings& settings, bool details)
{
    const std::optional<QString> value = details ? std::optional(QStringLiteral("true")) : std::nullopt;
    if (!WriteUserSettings({SettingChange{QStringLiteral("Details"), value}}))
        return false;
    settings.details = details;
    return true;
}

bool ForgetKey(const AppSettings& settings)
{
    bool forgotten = true;
    if (settings.storeAnswers)
        forgotten = ForgetStoredKey().storeAnswered();
    return removeKeyFromUserFile() && forgotten;
}

} // namespace settings
