// The pages of a search gathered from arbitrary result texts, separated by the byte 0x1E: whatever the texts hold,
// the answer made of the pages of a first page that is a list is JSON again, and lists every shop kept.
#include "search/ShopPages.h"

#include "ShopListText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> texts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x1e');
    search::ShopPages pages(texts.first());
    for (qsizetype i = 1; i < texts.size(); ++i) {
        if (const auto taken = pages.read(texts.at(i)))
            pages.keep(*taken);
    }
    if (!pages.isList())
        return 0;
    if (ShopList(pages.combined()).size() != pages.listed() || pages.pageCount() < 1)
        std::abort();
    return 0;
}
