/*
 * Turns a level's name or decimal index into its position in CreditLevels, and puts a pair of
 * positions in order.
 */
#include "CreditLevels.h"

#include <utility>

namespace search {

std::optional<int> ParseCreditLevel(QByteArrayView text)
{
    for (std::size_t i = 0; i < CreditLevels.size(); ++i) {
        if (text == CreditLevels[i])
            return int(i);
    }
    bool ok = false;
    const int index = text.toByteArray().toInt(&ok);
    // "19" passes; "20", "-1" and "abc" give nullopt.
    if (ok && index >= 0 && index < int(CreditLevels.size()))
        return index;
    return std::nullopt;
}

bool OrderCreditRange(int& lowest, int& highest)
{
    if (lowest <= highest)
        return false;
    std::swap(lowest, highest);
    return true;
}

} // namespace search
