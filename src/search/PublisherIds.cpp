/*
 * Replaces the query's id with the display id in place, keeping the text's length.
 */
#include "PublisherIds.h"

#include "payload/SameLengthReplace.h"

namespace search {

void RewritePublisherId(char* text, qsizetype done, qsizetype size)
{
    payload::ReplaceSameLength(text, done, size, QueryPublisherId, DisplayPublisherId);
}

} // namespace search
