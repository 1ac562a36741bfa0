/*
 * Checks how a bitmap that wraps around a destination rectangle is cut into one to four source and
 * destination pieces, first on the splitter alone and then through a map drawn into a small back
 * buffer. Update takes the scroll offset and the view, picks a mode from the sizes of the bitmap
 * and the destination, and fills the two matching lists of rectangles. The record tests pin the
 * saved layout and the refusal of impossible values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/world/Map.h"
#include "engine/world/WrapRectSplitter.h"
#include "support/StreamBytes.h"
#include "world/FakeMapServices.h"

namespace {

// One part of the picture: source is in bitmap coordinates, dest is on the screen, and both have
// the same size.
struct Piece {
    Rect source, dest;
};

// The view is subtracted from the destination to get screen positions, while the offset moves the
// picture within it.
struct SplitCase {
    const char* what;
    Rect bitmap;
    Rect destination;  // in the world
    int viewX, viewY;
    int offsetX, offsetY;
    int mode;
    std::vector<Piece> pieces;
};

// Built as a wrapping map does: the destination's size, its corner, the view.
WrapRectSplitter SplitterFor(const SplitCase& c) {
    // The splitter takes the destination's size and its corner separately, so the rectangle is
    // moved to the origin first.
    const Rect size{0, 0, c.destination.right - c.destination.left, c.destination.bottom - c.destination.top};
    WrapRectSplitter s(c.bitmap, size, 0, c.destination.left, c.destination.top, c.viewX, c.viewY);
    s.Update(c.offsetX, c.offsetY, c.viewX, c.viewY);
    return s;
}

// The mode follows from the sizes. In mode 1 the bitmap covers the destination both ways, in mode
// 2 it is smaller both ways, in mode 3 it is wider but lower, and in mode 4 it is narrower but
// taller. Modes 1 and 2 wrap the picture at the bitmap's and the destination's edges respectively;
// modes 3 and 4 mix the two.
TEST(WrapRectSplitter, PiecesForEveryMode) {
    const Rect big{0, 0, 1000, 800}, screen{0, 0, 640, 480};
    // An offset of -500, -400 in mode 1 starts the source at (500, 400). That leaves 500 columns
    // and 400 rows before the bitmap ends, so the other 140 columns and 80 rows come from its
    // start. Four pieces are listed clockwise from the top left one. At -360 the source ends
    // exactly at 360 + 640 = 1000, so one piece is enough.
    const SplitCase cases[] = {
        {"mode 1 at rest", big, screen, 0, 0, 0, 0, 1, {{{0, 0, 640, 480}, {0, 0, 640, 480}}}},
        {"mode 1 just fits", big, screen, 0, 0, -360, 0, 1, {{{360, 0, 1000, 480}, {0, 0, 640, 480}}}},
        {"mode 1 one column over",
         big, screen, 0, 0, -361, 0, 1,
         {{{361, 0, 1000, 480}, {0, 0, 639, 480}}, {{0, 0, 1, 480}, {639, 0, 640, 480}}}},
        {"mode 1 four pieces",
         big, screen, 0, 0, -500, -400, 1,
         {{{500, 400, 1000, 800}, {0, 0, 500, 400}},
          {{0, 400, 140, 800}, {500, 0, 640, 400}},
          {{0, 0, 140, 80}, {500, 400, 640, 480}},
          {{500, 0, 1000, 80}, {0, 400, 500, 480}}}},
        {"mode 1 positive offset",
         big, screen, 0, 0, 100, 50, 1,
         {{{900, 750, 1000, 800}, {0, 0, 100, 50}},
          {{0, 750, 540, 800}, {100, 0, 640, 50}},
          {{0, 0, 540, 430}, {100, 50, 640, 480}},
          {{900, 0, 1000, 430}, {0, 50, 100, 480}}}},
        {"mode 1 moved destination and view",
         big, {100, 50, 740, 530}, 30, 20, 0, 0, 1, {{{0, 0, 640, 480}, {70, 30, 710, 510}}}},
        {"mode 2 inside", {0, 0, 200, 100}, {10, 20, 650, 500}, 0, 0, 50, 30, 2,
         {{{0, 0, 200, 100}, {60, 50, 260, 150}}}},
        {"mode 2 across the right edge",
         {0, 0, 200, 100}, {10, 20, 650, 500}, 0, 0, 500, 0, 2,
         {{{0, 0, 140, 100}, {510, 20, 650, 120}}, {{140, 0, 200, 100}, {10, 20, 70, 120}}}},
        {"mode 2 across both edges",
         {0, 0, 200, 100}, {10, 20, 650, 500}, 0, 0, -50, -30, 2,
         {{{0, 0, 50, 30}, {600, 470, 650, 500}},
          {{50, 0, 200, 30}, {10, 470, 160, 500}},
          {{50, 30, 200, 100}, {10, 20, 160, 90}},
          {{0, 30, 50, 100}, {600, 20, 650, 90}}}},
        {"mode 3 wrapped down", {0, 0, 1000, 100}, screen, 0, 0, 0, -300, 3,
         {{{0, 0, 640, 100}, {0, 180, 640, 280}}}},
        {"mode 3 at rest", {0, 0, 1000, 100}, screen, 0, 0, 0, 0, 3, {{{0, 0, 640, 100}, {0, 0, 640, 100}}}},
        {"mode 4 four pieces",
         {0, 0, 200, 800}, screen, 0, 0, -100, -500, 4,
         {{{100, 500, 200, 800}, {0, 0, 100, 300}},
          {{0, 500, 100, 800}, {540, 0, 640, 300}},
          {{0, 0, 100, 180}, {540, 300, 640, 480}},
          {{100, 0, 200, 180}, {0, 300, 100, 480}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WrapRectSplitter s = SplitterFor(c);
        EXPECT_EQ(s.GetMode(), c.mode);
        // The loop indexes the result by the expected count, so a wrong count has to stop the test
        // here.
        ASSERT_EQ(s.GetPieceCount(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(s.GetSourceRects()[i], c.pieces[i].source);
            EXPECT_EQ(s.GetDestRects()[i], c.pieces[i].dest);
        }
    }
}

// A fixed splitter ignores the view given to Update. The corner (100, 50) minus the first view
// (30, 20) stays at (70, 30), whereas the loose one follows the new view (300, 200) to (-200,
// -150).
TEST(WrapRectSplitter, FixedKeepsTheViewOfConstruction) {
    WrapRectSplitter s(Rect{0, 0, 1000, 800}, Rect{0, 0, 640, 480}, 1, 100, 50, 30, 20);
    s.Update(0, 0, 300, 200);
    EXPECT_EQ(s.GetDestRects()[0], (Rect{70, 30, 710, 510}));
    WrapRectSplitter loose(Rect{0, 0, 1000, 800}, Rect{0, 0, 640, 480}, 0, 100, 50, 30, 20);
    loose.Update(0, 0, 300, 200);
    EXPECT_EQ(loose.GetDestRects()[0], (Rect{-200, -150, 440, 330}));
}

TEST(WrapRectSplitter, RecordIsWrittenAtFixedOffsets) {
    WrapRectSplitter s(Rect{0, 0, 1000, 800}, Rect{0, 0, 640, 480}, 1, 7, 9, 3, 4);
    // These offsets give four pieces, so the count at the end of the record is not a value that a
    // default would also produce.
    s.Update(-500, -400, 3, 4);
    const auto bytes = WrittenBytes([&](Stream& out) { s.Save(out); });
    ASSERT_EQ(bytes.size(), WrapRectSplitter::kRecordSize);
    auto i32 = [&](std::size_t at) {
        // Reads a little-endian value. The top byte is made unsigned before the shift by 24, as a
        // set high bit would not fit in a signed int.
        return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    // A rectangle is stored as left, top, right, bottom, so its right side lies 8 bytes in.
    EXPECT_EQ(i32(16 + 8), 1000);  // area right
    // The corner 7 minus the view 3 gives 4; the first piece is 500 columns wide and so ends at
    // 504.
    EXPECT_EQ(i32(64), 4);  // first piece, window side, placed on the screen
    EXPECT_EQ(i32(64 + 8), 504);
    EXPECT_EQ(i32(128), 500);  // first piece, area side
    EXPECT_EQ(i32(208), 640);  // window width
    EXPECT_EQ(i32(212), 1000);
    EXPECT_EQ(i32(216), 480);
    EXPECT_EQ(i32(220), 800);
    EXPECT_EQ(i32(224), 7);
    EXPECT_EQ(i32(228), 9);
    EXPECT_EQ(i32(248), 3);
    EXPECT_EQ(i32(252), 4);
    EXPECT_EQ(bytes[256], 1);  // fixed
    EXPECT_EQ(bytes[257], 1);  // mode
    EXPECT_EQ(bytes[258], 0);
    EXPECT_EQ(bytes[259], 0);
    EXPECT_EQ(i32(260), 4);

    WrapRectSplitter back;
    auto in = ReaderOver(bytes);
    ASSERT_TRUE(back.Load(*in));
    EXPECT_EQ(back, s);
}

// Each case changes one byte of a good record, so the refusal can be put down to that value alone.
// Modes run from 1 to 4 and piece counts go up to 4.
TEST(WrapRectSplitter, LoadRejectsCountsAndModesThatCannotBe) {
    WrapRectSplitter s(Rect{0, 0, 1000, 800}, Rect{0, 0, 640, 480}, 0, 0, 0, 0, 0);
    s.Update(0, 0, 0, 0);
    const auto good = WrittenBytes([&](Stream& out) { s.Save(out); });
    struct Bad {
        const char* what;
        std::size_t at;
        unsigned char value;
    };
    // The count occupies bytes 260 to 263, low byte first, so a 1 in byte 263 adds 2^24. A reader
    // that looked at the low byte alone would let it pass.
    const Bad cases[] = {{"piece count 5", 260, 5}, {"piece count 2^24", 263, 1}, {"mode 0", 257, 0},
                         {"mode 5", 257, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = good;
        bytes[c.at] = c.value;
        WrapRectSplitter target;
        auto in = ReaderOver(bytes);
        EXPECT_FALSE(target.Load(*in));
        EXPECT_TRUE(in->Failed());
        // A failed load must leave the target as a newly made splitter, with no half-read
        // rectangles in it.
        EXPECT_EQ(target, WrapRectSplitter());
    }
    auto cut = good;
    // 200 bytes end before the sizes, the mode and the count, so the reader runs out of data.
    cut.resize(200);
    WrapRectSplitter target;
    auto in = ReaderOver(cut);
    EXPECT_FALSE(target.Load(*in));
}

// ---- a wrapping map drawn into the back buffer ----

// Bitmap pixels are letters, the back buffer starts as '.'.
std::vector<std::string> Draw(FakeMapServices& env, const std::vector<std::string>& picture, Rect destination,
                              int frames, float speedX, float speedY) {
    platform::Surface bitmap(static_cast<int>(picture[0].size()), static_cast<int>(picture.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) bitmap.SetPixel(x, y, static_cast<unsigned char>(picture[y][x]));
    // The map finds its bitmap by name, so the picture is registered before the map is built and
    // drawn.
    env.bitmaps["PIC"] = bitmap;
    env.back = platform::Surface(10, 6);
    Map map("wrap", "PIC", kMapWrapping, 0, destination.left, destination.top, 0, destination.left,
            destination.top, destination.right, destination.bottom);
    map.SetScrollSpeedX(speedX);
    map.SetScrollSpeedY(speedY);
    for (int i = 0; i < frames; ++i) {
        // Wipes the last frame but not the map's scroll state, so the result shows the final frame
        // after all the movement.
        env.back.Fill('.');
        map.Draw();
    }
    std::vector<std::string> rows;
    for (int y = 0; y < env.back.Height(); ++y) {
        std::string row;
        for (int x = 0; x < env.back.Width(); ++x) row += static_cast<char>(env.back.PixelAt(x, y));
        rows.push_back(row);
    }
    return rows;
}

TEST(WrappingMap, SmallBitmapWrapsAroundItsDestination) {
    FakeMapServices env;
    // 3 x 2 bitmap in a 5 x 4 destination at (1, 1), moved by (-1, -1) per
    // frame for two frames: picture at (-2, -2) modulo (5, 4).
    const auto rows = Draw(env, {"abc", "def"}, Rect{1, 1, 6, 5}, 2, -1, -1);
    // -2 modulo 5 is 3 and -2 modulo 4 is 2; with the corner (1, 1) the letter a lands at column
    // 4, row 3. The destination ends after column 5, so c and f wrap to column 1.
    const std::vector<std::string> golden = {
        "..........",
        "..........",
        "..........",
        ".c..ab....",
        ".f..de....",
        "..........",
    };
    EXPECT_EQ(rows, golden);
}

TEST(WrappingMap, LargeBitmapRepeatsEdgeToEdge) {
    FakeMapServices env;
    // 6 x 4 bitmap behind a 4 x 3 window at (2, 1), scrolled by (2, 1) per frame.
    const auto rows = Draw(env, {"ABCDEF", "GHIJKL", "MNOPQR", "STUVWX"}, Rect{2, 1, 6, 4}, 2, 2, 1);
    // Two frames move the picture by (4, 2), so the window starts at bitmap column 6 - 4 = 2 and
    // row 4 - 2 = 2, the letter O. The third window row wraps back to the bitmap's first row.
    const std::vector<std::string> golden = {
        "..........",
        "..OPQR....",
        "..UVWX....",
        "..CDEF....",
        "..........",
        "..........",
    };
    EXPECT_EQ(rows, golden);
}

TEST(WrappingMap, FrozenMapKeepsItsPiecesAndParallaxOneHoldsThePicture) {
    FakeMapServices env;
    env.AddBitmap("BG", 1000, 800);
    Map map("wrap", "BG", kMapWrapping, 0, 0, 0, 0, 0, 0, 640, 480);
    // At -400 the source would run from 400 to 1040, past the bitmap's 1000 columns, so one
    // applied step is enough to make two pieces. While frozen the offset stays 0 and a single
    // piece covers the window.
    map.SetScrollSpeedX(-400);
    map.SetFrozen(1);
    map.Draw();
    EXPECT_EQ(map.GetWrapSplitter()->GetPieceCount(), 1u);
    map.SetFrozen(0);
    map.Draw();
    EXPECT_EQ(map.GetWrapSplitter()->GetPieceCount(), 2u);

    Map still("still", "BG", kMapWrapping, 0, 0, 0, 0, 0, 0, 640, 480);
    still.SetParallaxX(1);
    // Puts the view at 40 and reports the same 40 as this frame's scroll, as if it had just moved
    // there from 0.
    env.viewX = 40;
    env.deltaX = 40;
    still.Draw();
    // The offset grew by the scroll and the destination moved back by it, so
    // screen x 0 still shows bitmap column 0.
    const WrapRectSplitter* s = still.GetWrapSplitter();
    ASSERT_EQ(s->GetPieceCount(), 2u);
    // An offset of 40 starts the source at 1000 - 40 = 960. Those last 40 columns land at screen x
    // -40 to 0, just outside the left edge.
    EXPECT_EQ(s->GetSourceRects()[0].left, 960);
    EXPECT_EQ(s->GetDestRects()[0].left, -40);
}

}  // namespace
