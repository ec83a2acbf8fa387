#pragma once

#include "bridge/PageCall.h"

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <optional>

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

// Calls the page's writebody as the window does and waits for its answer: true when the page took the text.
inline bool WriteBody(QWebEnginePage& page, const QByteArray& text, int timeoutMs = 10000)
{
    std::optional<bool> answer;
    bridge::CallWriteBody(page, text, [&](bool ok) { answer = ok; });
    return QTest::qWaitFor([&] { return answer.has_value(); }, timeoutMs) && *answer;
}
