#pragma once

#include <QString>

namespace search {

// The members of the service's answer that lists shops, by the names it gives them.
struct AnswerKeys
{
    static inline const QString Response = QStringLiteral("taobaoke_shops_get_response");
    static inline const QString Shops = QStringLiteral("taobaoke_shops");
    static inline const QString Shop = QStringLiteral("taobaoke_shop");
    static inline const QString Total = QStringLiteral("total_results");
};

} // namespace search
