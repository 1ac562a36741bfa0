/*
 * Turns a picture's name into a path in the source tree, then either writes the surface there or
 * reads the PNG back and checks size before pixels, so a test gets one assertion result naming the
 * first thing that differs.
 */
#pragma once
// Golden images: a surface is compared pixel for pixel with a PNG under
// tests/golden/. With QUORVEL_UPDATE_GOLDEN=1 the PNG is written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/Image.h"
#include "engine/platform/Surface.h"

inline std::string GoldenPath(const std::string& name) {
    return std::string(QUORVEL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

inline ::testing::AssertionResult MatchesGolden(const platform::Surface& surface, const std::string& name) {
    const std::string path = GoldenPath(name);
    // Only the exact value "1" writes; anything else compares. Writing returns early, so such a
    // run passes whatever the picture shows.
    if (const char* u = std::getenv("QUORVEL_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        if (!platform::WritePng(surface, path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    auto golden = platform::ReadPng(path);
    if (!golden) return ::testing::AssertionFailure() << "no golden image " << path;
    // Equal sizes keep the loop below within both images.
    if (golden->Width() != surface.Width() || golden->Height() != surface.Height())
        return ::testing::AssertionFailure() << name << ": size " << surface.Width() << "x" << surface.Height()
                                             << ", golden " << golden->Width() << "x" << golden->Height();
    // The surface's top byte is masked off, so 0xFF102030 matches a golden 0x00102030. The golden
    // pixel is compared whole.
    for (std::int32_t y = 0; y < surface.Height(); ++y)
        for (std::int32_t x = 0; x < surface.Width(); ++x)
            if ((surface.PixelAt(x, y) & 0xFFFFFFu) != golden->PixelAt(x, y))
                return ::testing::AssertionFailure() << name << ": first difference at (" << x << ", " << y << "): "
                                                     << std::hex << surface.PixelAt(x, y) << " vs "
                                                     << golden->PixelAt(x, y);
    return ::testing::AssertionSuccess();
}
