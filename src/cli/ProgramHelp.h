#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// The parser's help with the program named as people type it, not by the path it was started from, and what
// follows the options.
inline void PrintHelp(const QCommandLineParser& parser, const QString& epilogue)
{
    QString help = parser.helpText();
    const QString path = QCoreApplication::arguments().constFirst();
    if (const auto at = help.indexOf(path); at >= 0)
        help.replace(at, path.size(), QCoreApplication::applicationName());
    std::fputs(qPrintable(help + epilogue), stdout);
}
