#pragma once

namespace payload {

// The fast part of decoding a payload: copies plain bytes, well-formed characters and the entities "&quot;",
// "&lt;" and "&gt;" a block at a time, and stops at the first byte it leaves to the general decoder ('^', a
// form that needs decoding, a character that does not pass whole, or the last bytes of the text). Advances `in`
// and `out` past what it did; `out` may be `in` or lie before it, as for the general decoder.
void DecodeWholeBlocks(const unsigned char*& in, const unsigned char* end, char*& out);

} // namespace payload
