#pragma once

#include "http/FetchResult.h"
#include "search/SearchFailure.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <optional>
#include <stop_token>

namespace http {
class HttpClient;
}

namespace search {

class ToolAddress;

// The cause of a failed fetch; nullopt for a fetch that did not fail.
std::optional<FailureCause> CauseOf(http::FetchError error);

// What became of one query besides its result text.
struct QueryReport
{
    http::FetchError error = http::FetchError::None; // why the fetch failed
    bool noPayload = false; // the fetch succeeded, but the answer holds no complete result text
    int status = 0;
    QByteArray statusLine;
    qsizetype answerSize = 0;
    bool controlFree = false; // the result text is known to hold no control character (C0, DEL, C1)
};

// Sends one shop query to the API test tool and returns its result text, with the display publisher id for the
// query's, or empty on any failure; `report`, where given, learns why. `figures`: the query asks for the figures
// of each shop too (ToolAddress::requestTarget).
QByteArray QueryShops(http::HttpClient& client, const ToolAddress& tool, const QByteArray& queryText,
                      QueryReport* report = nullptr, const std::stop_token& stop = {},
                      QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever), bool figures = false) noexcept;

} // namespace search
