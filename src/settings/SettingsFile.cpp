#include "SettingsFile.h"

#include "settings/FileTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace settings {
namespace {

const QString AppKeyName = QStringLiteral("AppKey");
const QString ApiHostName = QStringLiteral("ApiHost");
const QString HistoryName = QStringLiteral("History");
const QString DetailsName = QStringLiteral("Details");

std::unique_ptr<QSettings> open(QSettings::Scope scope)
{
    auto file = std::make_unique<QSettings>(scope, QStringLiteral("quendrix"), QStringLiteral("quendrix"));
    file->setFallbacksEnabled(false);
    return file;
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// Makes the file's folder, each missing folder on the way the owner's only, and the file itself, empty if new,
// the owner's only: Qt writes the settings into a new file that takes the old one's permissions.
bool prepareOwnerOnly(const QString& path)
{
    const QFileInfo file(path);
    QStringList missing;
    for (QDir folder = file.absoluteDir(); !folder.exists(); folder = QFileInfo(folder.absolutePath()).dir())
        missing.prepend(folder.absolutePath());
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder, QFile::ExeOwner | OwnerOnly))
            return false;
    }
    QFile settings(path);
    if (!file.exists())
        return settings.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly);
    return settings.setPermissions(OwnerOnly);
}

// Qt's INI reading makes a list of a value with a comma outside double quotes; such a value is taken as written,
// its parts joined again, never as empty.
QString settingText(const QSettings& file, const QString& name, bool* wasList = nullptr)
{
    const QVariant value = file.value(name);
    const bool list = value.typeId() == QMetaType::QStringList;
    if (wasList)
        *wasList = list;
    return list ? value.toStringList().join(u',') : value.toString();
}

} // namespace

QString UserSettingsFile()
{
    return open(QSettings::UserScope)->fileName();
}

QString SystemSettingsFile()
{
    return open(QSettings::SystemScope)->fileName();
}

FileSettings ReadSettingsFiles()
{
    FileSettings found;
    for (const auto scope : {QSettings::SystemScope, QSettings::UserScope}) {
        const auto file = open(scope);
        if (file->contains(AppKeyName)) {
            found.appKey = settingText(*file, AppKeyName, &found.keyIsList).toUtf8();
            found.keyFile = file->fileName();
        }
        if (file->contains(ApiHostName)) {
            found.apiHost = settingText(*file, ApiHostName);
            found.apiHostChangeable = ChangeableByOthers(file->fileName(), QFileInfo(file->fileName()).path());
        }
        if (file->contains(HistoryName))
            found.history = file->value(HistoryName).toBool();
        if (file->contains(DetailsName))
            found.details = file->value(DetailsName).toBool();
    }
    return found;
}

bool ReadableByOthers(const QString& path)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(path);
    return false; // the registry keeps a user's settings from other accounts
#else
    const QFileInfo file(path);
    constexpr auto others = QFile::ReadGroup | QFile::ReadOther;
    return file.exists() && (file.permissions() & others);
#endif
}

QVariant ReadUserSetting(const QString& name)
{
    return open(QSettings::UserScope)->value(name);
}

bool WriteUserSettings(const QList<SettingChange>& changes)
{
    const auto file = open(QSettings::UserScope);
#if !defined(Q_OS_WIN)
    if (!prepareOwnerOnly(file->fileName()))
        return false;
#endif
    for (const SettingChange& change : changes) {
        if (change.value)
            file->setValue(change.name, *change.value);
        else
            file->remove(change.name);
    }
    file->sync();
    return file->status() == QSettings::NoError;
}

} // namespace settings
