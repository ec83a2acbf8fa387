// The query text from arbitrary keywords (UTF-16 units, lone surrogates and NULs included) and inputs: it is
// printable ASCII without spaces, and the keyword can neither add, end nor change a parameter.
#include "search/CreditLevels.h"
#include "search/QueryText.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    int lowest = data[0] % 20;
    int highest = data[1] % 20;
    const bool mall = data[2] & 1;
    search::OrderCreditRange(lowest, highest);
    const auto units = (size - 3) / 2;
    const QString keyword(reinterpret_cast<const QChar*>(data + 3), qsizetype(units));
    const QByteArray text = search::ComposeQueryText({keyword, mall, lowest, highest});

    for (const char c : text) {
        if (c <= ' ' || c > '~')
            std::abort();
    }
    const qsizetype pieces = text.count('&') + 1;
    if (pieces != 4 + (mall ? 1 : 0) || text.count('=') != pieces)
        std::abort();
    if (!text.endsWith(QByteArray("&start_credit=") + search::CreditLevels[std::size_t(lowest)] +
                       "&end_credit=" + search::CreditLevels[std::size_t(highest)] + "&pid=31415926"))
        std::abort();
    return 0;
}
