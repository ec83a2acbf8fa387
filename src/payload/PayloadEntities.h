#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace payload {

// An entity of ours ("&quot;", "&lt;", "&gt;") and the character it stands for; a lone '&' where there is none.
struct Entity
{
    char character;
    std::size_t length;
};

// The entity that the eight bytes from an '&' begin with, the bytes read as a little-endian number.
inline Entity EntityOf(std::uint64_t bytes)
{
    static_assert(std::endian::native == std::endian::little);
    const auto number = [](std::string_view text) {
        std::uint64_t value = 0;
        for (std::size_t i = text.size(); i-- > 0;)
            value = value << 8 | static_cast<unsigned char>(text[i]);
        return value;
    };
    const std::uint64_t quote = number("&quot;"), lessThan = number("&lt;"), greaterThan = number("&gt;");
    const auto four = std::uint32_t(bytes);
    if ((bytes & 0xFFFF'FFFF'FFFF) == quote)
        return {'"', 6};
    if (four == lessThan || four == greaterThan)
        return {four == lessThan ? '<' : '>', 4};
    return {'&', 1};
}

// The entity at the '&' at `in`, where fewer than eight bytes may follow: what is missing reads as zero bytes,
// which no entity holds.
inline Entity EntityAt(const unsigned char* in, const unsigned char* end)
{
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, in, std::min<std::size_t>(sizeof bytes, std::size_t(end - in)));
    return EntityOf(bytes);
}

} // namespace payload
