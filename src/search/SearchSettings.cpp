#include "SearchSettings.h"

namespace search {

std::optional<Endpoint> SearchSettings::endpoint() const
{
    if (apiHost.isEmpty())
        return Endpoint{BuiltInToolHost, 80};
    return ParseEndpoint(apiHost);
}

} // namespace search
