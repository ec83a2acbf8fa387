#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <functional>

class QWebEnginePage;

namespace bridge {

// Calls the page's global writebody with the text (UTF-8) as its one string argument; the text travels as JavaScript
// string literals, never as script: one, or for a long text several pieces that the page keeps until the call joins
// them (`tookPiece` comes as each is in). `answered(ok)` comes once the page has run the call: false when the page
// has no writebody or writebody threw. The caller keeps the time limit and watches the page's process.
void CallWriteBody(QWebEnginePage& page, const QByteArray& text, std::function<void(bool ok)> answered,
                   const std::function<void()>& tookPiece = {});

// As CallWriteBody, for another global function of the page that takes one text.
void CallWithText(QWebEnginePage& page, const QString& function, const QByteArray& text,
                  std::function<void(bool ok)> answered, const std::function<void()>& tookPiece = {});

// Calls the page's writestatus with the object (as JSON), where the page defines one; a page without it is no
// failure.
void CallWriteStatus(QWebEnginePage& page, const QJsonObject& status);

} // namespace bridge
