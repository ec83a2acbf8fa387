#pragma once

#include "bridge/PageCall.h"

#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>
#include <optional>

// Runs a script in the page's own world and waits for its value; an invalid value when none comes in time. The
// answer is kept where a late callback, after the wait has given up, can still write it.
inline QVariant RunPageScript(QWebEnginePage& page, const QString& script, int timeoutMs = 10000)
{
    const auto result = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(script, 0, [result](const QVariant& value) { *result = value; });
    return QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs) ? **result : QVariant();
}

// Calls the page's writebody as the window does and waits for its answer: true when the page took the text.
inline bool WriteBody(QWebEnginePage& page, const QByteArray& text, int timeoutMs = 10000)
{
    const auto answer = std::make_shared<std::optional<bool>>();
    bridge::CallWriteBody(page, text, [answer](bool ok) { *answer = ok; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs) && **answer;
}

// As WriteBody, for the page's appendbody: a later page of the search.
inline bool AppendBody(QWebEnginePage& page, const QByteArray& text, int timeoutMs = 10000)
{
    const auto answer = std::make_shared<std::optional<bool>>();
    bridge::CallWithText(page, QStringLiteral("appendbody"), text, [answer](bool ok) { *answer = ok; });
    return QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs) && **answer;
}
