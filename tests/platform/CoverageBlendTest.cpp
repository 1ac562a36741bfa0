#include "engine/platform/CoverageBlend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using platform::BlendPath;

namespace {
// The blend as its header states it, one channel at a time.
std::uint32_t Channel(std::int32_t dc, std::int32_t sc, std::int32_t a) { return dc + ((sc - dc) * a + 127) / 255; }

std::uint32_t Reference(std::uint32_t p, std::uint8_t a, std::uint32_t colour) {
    if (a == 0) return p;
    if (a == 255) return colour;
    const auto ch = [&](int shift) {
        return Channel((p >> shift) & 0xFF, (colour >> shift) & 0xFF, a) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

const BlendPath kPaths[] = {BlendPath::Portable, BlendPath::Avx2, BlendPath::Avx512};
}  // namespace

// Every path the machine runs gives the stated arithmetic for every channel
// value under every coverage and colour, in rows of one coverage (whole
// groups empty, solid or mixed) and in rows of mixed coverage of every
// length up to a few groups (the padded tails).
TEST(CoverageBlend, EveryPathGivesTheStatedBlend) {
    for (BlendPath path : kPaths) {
        if (!platform::RunsBlendPath(path)) continue;
        SCOPED_TRACE(static_cast<int>(path));
        std::int64_t wrong = 0;
        std::vector<std::uint32_t> row(256), expected(256);
        std::vector<std::uint8_t> cover(256);
        for (std::uint32_t a = 0; a < 256; ++a)
            for (std::uint32_t sc = 0; sc < 256; ++sc) {
                const std::uint32_t colour = (sc << 16) | (((sc * 3) & 0xFF) << 8) | ((sc * 5 + 1) & 0xFF);
                for (std::uint32_t dc = 0; dc < 256; ++dc) {
                    // The top byte is kept where the pixel is left, dropped where blended.
                    row[dc] = (dc << 24) | (dc << 16) | ((255 - dc) << 8) | ((dc * 7) & 0xFF);
                    cover[dc] = static_cast<std::uint8_t>(a);
                    expected[dc] = Reference(row[dc], static_cast<std::uint8_t>(a), colour);
                }
                platform::BlendCoverageOn(path, row.data(), cover.data(), 256, colour);
                for (std::uint32_t dc = 0; dc < 256; ++dc) wrong += row[dc] != expected[dc];
            }
        EXPECT_EQ(wrong, 0);

        std::mt19937 random(11);
        const auto next = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
        for (std::int32_t n = 1; n <= 48; ++n)
            for (int round = 0; round < 20; ++round) {
                const std::uint32_t colour = next(0x1000000);
                for (std::int32_t i = 0; i < n; ++i) {
                    row[i] = next(0x1000000);
                    const std::uint32_t kind = next(4);
                    cover[i] = static_cast<std::uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : next(256));
                    expected[i] = Reference(row[i], cover[i], colour);
                }
                const std::uint32_t after = row[n] = 0x00ABCDEF;  // past the end: untouched
                platform::BlendCoverageOn(path, row.data(), cover.data(), n, colour);
                for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(row[i], expected[i]) << "length " << n << " at " << i;
                EXPECT_EQ(row[n], after);
            }
    }
}
