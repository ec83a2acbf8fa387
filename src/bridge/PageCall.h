#pragma once

#include <QByteArray>

#include <chrono>
#include <stdexcept>

class QWebEnginePage;

namespace bridge {

struct PageCallFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

inline constexpr std::chrono::milliseconds PageCallTimeout{10000};

// Calls the page's global writebody with the text (UTF-8) as its one string argument, and waits for it.
// The text travels as a JSON string literal, never as script. Throws PageCallFailure when the page has no
// writebody, writebody throws, the page's process dies, or no answer comes within the timeout.
// While waiting, events other than user input are handled.
void CallWriteBody(QWebEnginePage& page, const QByteArray& text, std::chrono::milliseconds timeout = PageCallTimeout);

} // namespace bridge
