#pragma once

#include "search/SearchSettings.h"
#include "settings/SecretStore.h"

#include <QString>

#include <functional>
#include <optional>

namespace settings {

// Where the application key was found, or will be kept.
enum class KeyPlace {
    Nowhere,
    SecretStore,
    File,
};

// The program's settings for one run: the secret store is asked once, when they are loaded.
struct AppSettings
{
    search::SearchSettings search;
    bool storeAnswers = false; // a secret store answered: a key saved goes there
    QString storeTrouble;      // why no store answered
    KeyPlace keyPlace = KeyPlace::Nowhere;
    QString keyFile;        // the file the key was read from, with KeyPlace::File
    bool keyIsList = false; // that file's key holds a comma outside double quotes: a malformed setting
    bool history = true;    // searches are kept on this machine and read back
    bool details = false;   // every search asks for the seller, commission rate, promotions and items too

    // The key's file can be read by other accounts.
    bool keyFileOpen() const;
};

// The key from the secret store, else from the user's settings file, else from the system-wide one; the host
// from the files. Waits for the store, at most StoreReadLimit.
AppSettings LoadSettings();
// As LoadSettings, without waiting: `loaded` comes from the event loop once the store has answered or its time is up.
void LoadSettingsLater(std::function<void(AppSettings)> loaded);

struct SavedKey
{
    KeyPlace place = KeyPlace::Nowhere; // Nowhere: it could not be stored
    QString file;                       // the file written, or the file the key moved out of (empty if none)
    bool leftInFile = false;            // the key went into the store, and the file could not be rid of it
    QString changeable{}; // Nowhere: the file was not written, as another account could change this (or empty)
};

// Keeps the key in the secret store where one answers, and then takes it out of the user's file; else (no store,
// or the store refused it) in the user's file, owner only. Updates `settings` to match. Waits for the store.
SavedKey SaveKey(AppSettings& settings, const QByteArray& key);
// The rest of SaveKey once the store has given its answer to StoreKey (none asked: the key goes to the file), for a
// caller that waits for the store elsewhere.
SavedKey SaveKeyAfterStore(AppSettings& settings, const QByteArray& key, const std::optional<StoreAnswer>& stored);

// Writes the host into the user's file; an empty one removes the setting. False when the file cannot be written.
bool SaveApiHost(AppSettings& settings, const QString& apiHost);
// Writes Details to the user's settings file, and uses it from here on; false where the file cannot be written.
bool SaveDetails(AppSettings& settings, bool details);

// Removes the key from the secret store and from the user's file; false when either could not be done.
bool ForgetKey(const AppSettings& settings);

} // namespace settings
