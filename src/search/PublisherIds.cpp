#include "PublisherIds.h"

#include "payload/SameLengthReplace.h"

namespace search {

QByteArray RewritePublisherId(QByteArray payload)
{
    return payload::ReplaceSameLength(std::move(payload), QueryPublisherId, DisplayPublisherId);
}

} // namespace search
