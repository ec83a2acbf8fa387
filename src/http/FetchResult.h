#pragma once

#include <QByteArray>

namespace http {

// Why a fetch failed; each is a cause the user is told about in words of its own.
enum class FetchError {
    None,
    HostNotFound,    // the host name does not resolve to an IPv4 address
    Refused,         // the host refused the connection
    ConnectTimedOut, // no connection within the connect limit
    Connect,         // any other failure to connect
    Closed,          // the peer closed or reset the connection before the response head
    ClosedInAnswer,  // the peer closed inside a chunked body
    TimedOut,        // no status line in time, or no body byte within the read timeout
    LineTooLong,     // a status or header line over 16384 bytes
    TooLarge,        // a body over the size limit, or a chunk size too large to hold
    HeadTooLarge,    // the heads of one response, or its trailer section, over the head limit
    NoStatus,        // the status line holds no number
    Redirect,        // a 3xx or any response with a Location
    Status,          // any other status but 2xx
    Cancelled,       // the caller asked the fetch to stop
    OutOfTime,       // the fetch's own deadline passed before a complete answer
};

struct FetchResult
{
    FetchError error = FetchError::None;
    QByteArray answer;     // the body, byte for byte, when error is None
    int status = 0;        // the final response's status, where one was read
    QByteArray statusLine; // the final response's status line, where one was read
};

} // namespace http
