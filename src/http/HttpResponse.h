#pragma once

#include "http/BodyWatcher.h"
#include "http/FetchResult.h"
#include "http/ResponseReader.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace http {

using HeaderField = std::pair<QByteArray, QByteArray>;

// All the heads of one response together, interim ones and the trailer section included: past this a server is
// not answering but flooding, and the fetch ends.
inline constexpr qsizetype MaxHeadBytes = 1024 * 1024;

// One response as read from the wire: interim blocks skipped, the body read by its rules, the status judged.
struct HttpResponse
{
    std::optional<int> status;
    QList<HeaderField> headers;
    FetchResult result;
    bool keepConnection = false;
    bool cutShort = false; // the body ended where a wait ran out, before its framing said it ends

    // The first field of that name (any case), trimmed; null when absent.
    QByteArray header(QByteArrayView name) const;
    // Every field of that name, in order: for the rules that hold when any copy says so.
    QByteArrayList headerCopies(QByteArrayView name) const;
};

// `onHeaders` sees every header block, interim and failing ones too, before its status is looked at; `watcher`, where
// given, the body of a response that succeeds as it arrives.
HttpResponse ReadResponse(ResponseReader& reader, qsizetype bodyLimit,
                          const std::function<void(const QList<HeaderField>&)>& onHeaders,
                          BodyWatcher* watcher = nullptr);

} // namespace http
