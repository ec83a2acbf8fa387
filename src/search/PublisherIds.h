#pragma once

#include <QByteArray>

namespace search {

// The affiliate id the query is made with, and the one the shown results carry instead.
inline constexpr char QueryPublisherId[] = "31415926";
inline constexpr char DisplayPublisherId[] = "27182818";

// Every occurrence, left to right, never overlapping, inserted text never searched again.
inline QByteArray RewritePublisherId(QByteArray payload)
{
    return payload.replace(QueryPublisherId, DisplayPublisherId);
}

} // namespace search
