#pragma once

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

// Runs a script in the page's own world and waits for its value; an invalid value when none comes in time.
inline QVariant RunPageScript(QWebEnginePage& page, const QString& script, int timeoutMs = 10000)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, 0, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, timeoutMs) ? result : QVariant();
}
