#include "Application.h"

#include "QuendrixVersion.h"

#include "window/MessageBoxes.h"

#include <QAccessibleWidget>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QWidget>

#include <exception>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace window {
namespace {

// The one window is a plain widget without the desktop's frame, which Qt would show a screen reader as a filler:
// it is a window, named by its title.
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (className == QLatin1String("TForm1") && widget && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

const QString Application::Title = QStringLiteral("Quendrix V" QUENDRIX_TITLE_VERSION "版");

void Application::prepare()
{
#if defined(Q_OS_UNIX)
    // Chromium refuses to start its sandbox as root; everyone else keeps it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("quendrix"));
    QAccessible::installFactory(mainWindowAccessible);
    setApplicationDisplayName(Title);
    setApplicationVersion(QStringLiteral(QUENDRIX_VERSION));
    setDesktopFileName(QStringLiteral("org.quendrix.Quendrix"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/quendrix.svg")));
    // Qt's own dialogs (saving a list) speak the window's language where Qt's translations are installed.
    if (m_qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromUtf8(error.what()));
    }
    return false;
}

} // namespace window
