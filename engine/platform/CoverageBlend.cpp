/*
 * Lays one colour over a row of 32-bit pixels, weighted by a coverage byte for each, with the same
 * integer arithmetic written three ways: portable, AVX2 and AVX-512. BlendCoverage picks the
 * widest path the processor supports on its first call and keeps it, while BlendCoverageOn runs
 * the path it is given. Each span function skips blocks of zero coverage, fills blocks of full
 * coverage and blends the others, then takes the leftover pixels through padded local arrays so
 * that nothing beyond the row is read or written.
 */
#include "engine/platform/CoverageBlend.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Sixteen pixels under sixteen coverage values: 0 leaves a pixel, 255 sets
// it, and a (1 to 254) lays the colour over it channel by channel:
// dc + (sc - dc) x a / 255, rounded by adding 127 and cut toward zero. With t
// = dc x (255 - a) + sc x a that is (t + 127) / 255 when sc >= dc and the
// least of dc and (t + 381) / 255 otherwise, which 16-bit lanes hold.
__attribute__((always_inline)) inline void BlendSixteen(std::uint32_t* __restrict d,
                                                        const std::uint8_t* __restrict coverage, std::uint32_t pixel) {
    const std::uint16_t source[3] = {static_cast<std::uint16_t>((pixel >> 16) & 0xFF),
                                     static_cast<std::uint16_t>((pixel >> 8) & 0xFF),
                                     static_cast<std::uint16_t>(pixel & 0xFF)};
    std::uint16_t alpha[16], channel[3][16];
    for (int i = 0; i < 16; ++i) {
        alpha[i] = coverage[i];
        channel[0][i] = (d[i] >> 16) & 0xFF;
        channel[1][i] = (d[i] >> 8) & 0xFF;
        channel[2][i] = d[i] & 0xFF;
    }
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 16; ++i) {
            const std::uint16_t dc = channel[c][i], sc = source[c];
            // The two weights add up to 255, so t is at most 255 x 255 = 65025, and adding 381
            // gives at most 65406, still within 16 bits.
            const auto t = static_cast<std::uint16_t>(dc * static_cast<std::uint16_t>(255 - alpha[i]) + sc * alpha[i]);
            const bool up = sc >= dc;
            // 381 is 127 + 254; the extra 254 makes the division round up, which is what cutting a
            // negative change toward zero amounts to. With a = 128, going from 100 to 200 gives t
            // = 38300 and 38427 / 255 = 150; going from 200 to 100 gives t = 38200 and 38581 / 255
            // = 151.
            const auto x = static_cast<std::uint16_t>(t + (up ? 127 : 381));
            // x / 255 for every x up to 65535: the high half of x x 0x8081, over 128.
            const auto q = static_cast<std::uint16_t>(static_cast<std::uint16_t>((std::uint32_t{x} * 0x8081u) >> 16) >> 7);
            // Without the limit a small downward step could brighten the pixel: dc 10, sc 9 and a
            // 1 give 2930 / 255 = 11, which is held at 10.
            channel[c][i] = up ? q : std::min(q, dc);
        }
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t blended = (std::uint32_t{channel[0][i]} << 16) | (std::uint32_t{channel[1][i]} << 8) |
                                      channel[2][i];
        // Coverage 0 and 255 take the whole original word, top byte included, while a blended
        // pixel gets a top byte of 0. The 255 case also needs its own choice because the downward
        // formula ends one too high: from 200 to 100 it gives 25881 / 255 = 101.
        d[i] = alpha[i] == 0 ? d[i] : (alpha[i] == 255 ? pixel : blended);
    }
}

// One row of n pixels under n coverage values, sixteen at a time (the last
// few through a padded copy).
void BlendSpanPortable(std::uint32_t* d, const std::uint8_t* coverage, std::int32_t n,
                                                  std::uint32_t pixel) {
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // Most of a glyph's sixteens are empty or solid.
        std::uint64_t half[2];
        // Copied rather than cast, since the coverage row may start at any address. The OR is zero
        // only when all sixteen bytes are 0, the AND all ones only when all are 255.
        std::memcpy(half, coverage + i, sizeof half);
        if ((half[0] | half[1]) == 0) continue;
        if ((half[0] & half[1]) == ~std::uint64_t{0}) {
            for (int k = 0; k < 16; ++k) d[i + k] = pixel;
            continue;
        }
        BlendSixteen(d + i, coverage + i, pixel);
    }
    if (i == n) return;
    // The padding has coverage 0 and is not copied back, so only the remaining 1 to 15 pixels
    // change.
    std::uint32_t pixels[16] = {};
    std::uint8_t cover[16] = {};
    const std::size_t rest = static_cast<std::size_t>(n - i);
    std::memcpy(pixels, d + i, rest * sizeof(std::uint32_t));
    std::memcpy(cover, coverage + i, rest);
    BlendSixteen(pixels, cover, pixel);
    std::memcpy(d + i, pixels, rest * sizeof(std::uint32_t));
}

// The same with AVX2, eight pixels at a time: each pixel's four bytes in
// 16-bit lanes, the blend of BlendSixteen on all of them at once.
__attribute__((target("avx2"), always_inline)) inline __m256i BlendLanes(__m256i dc, __m256i a, __m256i source) {
    // Keeping the low 16 bits of each product loses nothing, because neither product exceeds
    // 65025.
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(dc, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                                       _mm256_mullo_epi16(source, a));
    // AVX2 has no unsigned 16-bit comparison, so sc >= dc is tested as max(sc, dc) == sc, which
    // fills the lane with ones where it holds.
    const __m256i up = _mm256_cmpeq_epi16(_mm256_max_epu16(source, dc), source);
    // Adds 381 everywhere and takes 254 back where the channel rises, leaving 127 there.
    const __m256i x =
        _mm256_sub_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(381)), _mm256_and_si256(up, _mm256_set1_epi16(254)));
    // mulhi already yields the product shifted down by 16, so 7 more bits complete the division by
    // 255.
    const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
    return _mm256_blendv_epi8(_mm256_min_epu16(q, dc), q, up);
}

// Blends exactly eight pixels in place; p and c must both have eight elements to read, which is
// why the tail comes here through padded arrays.
__attribute__((target("avx2"), always_inline)) inline void BlendEightAvx2(std::uint32_t* p, const std::uint8_t* c,
                                                                          __m256i source) {
    const __m256i zero = _mm256_setzero_si256();
    // Every pixel of source is the same, so this low half serves the high half of the pixels too.
    const __m256i source16 = _mm256_unpacklo_epi8(source, zero);
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i a32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)));
    // The coverage under each pixel's three colour bytes.
    const __m256i a = _mm256_or_si256(a32, _mm256_or_si256(_mm256_slli_epi32(a32, 8), _mm256_slli_epi32(a32, 16)));
    // Unpacking and packing both work inside each 128-bit half, so the pixels return to their own
    // order without a permute. The mask clears the top byte, as the portable path does.
    const __m256i blended = _mm256_and_si256(
        _mm256_packus_epi16(BlendLanes(_mm256_unpacklo_epi8(dst, zero), _mm256_unpacklo_epi8(a, zero), source16),
                            BlendLanes(_mm256_unpackhi_epi8(dst, zero), _mm256_unpackhi_epi8(a, zero), source16)),
        _mm256_set1_epi32(0x00FFFFFF));
    // The choices of BlendSixteen as masks: full coverage takes the source word here, and zero
    // coverage puts the old pixel back in the store below.
    const __m256i set = _mm256_blendv_epi8(blended, source, _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_blendv_epi8(set, dst, _mm256_cmpeq_epi32(a32, zero)));
}

__attribute__((target("avx2"))) void BlendSpanAvx2(std::uint32_t* d, const std::uint8_t* coverage, std::int32_t n,
                                               std::uint32_t pixel) {
    const __m256i source = _mm256_set1_epi32(static_cast<int>(pixel));
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t cover;
        // One 64-bit word covers the eight coverage bytes, so a single comparison each finds an
        // empty or a solid block.
        std::memcpy(&cover, coverage + i, sizeof cover);
        if (cover == 0) continue;
        if (cover == ~std::uint64_t{0}) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), source);
            continue;
        }
        BlendEightAvx2(d + i, coverage + i, source);
    }
    if (i == n) return;
    // The vector code loads and stores 32 bytes at once, which would run past the row's end if
    // applied to the last 1 to 7 pixels directly.
    std::uint32_t pixels[8] = {};
    std::uint8_t cover[8] = {};
    const std::size_t rest = static_cast<std::size_t>(n - i);
    std::memcpy(pixels, d + i, rest * sizeof(std::uint32_t));
    std::memcpy(cover, coverage + i, rest);
    BlendEightAvx2(pixels, cover, source);
    std::memcpy(d + i, pixels, rest * sizeof(std::uint32_t));
}

// The same with AVX-512, sixteen pixels at a time.
__attribute__((target("avx512bw"), always_inline)) inline __m512i BlendLanes512(__m512i dc, __m512i a,
                                                                                __m512i source) {
    const __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(dc, _mm512_sub_epi16(_mm512_set1_epi16(255), a)),
                                       _mm512_mullo_epi16(source, a));
    // Here the unsigned comparison exists and gives one bit per lane, so the max trick of
    // BlendLanes is not needed.
    const __mmask32 up = _mm512_cmpge_epu16_mask(source, dc);
    __m512i x = _mm512_add_epi16(t, _mm512_set1_epi16(381));
    // Only lanes whose bit is set lose 254; the others keep t + 381.
    x = _mm512_mask_sub_epi16(x, up, x, _mm512_set1_epi16(254));
    const __m512i q = _mm512_srli_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<short>(0x8081))), 7);
    // A set bit picks q, a clear one the value limited to dc.
    return _mm512_mask_blend_epi16(up, _mm512_min_epu16(q, dc), q);
}

__attribute__((target("avx512bw"), always_inline)) inline void BlendSixteenAvx512(std::uint32_t* p,
                                                                                  const std::uint8_t* c,
                                                                                  __m512i source) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i source16 = _mm512_unpacklo_epi8(source, zero);
    const __m512i dst = _mm512_loadu_si512(p);
    const __m512i a32 = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
    // The coverage under each pixel's three colour bytes.
    const __m512i a = _mm512_or_si512(a32, _mm512_or_si512(_mm512_slli_epi32(a32, 8), _mm512_slli_epi32(a32, 16)));
    // As in the AVX2 path, unpack and pack stay within 128-bit quarters, so the order is kept and
    // the top byte is cleared.
    const __m512i blended = _mm512_and_si512(
        _mm512_packus_epi16(BlendLanes512(_mm512_unpacklo_epi8(dst, zero), _mm512_unpacklo_epi8(a, zero), source16),
                            BlendLanes512(_mm512_unpackhi_epi8(dst, zero), _mm512_unpackhi_epi8(a, zero), source16)),
        _mm512_set1_epi32(0x00FFFFFF));
    const __m512i set = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(a32, _mm512_set1_epi32(255)), blended, source);
    // Zero coverage is applied last and writes the old pixel back unchanged.
    _mm512_storeu_si512(p, _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(a32, zero), set, dst));
}

__attribute__((target("avx512bw"))) void BlendSpanAvx512(std::uint32_t* d, const std::uint8_t* coverage,
                                                         std::int32_t n, std::uint32_t pixel) {
    const __m512i source = _mm512_set1_epi32(static_cast<int>(pixel));
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        std::uint64_t half[2];
        std::memcpy(half, coverage + i, sizeof half);
        if ((half[0] | half[1]) == 0) continue;
        if ((half[0] & half[1]) == ~std::uint64_t{0}) {
            _mm512_storeu_si512(d + i, source);
            continue;
        }
        BlendSixteenAvx512(d + i, coverage + i, source);
    }
    if (i == n) return;
    // Padded with zero coverage as in the other paths, so the 64-byte load and store stay inside
    // the local array.
    std::uint32_t pixels[16] = {};
    std::uint8_t cover[16] = {};
    const std::size_t rest = static_cast<std::size_t>(n - i);
    std::memcpy(pixels, d + i, rest * sizeof(std::uint32_t));
    std::memcpy(cover, coverage + i, rest);
    BlendSixteenAvx512(pixels, cover, source);
    std::memcpy(d + i, pixels, rest * sizeof(std::uint32_t));
}

}  // namespace

bool RunsBlendPath(BlendPath path) {
    // Fills in the processor data the checks below read, in case this runs before static
    // constructors have; repeating it does no harm.
    __builtin_cpu_init();
    switch (path) {
        case BlendPath::Portable: return true;
        case BlendPath::Avx2: return __builtin_cpu_supports("avx2");
        // The 16-bit lane arithmetic and masks belong to the BW extension, so the AVX-512
        // foundation alone is not enough.
        case BlendPath::Avx512: return __builtin_cpu_supports("avx512bw");
    }
    return false;
}

// Does not test the processor: ask RunsBlendPath first, since an unsupported path can end in an
// illegal instruction. All paths give the same pixels, and count must not be negative.
void BlendCoverageOn(BlendPath path, std::uint32_t* pixels, const std::uint8_t* coverage, std::int32_t count,
                     std::uint32_t pixel) {
    switch (path) {
        case BlendPath::Portable: BlendSpanPortable(pixels, coverage, count, pixel); return;
        case BlendPath::Avx2: BlendSpanAvx2(pixels, coverage, count, pixel); return;
        case BlendPath::Avx512: BlendSpanAvx512(pixels, coverage, count, pixel); return;
    }
}

void BlendCoverage(std::uint32_t* pixels, const std::uint8_t* coverage, std::int32_t count, std::uint32_t pixel) {
    using Blend = void (*)(std::uint32_t*, const std::uint8_t*, std::int32_t, std::uint32_t);
    // Initialised once, on the first call, even when several threads arrive together; later calls
    // only go through the pointer. The order of the tests matters, as a processor with AVX-512
    // normally passes the AVX2 test too.
    static const Blend chosen = RunsBlendPath(BlendPath::Avx512) ? &BlendSpanAvx512
                                : RunsBlendPath(BlendPath::Avx2) ? &BlendSpanAvx2
                                                                 : &BlendSpanPortable;
    chosen(pixels, coverage, count, pixel);
}

}  // namespace platform
