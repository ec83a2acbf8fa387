#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace settings {

// Qt's native settings of the program: on Linux INI files, the user's own and the system-wide one; on Windows
// the registry.
QString UserSettingsFile();
QString SystemSettingsFile();

// What the files set, the user's own before the system-wide one.
struct FileSettings
{
    QByteArray appKey;
    QString apiHost;
    QString keyFile;           // the file that sets the key; empty when none does
    QString apiHostChangeable; // the file that sets the host, or its folder, when other accounts can change it
    bool keyIsList = false;    // the key holds a comma outside double quotes, which Qt reads as a list
    bool history = true;       // searches are kept on this machine (History=false: never read or written)
    bool details = false;      // Details=true: the figures of each shop are asked for too
};
FileSettings ReadSettingsFiles();

// A file whose group or other accounts may read it.
bool ReadableByOthers(const QString& path);

// One setting to write into the user's file: a value, or nullopt to remove the setting.
struct SettingChange
{
    QString name;
    std::optional<QVariant> value;
};

// A setting of the user's own file ("Group/Name" for one in a group); an invalid value where the file has none.
QVariant ReadUserSetting(const QString& name);

// Writes the changes into the user's file and keeps every other setting in it. The file is replaced whole
// (never left half written) and is readable by its owner only; a folder made for it is the owner's only.
// False when the file cannot be written.
bool WriteUserSettings(const QList<SettingChange>& changes);

} // namespace settings
