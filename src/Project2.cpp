#include "Unit1.h"
#include "settings/AppSettings.h"
#include "settings/KeyMemory.h"
#include "window/Application.h"
#include "window/MessageBoxes.h"

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    // The window holds the application key from start to end: no core dump of it may hold the key.
    settings::KeepOutOfCoreDumps();
    window::Application::prepare();
    window::Application app(argc, argv);

    std::unique_ptr<TForm1> Form1;
    try {
        Form1 = std::make_unique<TForm1>(std::nullopt);
    } catch (const std::exception& error) {
        window::ShowErrorBox(QStringLiteral("Quendrix 无法启动：%1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    Form1->show();
    const int exitCode = app.exec();
    Form1.reset(); // the web view goes while the application still runs
    return exitCode;
}
