// Bitmap decoding (outside bytes: every header value is checked), PNG and JPEG.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Image.h"
#include "engine/platform/ResourcePack.h"
#include "support/TempDir.h"

using platform::Surface;

namespace {

// Writes the low byte first, as bitmap headers store numbers. The buffer must already reach past
// the field, since nothing here grows it.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A bitmap file: width x height at bpp, with a colour table of `colors`
// entries for 8 bits; pixel (x, y) gets value(x, y) (an index or 0xRRGGBB).
std::vector<std::uint8_t> MakeBmp(int width, int height, int bpp, int colors, bool fileHeader,
                                  std::uint32_t (*value)(int, int)) {
    // Rows are padded to a multiple of four bytes. Five pixels at 24 bits take 15 bytes: (120 +
    // 31) / 32 is 4, times 4 gives a stride of 16.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    // Without the 14-byte file header the data starts at the info header, the form in which bitmap
    // resources are kept; all later offsets are therefore counted from head.
    const std::size_t head = fileHeader ? 14 : 0;
    const std::size_t table = bpp == 8 ? 4 * static_cast<std::size_t>(colors) : 0;
    // The zero fill matters: it leaves the compression field at 0, meaning uncompressed, and
    // clears the row padding and the fields not written below.
    std::vector<std::uint8_t> b(head + 40 + table + stride * height, 0);
    if (fileHeader) {
        b[0] = 'B';
        b[1] = 'M';
        Put32(b, 2, static_cast<std::uint32_t>(b.size()));
        // The distance from the start of the file to the pixels, past both headers and the colour
        // table.
        Put32(b, 10, static_cast<std::uint32_t>(head + 40 + table));
    }
    Put32(b, head, 40);
    Put32(b, head + 4, width);
    Put32(b, head + 8, height);
    Put16(b, head + 12, 1);
    Put16(b, head + 14, bpp);
    Put32(b, head + 32, bpp == 8 ? colors : 0);
    for (int i = 0; i < colors && bpp == 8; ++i) {
        // Entry i is the colour (i, 2i, 3i) as blue, green, red bytes.
        b[head + 40 + 4 * i] = static_cast<std::uint8_t>(3 * i);
        b[head + 40 + 4 * i + 1] = static_cast<std::uint8_t>(2 * i);
        b[head + 40 + 4 * i + 2] = static_cast<std::uint8_t>(i);
    }
    for (int y = 0; y < height; ++y) {
        // A positive height means that rows are stored from the bottom up, so y = 0 goes into the
        // last stride of the buffer.
        std::uint8_t* row = b.data() + head + 40 + table + stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            if (bpp == 8) row[x] = static_cast<std::uint8_t>(v);
            if (bpp == 24) {
                // Pixels are stored as blue, green, red, so the low byte of 0xRRGGBB comes first.
                row[3 * x] = v & 0xFF;
                row[3 * x + 1] = (v >> 8) & 0xFF;
                row[3 * x + 2] = (v >> 16) & 0xFF;
            }
            // Put32 wants an index into the whole buffer, so the row pointer is turned back into
            // an offset.
            if (bpp == 32) Put32(b, (row - b.data()) + 4 * x, v);
        }
    }
    return b;
}

// Red grows with x, green with y and blue with both, so swapped channels or a mirrored picture
// show up. From x = 7 red passes 255 (7 * 40 = 280) and spills above 24 bits, which is why callers
// mask the value with 0xFFFFFF.
std::uint32_t Gradient(int x, int y) { return static_cast<std::uint32_t>((x * 40) << 16 | (y * 30) << 8 | (x + y)); }
std::uint32_t Index(int x, int y) { return static_cast<std::uint32_t>(x + 3 * y); }

}  // namespace

TEST(DecodeBitmap, ReadsEachDepthWithAndWithoutFileHeader) {
    // At a width of 5 the two depths differ in padding: 15 bytes are padded to 16 at 24 bits,
    // while 20 bytes at 32 bits need none.
    for (int bpp : {24, 32}) {
        for (bool header : {true, false}) {
            auto bytes = MakeBmp(5, 3, bpp, 0, header, Gradient);
            auto s = platform::DecodeBitmap(bytes.data(), bytes.size());
            ASSERT_TRUE(s) << bpp << " " << header;
            ASSERT_EQ(s->Width(), 5);
            ASSERT_EQ(s->Height(), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) EXPECT_EQ(s->PixelAt(x, y), Gradient(x, y) & 0xFFFFFF);
        }
    }
    auto bytes = MakeBmp(3, 2, 8, 16, true, Index);
    auto s = platform::DecodeBitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(s);
    // Index(2, 1) is 2 + 3 * 1 = 5, and entry 5 of the table is red 5, green 10, blue 15.
    EXPECT_EQ(s->PixelAt(2, 1), (5u << 16) | (10u << 8) | 15u);
}

TEST(DecodeBitmap, PixelsNamingColoursBeyondTheTableAreBlack) {
    // The table holds entries 0 and 1 only. Pixel 1 still gets its colour, while pixel 3 would
    // read beyond the table.
    auto bytes = MakeBmp(4, 1, 8, 2, true, Index);  // indices 0..3, only 2 colours
    auto s = platform::DecodeBitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->PixelAt(1, 0), (1u << 16) | (2u << 8) | 3u);
    EXPECT_EQ(s->PixelAt(3, 0), 0u);
}

TEST(DecodeBitmap, RefusesWhatItsHeadersDoNotHold) {
    // Each case changes a copy of this valid file in one place, so a refusal can have only that
    // cause. With the file header in front, the width is at 18, the height at 22, the depth at 28
    // and the compression at 30.
    const auto good = MakeBmp(6, 4, 24, 0, true, Gradient);
    struct Mutation {
        const char* what;
        // Several values are picked to break careless arithmetic. The most negative height has no
        // positive counterpart in 32 bits. A bits offset of 0xFFFFFFF0 plus the 80 bytes of pixels
        // would wrap to 64 in 32 bits and seem to fit the 134-byte file. The byte lost in "cut
        // short" is only row padding, and the file is refused all the same.
        void (*apply)(std::vector<std::uint8_t>&);
    } cases[] = {
        {"cut short", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 1); }},
        {"header only", [](std::vector<std::uint8_t>& b) { b.resize(30); }},
        {"huge width", [](std::vector<std::uint8_t>& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"zero height", [](std::vector<std::uint8_t>& b) { Put32(b, 22, 0); }},
        {"most negative height", [](std::vector<std::uint8_t>& b) { Put32(b, 22, 0x80000000u); }},
        {"4 bits", [](std::vector<std::uint8_t>& b) { Put16(b, 28, 4); }},
        {"RLE", [](std::vector<std::uint8_t>& b) { Put32(b, 30, 1); }},
        {"bits offset past the end", [](std::vector<std::uint8_t>& b) { Put32(b, 10, 0xFFFFFFF0u); }},
        {"header size past the end", [](std::vector<std::uint8_t>& b) { Put32(b, 14, 0xFFFFFFFFu); }},
    };
    for (const Mutation& m : cases) {
        auto b = good;
        m.apply(b);
        EXPECT_FALSE(platform::DecodeBitmap(b.data(), b.size())) << m.what;
    }
    EXPECT_FALSE(platform::DecodeBitmap(nullptr, 0));
}

TEST(DecodeBitmap, TopDownRowsAndAHugeColourCount) {
    auto bytes = MakeBmp(2, 2, 24, 0, true, Gradient);
    // Flip to top-down: the rows as stored are now read from the top.
    Put32(bytes, 22, static_cast<std::uint32_t>(-2));
    auto s = platform::DecodeBitmap(bytes.data(), bytes.size());
    ASSERT_TRUE(s);
    // MakeBmp stored the row for y = 1 first. Read from the top that row becomes row 0, so the
    // picture comes out upside down.
    EXPECT_EQ(s->PixelAt(0, 0), Gradient(0, 1));
    auto indexed = MakeBmp(2, 1, 8, 4, false, Index);
    // There is no file header here, so the colour count lies at 32 from the start of the data.
    Put32(indexed, 32, 0xFFFFFFFFu);  // more colours than a table can hold
    EXPECT_FALSE(platform::DecodeBitmap(indexed.data(), indexed.size()));  // the bits then lie past the data
}

TEST(LoadBitmapImage, ResourceBeatsFileOfTheSameName) {
    TempDir dir;
    auto fromFile = MakeBmp(2, 2, 24, 0, true, [](int, int) { return 0x112233u; });
    dir.Write("PIC.bmp", fromFile);
    auto fromResource = MakeBmp(2, 2, 24, 0, false, [](int, int) { return 0x445566u; });
    // The file is PIC.bmp on disk and is found as "pic.bmp", without regard to case.
    auto s = platform::LoadBitmapImage("pic.bmp", dir.path() + "/");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->PixelAt(0, 0), 0x112233u);
    platform::RegisterResource("BITMAP", "PIC.BMP", fromResource);
    // The same call now gives the resource, although the file is still there.
    s = platform::LoadBitmapImage("pic.bmp", dir.path() + "/");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->PixelAt(0, 0), 0x445566u);
    // Taken out again so that the resource cannot answer for this name in tests that run later in
    // the same process.
    platform::UnregisterResource("BITMAP", "PIC.BMP");
    EXPECT_FALSE(platform::LoadBitmapImage("missing", dir.path() + "/"));
    // An empty name, or one that names a folder, is no bitmap (and no throw).
    std::filesystem::create_directory(dir.path() + "/sub.bmp");
    // The resource is gone by now, so these two names are looked for in the folder.
    EXPECT_FALSE(platform::LoadBitmapImage("", dir.path() + "/"));
    EXPECT_FALSE(platform::LoadBitmapImage("sub.bmp", dir.path() + "/"));
}

// Both from a plain surface and from one whose rows are set apart (the back
// buffer's layout, which screenshots are taken from).
TEST(ImageFiles, PngRoundTripIsExactAndJpegIsClose) {
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "rows apart" : "plain");
        TempDir dir;
        // The odd width of 33 gives 99 bytes a row at 24 bits, which a bitmap file must pad to
        // 100.
        const int w = apart ? 256 : 33, h = 17;
        Surface s = apart ? Surface(w, h, Surface::RowsApart{}) : Surface(w, h);
        // Makes sure that the second pass really tests spaced rows: if the pitch equalled the
        // width there, both passes would check the same layout.
        ASSERT_EQ(s.Pitch() != w, apart);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.SetPixel(x, y, Gradient(x, y) & 0xFFFFFF);
        // Compares through PixelAt, so the two surfaces may have different pitches; the caller
        // must have made sure that the picture read back was decoded.
        const auto same = [&](const Surface& read) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (read.PixelAt(x, y) != s.PixelAt(x, y)) return false;
            return true;
        };
        ASSERT_TRUE(platform::WritePng(s, dir / "a.png"));
        auto png = platform::ReadPng(dir / "a.png");
        ASSERT_TRUE(png);
        EXPECT_TRUE(same(*png));

        ASSERT_TRUE(platform::WriteJpeg(s, dir / "a.jpg", 100));
        auto jpg = platform::ReadJpeg(dir / "a.jpg");
        ASSERT_TRUE(jpg);
        ASSERT_EQ(jpg->Width(), w);
        // JPEG loses detail even at quality 100, so the test takes the largest difference in any
        // one channel of any pixel and allows up to 8 of 255.
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(static_cast<int>((jpg->PixelAt(x, y) >> shift) & 0xFF) -
                                                     static_cast<int>((s.PixelAt(x, y) >> shift) & 0xFF)));
        EXPECT_LE(worst, 8);

        ASSERT_TRUE(platform::WriteBitmapFile(s, dir / "a.bmp"));
        auto raw = dir.Read("a.bmp");
        auto bmp = platform::DecodeBitmap(raw.data(), raw.size());
        ASSERT_TRUE(bmp);
        EXPECT_TRUE(same(*bmp));
        // The contents decide: a bitmap file is not accepted as a PNG.
        EXPECT_FALSE(platform::ReadPng(dir / "a.bmp"));
    }
}

// A JPEG that cannot take its place leaves no half-written file and no
// temporary beside it, and says so.
TEST(ImageFiles, AJpegThatCannotBeWrittenLeavesNothingBehind) {
    TempDir dir;
    Surface s(8, 8);
    // A folder already bears the target's name, so the picture cannot take its place; the next
    // failure, for "missing/a.jpg", comes from a folder that does not exist.
    std::filesystem::create_directory(dir / "taken.jpg");
    EXPECT_FALSE(platform::WriteJpeg(s, dir / "taken.jpg", 100));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.jpg"));
    EXPECT_FALSE(platform::WriteJpeg(s, dir / "missing/a.jpg", 100));
    std::vector<std::string> left;
    // Collects everything in the folder, whatever its name, so a temporary file left by either
    // failure would show up in the comparison.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"taken.jpg"});
    // Over an older picture, the new one takes its place whole.
    dir.Write("old.jpg", {1, 2, 3});
    ASSERT_TRUE(platform::WriteJpeg(s, dir / "old.jpg", 100));
    // The old three bytes are no JPEG, so a successful read proves that they were replaced.
    EXPECT_TRUE(platform::ReadJpeg(dir / "old.jpg"));
}
