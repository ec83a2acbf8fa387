/*
 * Extracts from a whole answer through a fresh PayloadStream, whose finish() does all the
 * decoding.
 */
#include "ExtractPayload.h"

#include "payload/PayloadStream.h"

namespace payload {

QByteArray ExtractPayload(QByteArray answer)
{
    return PayloadStream().finish(std::move(answer));
}

} // namespace payload
