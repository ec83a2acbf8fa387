#pragma once

// The block decoder behind DecodeWholeBlocks, written once for any width of vector: `V` gives the registers
// (SSE2 in PayloadBlocks.cpp, AVX2 in PayloadBlocksAvx2.cpp, whose own functions alone are compiled for AVX2).
// Everything here has internal linkage on purpose: a function shared between the two files could be kept by the
// linker in its AVX2 form and then run on a processor without AVX2.

#include "payload/PayloadEntities.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace payload {
namespace {

using Byte = unsigned char;

// Two registers read and written as one block, so that the loop's bookkeeping is paid once per block.
template <typename V> struct Lanes
{
    typename V::Half low;
    typename V::Half high;
};

template <typename V> Lanes<V> loadAt(const Byte* in)
{
    return {V::load(in), V::load(in + V::Block / 2)};
}

template <typename V> void storeAt(char* out, Lanes<V> bytes)
{
    V::store(out, bytes.low);
    V::store(out + V::Block / 2, bytes.high);
}

// A bit for each byte whose top bit is set.
template <typename V> typename V::Mask mask(Lanes<V> bytes)
{
    using Mask = typename V::Mask;
    return Mask(V::topBits(bytes.low)) | Mask(V::topBits(bytes.high)) << (V::Block / 2);
}

template <typename V> typename V::Mask equal(Lanes<V> block, int byte)
{
    const auto wanted = V::splat(char(byte));
    return mask<V>({V::equal(block.low, wanted), V::equal(block.high, wanted)});
}

// A bit for each byte at or above `byte`, as signed bytes compare.
template <typename V> typename V::Mask atLeast(Lanes<V> block, int byte)
{
    const auto below = V::splat(char(byte - 1));
    return mask<V>({V::greater(block.low, below), V::greater(block.high, below)});
}

// Functions rather than lambdas where vectors are returned: a lambda's helpers would miss the AVX2 file's target.
template <typename V> typename V::Half markedBytes(typename V::Half half)
{
    return V::either(half, V::either(V::equal(half, V::splat('&')), V::equal(half, V::splat('^'))));
}

// Whether the block holds only ASCII other than '&' and '^': the common block, told in one mask.
template <typename V> bool isPlain(Lanes<V> block)
{
    return mask<V>({markedBytes<V>(block.low), markedBytes<V>(block.high)}) == 0;
}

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

// Decodes a block whose only marks are '&' and whose characters pass unchanged, a segment per '&', and returns
// how far it read (past the block when its last entity runs on). Each segment is stored as a whole block, however
// short: a branch on its length is mispredicted too often in the tool's JSON. So `out` must trail the input by a
// block or lie aside; the input must reach a block less one byte past the block. Inlined: as a call for each block,
// it left the compiler to save and restore the loop's registers around it.
template <typename V>
[[gnu::always_inline]] inline Step decodeEntityBlock(const Byte* in, typename V::Mask ampersands, char* out)
{
    char* const start = out;
    std::size_t from = 0;
    for (; ampersands != 0; ampersands &= ampersands - 1) {
        const auto at = std::size_t(std::countr_zero(ampersands));
        storeAt(out, loadAt<V>(in + from));
        out += at - from;
        const Entity entity = EntityOf(eightBytesAt(in + at));
        *out++ = entity.character;
        from = at + entity.length;
    }
    if (from < V::Block) {
        storeAt(out, loadAt<V>(in + from));
        out += V::Block - from;
        from = V::Block;
    }
    return {from, std::size_t(out - start)};
}

// What a block of well-formed text leaves to the next: continuation bytes it must start with (a bit each), and
// where its lead bytes were, to find the character that crosses.
template <typename V> struct Crossing
{
    typename V::Mask continuations = 0;
    typename V::Mask leads = 0;

    // How many bytes of the character that crosses were in the block.
    std::size_t bytesBefore() const
    {
        return continuations != 0 ? V::Block + 1 - std::size_t(std::bit_width(leads)) : 0;
    }
};

// Whether a block without '^' (whose bytes >= 0x80 are `high`) holds only characters that pass unchanged (plain
// ASCII, two-byte C2-DF and three-byte E1-EC, EE-EF sequences, the last of which may run into the next block) and
// begins with the continuations that the block before left it. Anything else (another form, a broken sequence)
// takes the slow path.
template <typename V> bool passesWhole(Lanes<V> block, typename V::Mask high, Crossing<V>& crossing)
{
    using Mask = typename V::Mask;
    // As signed bytes: continuations 0x80-0xBF are below -64, C0-C1 are -64 and -63, C2-DF from -62, E0-EF from
    // -32, F0-FF from -16.
    const auto from = [&](int byte) { return atLeast(block, std::int8_t(byte)) & high; };
    const Mask fromC0 = from(0xC0), leads = from(0xC2), leads3 = from(0xE0);
    const Mask refused = (fromC0 & ~leads) | from(0xF0) | equal(block, 0xE0) | equal(block, 0xED);
    const Mask expected = leads << 1 | leads3 << 2 | crossing.continuations;
    if (refused != 0 || expected != (high & ~fromC0))
        return false;
    // A lead in the last byte wants the next block's first; a three-byte lead in the last two, up to its second.
    crossing = {leads >> (V::Block - 1) | leads3 >> (V::Block - 2), leads};
    return true;
}

// The bytes of `mine` where `taken` is set, else those of `theirs`.
template <typename V> typename V::Half pick(typename V::Half taken, typename V::Half mine, typename V::Half theirs)
{
    return V::either(V::both(taken, mine), V::bothNot(taken, theirs));
}

// Stores the first `length` bytes of `bytes` at `out` and leaves the rest of the block there as it was.
template <typename V> void storePart(char* out, Lanes<V> bytes, std::size_t length)
{
    const auto limit = V::splat(char(length));
    const auto positions = V::positions();
    const auto half = V::splat(char(V::Block / 2));
    const Lanes<V> kept = loadAt<V>(reinterpret_cast<const Byte*>(out));
    storeAt<V>(out, {pick<V>(V::greater(limit, positions), bytes.low, kept.low),
                     pick<V>(V::greater(limit, V::add(positions, half)), bytes.high, kept.high)});
}

// Decodes a block whose characters pass unchanged where `out` trails the input by less than a block, and stores
// it in one piece that ends before the bytes not yet read (with entities, put together aside first). A character
// that runs into the next block (`bytesCrossing` of it in this one) is left to it whole, since storing part of it
// could overwrite its lead byte before that is read again.
template <typename V>
Step decodeBlockNearInput(const Byte* in, Lanes<V> block, typename V::Mask ampersands, std::size_t bytesCrossing,
                          char* out)
{
    if (ampersands == 0) {
        storePart(out, block, V::Block - bytesCrossing);
        return {V::Block - bytesCrossing, V::Block - bytesCrossing};
    }
    alignas(V::Block) char aside[2 * V::Block];
    const Step whole = decodeEntityBlock<V>(in, ampersands, aside);
    const Step step{whole.read - bytesCrossing, whole.written - bytesCrossing};
    storePart(out, loadAt<V>(reinterpret_cast<const Byte*>(aside)), step.written);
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
template <typename V>
char* copyPlain(const Byte* in, std::size_t from, std::size_t to, const Byte* end, char* out, bool roomForBlocks)
{
    if (roomForBlocks && std::size_t(end - in) - from >= V::Block)
        storeAt(out, loadAt<V>(in + from));
    else
        std::memmove(out, in + from, to - from);
    return out + (to - from);
}

// Decodes a block that holds marks or characters other than those that pass whole, a byte or a character at a
// time from the first such byte, up to a byte that is not for it.
template <typename V>
Step decodeBlockInParts(const Byte* in, const Byte* end, char* out, typename V::Mask special, bool roomForBlocks)
{
    using Mask = typename V::Mask;
    char* const start = out;
    std::size_t from = 0;
    while (special != 0) {
        const auto at = std::size_t(std::countr_zero(special));
        out = copyPlain<V>(in, from, at, end, out, roomForBlocks);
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
        special &= from < V::Block ? ~Mask(0) << from : 0;
    }
    if (from < V::Block) {
        out = copyPlain<V>(in, from, V::Block, end, out, roomForBlocks);
        from = V::Block;
    }
    return {from, std::size_t(out - start)};
}

// Each block takes one of these paths, commonest first:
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
template <typename V> void decodeBlocks(const Byte*& text, const Byte* end, char*& decoded)
{
    using Mask = typename V::Mask;
    // Bytes past a block that decoding its entities may read: its last segment is loaded as a whole block.
    constexpr std::size_t EntityReach = V::Block - 1;
    const Byte* in = text; // copies kept in registers, not written through the references at every block
    char* out = decoded;
    Crossing<V> crossing;
    Step step;
    while (!step.stopped && std::size_t(end - in) >= V::Block) {
        const Lanes<V> block = loadAt<V>(in);
        if (crossing.continuations == 0 && isPlain(block)) {
            storeAt(out, block);
            in += V::Block;
            out += V::Block;
            continue;
        }
        const Mask ampersands = equal(block, '&'), carets = equal(block, '^'), high = mask(block);
        const Mask special = ampersands | carets | high;
        const bool wellFormed = carets == 0 && (ampersands == 0 || std::size_t(end - in) >= V::Block + EntityReach) &&
                                ((high == 0 && crossing.continuations == 0) || passesWhole(block, high, crossing));
        const std::size_t gap = std::uintptr_t(in) - std::uintptr_t(out);
        // In the order of what the text holds most after plain ASCII: characters, entities; then the rare blocks
        // near the start of decoding in place.
        if (wellFormed && gap >= V::Block && ampersands == 0) {
            storeAt(out, block);
            step = {V::Block, V::Block};
        } else if (wellFormed && gap >= V::Block) {
            step = decodeEntityBlock<V>(in, ampersands, out);
        } else if (wellFormed && ampersands == 0 && (gap == 0 || crossing.continuations == 0)) {
            storeAt(out, block); // where `out` is `in`, the same bytes
            step = {V::Block, V::Block};
        } else if (wellFormed) {
            step = decodeBlockNearInput(in, block, ampersands, crossing.bytesBefore(), out);
            crossing = {};
        } else if (crossing.continuations != 0) {
            break;
        } else {
            step = decodeBlockInParts<V>(in, end, out, special, gap >= V::Block);
        }
        in += step.read;
        out += step.written;
    }
    // A character stored in part is left, whole, to the general decoder: both ends step back to its lead byte.
    text = in - crossing.bytesBefore();
    decoded = out - crossing.bytesBefore();
}

} // namespace
} // namespace payload
