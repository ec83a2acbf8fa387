// The cookie store fed arbitrary Set-Cookie values: the first line is the request path, each further line one
// value; the Cookie header it makes never holds a line break, whatever the values were.
#include "http/CookieStore.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    const QByteArray host = "api.example.test";
    http::CookieStore store;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        store.take(lines.at(i), host);
        const QByteArray header = store.headerFor(host, lines.first());
        if (header.contains('\r') || header.contains('\n'))
            std::abort();
    }
    return 0;
}
