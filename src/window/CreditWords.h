#pragma once

#include "search/CreditLevels.h"

#include <QString>

namespace window {

// A credit level (0-19) as a person reads it: "3个蓝冠" for three blue crowns. The results page says the same.
inline QString CreditWords(int level)
{
    static const QString kinds[search::CreditKinds] = {QStringLiteral("红心"), QStringLiteral("蓝钻"),
                                                       QStringLiteral("蓝冠"), QStringLiteral("金冠")};
    return QStringLiteral("%1个%2").arg(level % search::SymbolsPerKind + 1).arg(kinds[level / search::SymbolsPerKind]);
}

} // namespace window
