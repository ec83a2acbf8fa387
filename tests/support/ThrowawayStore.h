#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A secret store started for this test alone by tests/support/with-secret-store: its throwaway home holds the mark
// the script leaves there. Anywhere else a store that answers is the person's own.
inline bool BesideAThrowawayStore()
{
    return qEnvironmentVariableIsSet("QUENDRIX_SECRET_SESSION") &&
           QFile::exists(QDir::homePath() + QStringLiteral("/.quendrix-throwaway-store"));
}

// However the test is started, by CTest or by hand: its settings, data, cache and state go to a folder of its own,
// and it reaches no session bus but the throwaway store's. First thing in main, before any Qt application.
inline void KeepOffTheDesktop()
{
    static QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QFile::encodeName(home.filePath(QString::fromLatin1(name))));
    if (!BesideAThrowawayStore())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
}
