#include "PayloadBlocks.h"

#include "payload/PayloadEntities.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace payload {

#if defined(__SSE2__)
namespace {

using Byte = unsigned char;

// Two SSE2 registers read and written as one block, so that the loop's bookkeeping is paid once per 32 bytes.
struct Lanes
{
    __m128i low;
    __m128i high;
};

constexpr std::size_t Block = 32;

Lanes loadAt(const Byte* in)
{
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + Block / 2))};
}

void storeAt(char* out, Lanes bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes.low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + Block / 2), bytes.high);
}

// A bit for each byte whose top bit is set.
std::uint32_t mask(Lanes bytes)
{
    return std::uint32_t(_mm_movemask_epi8(bytes.low)) | std::uint32_t(_mm_movemask_epi8(bytes.high)) << 16;
}

std::uint32_t equal(Lanes block, int byte)
{
    const __m128i wanted = _mm_set1_epi8(char(byte));
    return mask({_mm_cmpeq_epi8(block.low, wanted), _mm_cmpeq_epi8(block.high, wanted)});
}

// A bit for each byte at or above `byte`, as signed bytes compare.
std::uint32_t atLeast(Lanes block, int byte)
{
    const __m128i below = _mm_set1_epi8(char(byte - 1));
    return mask({_mm_cmpgt_epi8(block.low, below), _mm_cmpgt_epi8(block.high, below)});
}

// Whether the block holds only ASCII other than '&' and '^': the common block, told in one mask.
bool isPlain(Lanes block)
{
    const auto marked = [](__m128i half) {
        return _mm_or_si128(
            half, _mm_or_si128(_mm_cmpeq_epi8(half, _mm_set1_epi8('&')), _mm_cmpeq_epi8(half, _mm_set1_epi8('^'))));
    };
    return mask({marked(block.low), marked(block.high)}) == 0;
}

// Bytes past a block that decoding its entities may read: its last segment is loaded as a whole block.
constexpr std::size_t EntityReach = Block - 1;

std::uint64_t eightBytesAt(const Byte* in)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    return bytes;
}

// How far a block's decoding read and wrote.
struct Step
{
    std::size_t read = 0;
    std::size_t written = 0;
    bool stopped = false; // at a byte left to the general decoder, `read` bytes in
};

// Copies `length` bytes, less than a block, as the one or two halves of a block that cover them.
void copySegment(char* out, const Byte* in, std::size_t length)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    if (length > Block / 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + Block / 2),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + Block / 2)));
}

// Decodes a block whose only marks are '&' and whose characters pass unchanged, a segment per '&', and returns
// how far it read (past the block when its last entity runs on). Each segment is stored as a whole block, so
// `out` must trail the input by a block or lie aside; the input must reach EntityReach bytes past the block.
Step decodeEntityBlock(const Byte* in, std::uint32_t ampersands, char* out)
{
    char* const start = out;
    std::size_t from = 0;
    for (; ampersands != 0; ampersands &= ampersands - 1) {
        const auto at = std::size_t(std::countr_zero(ampersands));
        copySegment(out, in + from, at - from);
        out += at - from;
        const Entity entity = EntityOf(eightBytesAt(in + at));
        *out++ = entity.character;
        from = at + entity.length;
    }
    if (from < Block) {
        storeAt(out, loadAt(in + from));
        out += Block - from;
        from = Block;
    }
    return {from, std::size_t(out - start)};
}

// What a block of well-formed text leaves to the next: continuation bytes it must start with (a bit each), and
// where its lead bytes were, to find the character that crosses.
struct Crossing
{
    std::uint32_t continuations = 0;
    std::uint32_t leads = 0;

    // How many bytes of the character that crosses were in the block.
    std::size_t bytesBefore() const { return continuations != 0 ? Block + 1 - std::size_t(std::bit_width(leads)) : 0; }
};

// Whether a block without '^' (whose bytes >= 0x80 are `high`) holds only characters that pass unchanged (plain
// ASCII, two-byte C2-DF and three-byte E1-EC, EE-EF sequences, the last of which may run into the next block) and
// begins with the continuations that the block before left it. Anything else (another form, a broken sequence)
// takes the slow path.
bool passesWhole(Lanes block, std::uint32_t high, Crossing& crossing)
{
    // As signed bytes: continuations 0x80-0xBF are below -64, C0-C1 are -64 and -63, C2-DF from -62, E0-EF from
    // -32, F0-FF from -16.
    const auto from = [&](int byte) { return atLeast(block, std::int8_t(byte)) & high; };
    const std::uint32_t fromC0 = from(0xC0), leads = from(0xC2), leads3 = from(0xE0);
    const std::uint32_t refused = (fromC0 & ~leads) | from(0xF0) | equal(block, 0xE0) | equal(block, 0xED);
    const std::uint64_t expected = std::uint64_t(leads) << 1 | std::uint64_t(leads3) << 2 | crossing.continuations;
    if (refused != 0 || std::uint32_t(expected) != (high & ~fromC0))
        return false;
    crossing = {std::uint32_t(expected >> Block), leads};
    return true;
}

// Stores the first `length` bytes of `bytes` at `out` and leaves the rest of the block there as it was.
void storePart(char* out, Lanes bytes, std::size_t length)
{
    const __m128i limit = _mm_set1_epi8(char(length));
    const __m128i positions = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i half = _mm_set1_epi8(char(Block / 2));
    const Lanes kept = loadAt(reinterpret_cast<const Byte*>(out));
    const auto pick = [](__m128i taken, __m128i mine, __m128i theirs) {
        return _mm_or_si128(_mm_and_si128(taken, mine), _mm_andnot_si128(taken, theirs));
    };
    storeAt(out, {pick(_mm_cmpgt_epi8(limit, positions), bytes.low, kept.low),
                  pick(_mm_cmpgt_epi8(limit, _mm_add_epi8(positions, half)), bytes.high, kept.high)});
}

// Decodes a block whose characters pass unchanged where `out` trails the input by less than a block, and stores
// it in one piece that ends before the bytes not yet read (with entities, put together aside first). A character
// that runs into the next block (`bytesCrossing` of it in this one) is left to it whole, since storing part of it
// could overwrite its lead byte before that is read again.
Step decodeBlockNearInput(const Byte* in, Lanes block, std::uint32_t ampersands, std::size_t bytesCrossing, char* out)
{
    if (ampersands == 0) {
        storePart(out, block, Block - bytesCrossing);
        return {Block - bytesCrossing, Block - bytesCrossing};
    }
    alignas(Block) char aside[2 * Block];
    const Step whole = decodeEntityBlock(in, ampersands, aside);
    const Step step{whole.read - bytesCrossing, whole.written - bytesCrossing};
    storePart(out, loadAt(reinterpret_cast<const Byte*>(aside)), step.written);
    return step;
}

// The length of the well-formed UTF-8 character at `in`, which passes unchanged; 0 for anything else.
int wellFormedLength(const Byte* in, const Byte* end)
{
    const auto isContinuation = [](Byte b) { return (b & 0xC0) == 0x80; };
    const Byte b0 = in[0];
    const auto available = end - in;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return available >= 2 && isContinuation(in[1]) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF && available >= 3 && isContinuation(in[1]) && isContinuation(in[2])) {
        const bool overlong = b0 == 0xE0 && in[1] < 0xA0;
        const bool surrogate = b0 == 0xED && in[1] >= 0xA0;
        return overlong || surrogate ? 0 : 3;
    }
    return 0; // four-byte and irregular forms take the general path
}

// Copies the plain bytes of `in[from, to)` to `out`: a whole block where the output has room, else exactly.
char* copyPlain(const Byte* in, std::size_t from, std::size_t to, const Byte* end, char* out, bool roomForBlocks)
{
    if (roomForBlocks && std::size_t(end - in) - from >= Block)
        storeAt(out, loadAt(in + from));
    else
        std::memmove(out, in + from, to - from);
    return out + (to - from);
}

// Decodes a block that holds marks or characters other than those that pass whole, a byte or a character at a
// time from the first such byte, up to a byte that is not for it.
Step decodeBlockInParts(const Byte* in, const Byte* end, char* out, std::uint32_t special, bool roomForBlocks)
{
    char* const start = out;
    std::size_t from = 0;
    while (special != 0) {
        const auto at = std::size_t(std::countr_zero(special));
        out = copyPlain(in, from, at, end, out, roomForBlocks);
        if (in[at] == '&' && std::size_t(end - in) - at >= sizeof(std::uint64_t)) {
            const Entity entity = EntityOf(eightBytesAt(in + at));
            *out++ = entity.character;
            from = at + entity.length;
        } else if (const int length = in[at] == '&' ? 0 : wellFormedLength(in + at, end)) {
            for (int i = 0; i < length; ++i) // two or three bytes: cheaper than a call to memmove
                *out++ = char(in[at + std::size_t(i)]);
            from = at + std::size_t(length);
        } else {
            return {at, std::size_t(out - start), true};
        }
        special &= from < Block ? ~0u << from : 0;
    }
    if (from < Block) {
        out = copyPlain(in, from, Block, end, out, roomForBlocks);
        from = Block;
    }
    return {from, std::size_t(out - start)};
}

} // namespace

// Each 32-byte block takes one of these paths, commonest first:
//   plain ASCII, no '&' or '^' ............... stored as it is
//   characters that pass whole, no '&' ....... stored as it is; near the input, without a crossing character's
//                                              start (decodeBlockNearInput)
//   such characters and entities ............. a segment per '&' (decodeEntityBlock), put together aside near the
//                                              input (decodeBlockNearInput)
//   a character crossing into a block that
//   cannot take it ........................... stops; both ends step back to its lead byte
//   anything else ('^', other forms) ......... byte or character at a time up to the first byte left to the
//                                              general decoder (decodeBlockInParts), which then goes on.
// Blocks are stored whole where `out` trails `in` by a block or lies in another buffer; nearer, a block is put
// together aside and stored in one piece that ends before the bytes not yet read. The room is looked at for every
// block, as every entity decoded widens it.
void DecodeWholeBlocks(const Byte*& text, const Byte* end, char*& decoded)
{
    const Byte* in = text; // copies kept in registers, not written through the references at every block
    char* out = decoded;
    Crossing crossing;
    Step step;
    while (!step.stopped && std::size_t(end - in) >= Block) {
        const Lanes block = loadAt(in);
        if (crossing.continuations == 0 && isPlain(block)) {
            storeAt(out, block);
            in += Block;
            out += Block;
            continue;
        }
        const std::uint32_t ampersands = equal(block, '&'), carets = equal(block, '^'), high = mask(block);
        const std::uint32_t special = ampersands | carets | high;
        const bool wellFormed = carets == 0 && (ampersands == 0 || std::size_t(end - in) >= Block + EntityReach) &&
                                ((high == 0 && crossing.continuations == 0) || passesWhole(block, high, crossing));
        const std::size_t gap = std::uintptr_t(in) - std::uintptr_t(out);
        // In the order of what the text holds most after plain ASCII: characters, entities; then the rare blocks
        // near the start of decoding in place.
        if (wellFormed && gap >= Block && ampersands == 0) {
            storeAt(out, block);
            step = {Block, Block};
        } else if (wellFormed && gap >= Block) {
            step = decodeEntityBlock(in, ampersands, out);
        } else if (wellFormed && ampersands == 0 && (gap == 0 || crossing.continuations == 0)) {
            storeAt(out, block); // where `out` is `in`, the same bytes
            step = {Block, Block};
        } else if (wellFormed) {
            step = decodeBlockNearInput(in, block, ampersands, crossing.bytesBefore(), out);
            crossing = {};
        } else if (crossing.continuations != 0) {
            break;
        } else {
            step = decodeBlockInParts(in, end, out, special, gap >= Block);
        }
        in += step.read;
        out += step.written;
    }
    // A character stored in part is left, whole, to the general decoder: both ends step back to its lead byte.
    text = in - crossing.bytesBefore();
    decoded = out - crossing.bytesBefore();
}
#else
void DecodeWholeBlocks(const unsigned char*&, const unsigned char*, char*&) {}
#endif

} // namespace payload
