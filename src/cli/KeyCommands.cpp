#include "KeyCommands.h"

#include "settings/SecretStore.h"
#include "settings/SettingsFile.h"

#include <QFile>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <termios.h>
#include <unistd.h>
#endif

namespace {

const QString StoreWords = QStringLiteral("the desktop's secret store");

void tell(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("quendrix-search: ") + line + u'\n'), stderr);
}

// Terminal echo off for as long as it lives, where standard input is a terminal.
class NoEcho
{
public:
    NoEcho()
    {
#if defined(Q_OS_UNIX)
        m_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (!m_terminal)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("Application key: ", stderr);
#endif
    }
    ~NoEcho()
    {
#if defined(Q_OS_UNIX)
        if (!m_terminal)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        std::fputc('\n', stderr);
#endif
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
#if defined(Q_OS_UNIX)
    bool m_terminal = false;
    termios m_saved{};
#endif
};

QByteArray readKeyLine()
{
    const NoEcho quiet;
    // Through stdio rather than iostreams, whose start-up every search would pay for.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QString noStore(const settings::AppSettings& settings)
{
    return QStringLiteral("no secret store answered (%1)").arg(settings.storeTrouble);
}

} // namespace

QString KeyPlaceWords(const settings::AppSettings& settings)
{
    switch (settings.keyPlace) {
    case settings::KeyPlace::SecretStore:
        return StoreWords;
    case settings::KeyPlace::File:
        return settings.keyFile;
    case settings::KeyPlace::Nowhere:
        break;
    }
    return QStringLiteral("nowhere");
}

void WarnAboutAnOpenKeyFile(const settings::AppSettings& settings)
{
    if (settings.keyFileOpen())
        tell(QStringLiteral("warning: the key is read from %1, which other users can read; store it again with "
                            "--set-key")
                 .arg(settings.keyFile));
}

int SetKeyFromInput(settings::AppSettings& settings)
{
    const QByteArray key = readKeyLine();
    if (key.isEmpty()) {
        tell(QStringLiteral("--set-key: the key read from standard input is empty"));
        return 2;
    }
    const settings::SavedKey saved = settings::SaveKey(settings, key);
    switch (saved.place) {
    case settings::KeyPlace::SecretStore:
        tell(QStringLiteral("the key is kept in %1 (%2, %3)")
                 .arg(StoreWords, settings::StoreService, settings::StoreAccount));
        if (!saved.file.isEmpty())
            tell(saved.leftInFile
                     ? QStringLiteral("warning: %1 still holds the key, and cannot be written").arg(saved.file)
                     : QStringLiteral("it is no longer in %1").arg(saved.file));
        return 0;
    case settings::KeyPlace::File:
        tell(QStringLiteral("%1; the key is kept in %2, readable by you only").arg(noStore(settings), saved.file));
        return 0;
    case settings::KeyPlace::Nowhere:
        break;
    }
    tell(QStringLiteral("the key could not be stored: %1, and %2 cannot be written")
             .arg(noStore(settings), settings::UserSettingsFile()));
    return KeyNotStored;
}

int ForgetKeyEverywhere(const settings::AppSettings& settings)
{
    const QString file = settings::UserSettingsFile();
    if (!settings::ForgetKey(settings)) {
        tell(QStringLiteral("the key could not be removed from %1 or from %2").arg(StoreWords, file));
        return KeyNotStored;
    }
    tell(settings.storeAnswers ? QStringLiteral("the key is removed from %1 and from %2").arg(StoreWords, file)
                               : QStringLiteral("%1; the key is removed from %2").arg(noStore(settings), file));
    return 0;
}
