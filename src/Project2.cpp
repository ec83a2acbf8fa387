#include "Unit1.h"
#include "settings/AppSettings.h"
#include "settings/KeyMemory.h"
#include "settings/SettingsFile.h"
#include "window/Application.h"
#include "window/MessageBoxes.h"

#include <QCommandLineParser>

#include <exception>
#include <memory>

int main(int argc, char* argv[])
{
    // The window holds the application key from start to end: no core dump of it may hold the key.
    settings::KeepOutOfCoreDumps();
    window::Application::prepare();
    window::Application app(argc, argv);

    // --no-history (or History=false in the settings file): no search is kept or read back.
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("no-history"), QStringLiteral("Neither keep the searches nor read the history.")});
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    const bool keep = !parser.isSet(QStringLiteral("no-history")) && settings::ReadSettingsFiles().history;

    std::unique_ptr<TForm1> Form1;
    try {
        Form1 = std::make_unique<TForm1>(std::nullopt, bridge::ResultsPageAddress,
                                         keep ? history::SearchHistory::DefaultPath() : QString());
    } catch (const std::exception& error) {
        window::ShowErrorBox(QStringLiteral("Quendrix 无法启动：%1").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    Form1->show();
    const int exitCode = app.exec();
    Form1.reset(); // the web view goes while the application still runs
    return exitCode;
}
