#include "core/app/check_values.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kadexa {

void CheckPair::add(std::span<const std::uint8_t> bytes) {
    // Eight bytes per step: XOR whole words, add bytes in 16-bit lanes (256 words of 255 fit
    // in a lane) and fold the lanes; only the sum modulo 256 is kept.
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    std::uint64_t x = 0, total = 0;
    while (n >= 8) {
        std::uint64_t even = 0, odd = 0;
        for (std::size_t words = std::min<std::size_t>(n / 8, 256); words > 0; --words) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            x ^= w;
            even += w & kEvenBytes;
            odd += (w >> 8) & kEvenBytes;
            p += 8;
            n -= 8;
        }
        for (int lane = 0; lane < 64; lane += 16)
            total += (even >> lane & 0xFFFF) + (odd >> lane & 0xFFFF);
    }
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    std::uint8_t xb = static_cast<std::uint8_t>(x);
    for (; n > 0; --n, ++p) {
        total += *p;
        xb ^= *p;
    }
    sum = static_cast<std::uint8_t>(sum + total);
    xr ^= xb;
}

CheckPair check_pair(std::span<const std::uint8_t> bytes) {
    CheckPair c;
    c.add(bytes);
    return c;
}

namespace {

constexpr std::size_t kBlock = 64;
// Without byte masks from the vector unit, making the planes costs more than the chain saves.
#if defined(__SSE2__)
constexpr bool kPlanesPay = true;
#else
constexpr bool kPlanesPay = false;
#endif

// Bit k of each of the 64 bytes at b, as one word per k: byte i gives bit i.
void bit_planes(const std::uint8_t* b, std::array<std::uint64_t, 8>& planes) {
    planes.fill(0);
#if defined(__SSE2__)
    for (int q = 0; q < 4; ++q) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * q));
        for (int k = 7; k >= 0; --k) {
            const auto top = static_cast<unsigned>(_mm_movemask_epi8(v));
            planes[static_cast<std::size_t>(k)] |= std::uint64_t{top} << (16 * q);
            v = _mm_add_epi8(v, v);  // the next bit down to the top of each byte
        }
    }
#else
    for (int j = 0; j < 8; ++j) {
        std::uint64_t w;
        std::memcpy(&w, b + 8 * j, 8);
        for (int k = 0; k < 8; ++k) {
            const std::uint64_t bits = ((w >> k) & 0x0101010101010101) * 0x0102040810204080 >> 56;
            planes[static_cast<std::size_t>(k)] |= bits << (8 * j);
        }
    }
#endif
}

// Bit i of the result is the XOR of bits 0..i of t.
std::uint64_t prefix_xor(std::uint64_t t) {
    t ^= t << 1;
    t ^= t << 2;
    t ^= t << 4;
    t ^= t << 8;
    t ^= t << 16;
    t ^= t << 32;
    return t;
}

// The positions of a block whose last position before it is a multiple of 64, as bit planes:
// block c of the four in 256 positions holds positions 64c + 1 .. 64c + 64.
constexpr std::array<std::array<std::uint64_t, 8>, 4> kPositionPlanes = [] {
    std::array<std::array<std::uint64_t, 8>, 4> planes{};
    for (unsigned c = 0; c < 4; ++c)
        for (unsigned i = 0; i < kBlock; ++i)
            for (unsigned k = 0; k < 8; ++k)
                if (((64 * c + 1 + i) & 0xFF) >> k & 1) planes[c][k] |= std::uint64_t{1} << i;
    return planes;
}();

// The XOR chain x = (x ^ b) + p over whole blocks, one bit plane at a time: bit k of every
// step is x's bit k before the block XOR the running XOR of b, p and the carry into bit k, and
// those carries follow from the plane below. A plane is done over all the blocks before the
// next, so the only wait from block to block is x's one bit.
constexpr std::size_t kChunkBlocks = 64;

std::uint8_t xor_chain_blocks(std::uint8_t x, std::uint8_t p, const std::uint8_t* b,
                              std::size_t blocks) {
    std::array<std::array<std::uint64_t, 8>, kChunkBlocks> planes;
    std::array<std::uint64_t, kChunkBlocks> carry{};
    for (std::size_t j = 0; j < blocks; ++j) bit_planes(b + j * kBlock, planes[j]);
    std::uint8_t out = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        std::uint64_t in = (x >> k & 1) ? ~std::uint64_t{0} : 0;
        for (std::size_t j = 0; j < blocks; ++j) {
            const std::uint64_t pk = kPositionPlanes[(p / kBlock + j) % 4][k];
            const std::uint64_t bk = planes[j][k];
            const std::uint64_t after = prefix_xor(bk ^ pk ^ carry[j]) ^ in;
            const std::uint64_t y = ((after << 1) | (in & 1)) ^ bk;
            carry[j] = (y & pk) | ((y ^ pk) & carry[j]);
            in = 0 - (after >> 63);
        }
        out = static_cast<std::uint8_t>(out | (in & 1) << k);
    }
    return out;
}

}  // namespace

void ImageCheck::add(std::span<const std::uint8_t> bytes) {
    // The sum has a closed form over a run: its bytes' sum plus the positions' sum.
    const std::uint64_t n = bytes.size();
    const std::uint64_t half_triangle = (n % 512) * ((n + 1) % 512) / 2;
    s_ = static_cast<std::uint8_t>(s_ + check_pair(bytes).sum + n % 256 * p_ + half_triangle);
    // The XOR chain byte by byte up to a position that is a multiple of 64, then in blocks.
    std::uint8_t x = x_, p = p_;
    const std::uint8_t* b = bytes.data();
    std::size_t left = bytes.size();
    const auto serial = [&](std::size_t count) {
        for (; count > 0; --count, --left, ++b) {
            ++p;
            x = static_cast<std::uint8_t>((x ^ *b) + p);
        }
    };
    if (kPlanesPay) serial(std::min<std::size_t>(left, (kBlock - p % kBlock) % kBlock));
    while (kPlanesPay && left >= kBlock) {
        const std::size_t blocks = std::min(kChunkBlocks, left / kBlock);
        x = xor_chain_blocks(x, p, b, blocks);
        p = static_cast<std::uint8_t>(p + blocks * kBlock);
        b += blocks * kBlock;
        left -= blocks * kBlock;
    }
    serial(left);
    x_ = x;
    p_ = p;
}

void ImageCheck::add_repeated(std::uint8_t value, std::uint64_t n) {
    // The sum has a closed form; the XOR chain repeats every 256 positions, so a long run
    // steps through a table of that 256-position map instead of byte by byte.
    const std::uint64_t half_triangle = (n % 512) * ((n + 1) % 512) / 2;
    s_ = static_cast<std::uint8_t>(s_ + n % 256 * value + n % 256 * p_ + half_triangle);
    std::uint8_t x = x_, p = p_;
    const auto step = [value](std::uint8_t x0, std::uint8_t p0, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) {
            ++p0;
            x0 = static_cast<std::uint8_t>((x0 ^ value) + p0);
        }
        return x0;
    };
    constexpr std::uint64_t kTableWorth = std::uint64_t{1} << 17;
    if (n >= kTableWorth) {
        std::array<std::uint8_t, 256> cycle{};
        for (unsigned start = 0; start < 256; ++start)
            cycle[start] = step(static_cast<std::uint8_t>(start), p, 256);
        for (std::uint64_t i = n / 256; i > 0; --i) x = cycle[x];
        n %= 256;
    }
    x_ = step(x, p, n);
    p_ = static_cast<std::uint8_t>(p + n);
}

std::uint16_t image_check_value(std::span<const std::uint8_t> bytes) {
    ImageCheck c;
    c.add(bytes);
    return c.value();
}

}  // namespace kadexa
