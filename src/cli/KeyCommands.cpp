/*
 * Carries out the key commands: reads a key from standard input and stores it, removes it, or puts
 * into words where it is kept. SetKeyFromInput takes the line from readKeyLine, which holds a
 * NoEcho while it reads, and then words its messages by the place that SaveKey reports. While echo
 * is off, the saved and the quiet terminal state live in globals, since a signal handler takes no
 * argument that could carry them. Messages go to stderr and name places, not the key.
 */
#include "KeyCommands.h"

#include "settings/SecretStore.h"
#include "settings/SettingsFile.h"

#include <QFile>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

const QString StoreWords = QStringLiteral("the desktop's secret store");

void tell(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("quendrix-search: ") + line + u'\n'), stderr);
}

#if defined(Q_OS_UNIX)
// The terminal as it was and as it is while the key is typed; the signal handler below needs them at hand.
termios g_saved{};
// Both states are filled in before the handlers are installed, as the handler can run from that
// moment on.
termios g_quiet{};
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void handleEndingSignals(void (*handler)(int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    // Not deferred: the handler raises its own signal again, to end or stop the program as it would have.
    action.sa_flags = SA_RESTART | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : EndingSignals)
        sigaction(signal, &action, nullptr);
}

// Ctrl+C, a kill or Ctrl+Z while the key is typed: the terminal gets its echo back before the program ends or
// stops, and loses it again once the program is continued.
void restoreEchoAndRaise(int signal)
{
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    constexpr char newline = '\n';
    [[maybe_unused]] const auto written = write(STDERR_FILENO, &newline, 1);
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // With the default action back in place, Ctrl+C ends the program on this line. After Ctrl+Z
    // the program stops here and goes on below once it is continued: echo goes off again and the
    // handlers return, so a second Ctrl+Z is met in the same way.
    raise(signal);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_quiet);
    handleEndingSignals(restoreEchoAndRaise);
    errno = savedErrno;
}
#endif

// Terminal echo off for as long as it lives, where standard input is a terminal.
class NoEcho
{
public:
    NoEcho()
    {
#if defined(Q_OS_UNIX)
        m_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_saved) == 0;
        if (!m_terminal)
            return;
        g_quiet = g_saved;
        g_quiet.c_lflag &= ~tcflag_t(ECHO);
        // The handlers come before echo is switched off; the other way round, a signal in between
        // would leave the user's shell without echo.
        handleEndingSignals(restoreEchoAndRaise);
        // TCSAFLUSH also drops what was typed ahead of the prompt and not yet read, so it does not
        // become part of the key.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_quiet);
        std::fputs("Application key: ", stderr);
#endif
    }
    ~NoEcho()
    {
#if defined(Q_OS_UNIX)
        if (!m_terminal)
            return;
        // Echo comes back before the handlers go, the reverse of the constructor, so that a signal
        // between the two steps still finds a terminal with echo.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        handleEndingSignals(SIG_DFL);
        // The Enter that ended the key was not echoed, so the line is ended here.
        std::fputc('\n', stderr);
#endif
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
#if defined(Q_OS_UNIX)
    bool m_terminal = false;
#endif
};

QByteArray readKeyLine()
{
    const NoEcho quiet;
    // Through stdio rather than iostreams, whose start-up every search would pay for.
    QFile input;
    // A failed open gives an empty line, which SetKeyFromInput refuses like an empty key.
    if (!input.open(stdin, QIODevice::ReadOnly))
        return {};
    QByteArray line = input.readLine();
    // The line feed goes first, as it hides a carriage return before it: "abc\r\n" becomes
    // "abc\r", then "abc". Other white space stays part of the key.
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
    // Refused before SaveKey is called, so an empty line does not touch a key stored earlier.
    if (key.isEmpty()) {
        tell(QStringLiteral("--set-key: the key read from standard input is empty"));
        return 2;
    }
    const settings::SavedKey saved = settings::SaveKey(settings, key);
    switch (saved.place) {
    case settings::KeyPlace::SecretStore:
        tell(QStringLiteral("the key is kept in %1 (%2, %3)")
                 .arg(StoreWords, settings::StoreService, settings::StoreAccount));
        // A file named here held the key as well. One that still holds it brings a warning, but
        // the command counts as done, since the store has the key.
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
    tell(saved.changeable.isEmpty()
             ? QStringLiteral("the key could not be stored: %1, and %2 cannot be written")
                   .arg(noStore(settings), settings::UserSettingsFile())
             : QStringLiteral("the key could not be stored: %1, and other accounts can change %2")
                   .arg(noStore(settings), saved.changeable));
    return KeyNotStored;
}

int ForgetKeyEverywhere(const settings::AppSettings& settings)
{
    const QString file = settings::UserSettingsFile();
    if (!settings::ForgetKey(settings)) {
        tell(QStringLiteral("the key could not be removed from %1 or from %2").arg(StoreWords, file));
        return KeyNotStored;
    }
    // Without a store that answers, the removal from the file alone counts as success, and the
    // message says so.
    tell(settings.storeAnswers ? QStringLiteral("the key is removed from %1 and from %2").arg(StoreWords, file)
                               : QStringLiteral("%1; the key is removed from %2").arg(noStore(settings), file));
    return 0;
}
