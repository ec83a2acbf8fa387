#pragma once

namespace payload {

// The vectors the blocks are decoded with: the widest this processor has (AVX2 where it has it), or the narrow
// ones every x86-64 processor has (SSE2), which the tests compare with the widest.
enum class BlockWidth {
    Widest,
    Narrow,
};

// The fast part of decoding a payload: copies plain bytes, well-formed characters and the entities "&quot;",
// "&lt;" and "&gt;" a block at a time, and stops at the first byte it leaves to the general decoder ('^', a
// form that needs decoding, a character that does not pass whole, or the last bytes of the text). Advances `in`
// and `out` past what it did; `out` may be `in` or lie before it, as for the general decoder.
void DecodeWholeBlocks(const unsigned char*& in, const unsigned char* end, char*& out,
                       BlockWidth width = BlockWidth::Widest);

// The same with AVX2, 64 bytes a block; only for a processor that has AVX2.
void DecodeWholeBlocksAvx2(const unsigned char*& in, const unsigned char* end, char*& out);

} // namespace payload
