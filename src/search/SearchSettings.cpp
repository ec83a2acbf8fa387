#include "SearchSettings.h"

namespace search {

std::optional<http::Endpoint> SearchSettings::endpoint() const
{
    if (apiHost.isEmpty())
        return http::Endpoint{http::BuiltInToolHost, 80};
    return http::ParseEndpoint(apiHost);
}

} // namespace search
