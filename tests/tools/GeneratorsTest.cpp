// The bitmap and sound generators: the file formats the engine loads, drawn
// and synthesised the same way every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/TempDir.h"
#include "tools/kelc/ArtSource.h"
#include "tools/kelc/SoundSource.h"

namespace kelc {
namespace {

// Puts four bytes together, lowest first, as both BMP and WAVE store numbers: 22 56 00 00 in hex
// is 0x5622, or 22050. The top byte is widened to unsigned before its shift, because a byte of
// 0x80 or more moved up 24 places would not fit a signed int. The index is not checked, so callers
// assert the size first.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint32_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// Shared by the bitmap and sound tests: the reader is passed as a function pointer, and its return
// type has to match Source. The messages of the run replace whatever the caller's string held, so
// one string can serve several reads.
template <class Source>
Source ReadSource(const TempDir& dir, const std::string& text, Source (*read)(const std::string&, Diagnostics&),
                  std::string* messages) {
    // The stream is a temporary that is destroyed at the end of this statement, so the text is on
    // disk before the reader opens the file.
    std::ofstream(dir / "source.yaml") << text;
    Diagnostics diag;
    Source s = read(dir / "source.yaml", diag);
    *messages = diag.Text();
    return s;
}

TEST(BitmapTest, EncodesAnUncompressedBottomUpBmpWithPaddedRows) {
    // A width of 5 makes the padding visible, since 15 bytes of pixels do not fill a multiple of
    // four. The two marked pixels sit in opposite corners, so a flipped or mirrored image would
    // fail.
    Canvas c(5, 3, Rgb{1, 2, 3});
    c.Set(0, 0, Rgb{255, 0, 0});  // top left
    c.Set(4, 2, Rgb{0, 0, 255});  // bottom right
    const std::vector<std::uint8_t> b = c.EncodeBmp();
    const std::uint32_t row = 16;  // 5 * 3 bytes, padded to four
    // The headers take 14 + 40 = 54 bytes and the three padded rows 48, so the file has 102.
    ASSERT_EQ(b.size(), 54u + 3 * row);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32At(b, 2), b.size());
    EXPECT_EQ(U32At(b, 10), 54u);
    EXPECT_EQ(U32At(b, 14), 40u);
    EXPECT_EQ(U32At(b, 18), 5u);
    EXPECT_EQ(U32At(b, 22), 3u);  // positive height: bottom-up
    EXPECT_EQ(U16At(b, 26), 1u);
    EXPECT_EQ(U16At(b, 28), 24u);
    EXPECT_EQ(U32At(b, 30), 0u);  // BI_RGB
    EXPECT_EQ(U32At(b, 34), 3 * row);
    // The last row of the file is the top row; pixels are blue, green, red.
    const std::size_t top = 54 + 2 * row, bottom = 54;
    // Red is stored as 0, 0, 255, so its full byte is the third of the pixel. The blue pixel in
    // column 4 has its full byte first, at 54 + 12 = 66.
    EXPECT_EQ(b[top + 0], 0);
    EXPECT_EQ(b[top + 2], 255);
    EXPECT_EQ(b[bottom + 4 * 3 + 0], 255);
    EXPECT_EQ(b[bottom + 4 * 3 + 2], 0);
    EXPECT_EQ(b[bottom + 5 * 3], 0);  // padding
}

TEST(BitmapTest, RecipesDrawDistinctShapesTheSameWayEachTime) {
    TempDir dir;
    std::string messages;
    ArtSource art = ReadSource<ArtSource>(dir, R"(bitmaps:
  - name: "TILE_{k}"
    for: {k: 1..2}
    size: [40, 20]
    draw:
      - {rect: [0, 0, 39, 19], color: [10, 20, "30 * k"]}
      - {circle: [10, 10, 5], color: [255, 0, 0]}
      - {rect: [0, 0, 39, 19], color: [255, 255, 255], thickness: 1}
      - {text: "HI", at: [22, 6], color: [0, 255, 0]}
      - {brightness: 50}
)",
                                          &ReadArtSource, &messages);
    ASSERT_EQ(messages, "");
    ASSERT_EQ(art.bitmaps.size(), 2u);
    // The lookup ignores case and returns a pointer into the list itself, not a copy.
    EXPECT_EQ(art.Find("tile_2"), &art.bitmaps[1]);
    // Steps are drawn in the order written, each over the last, and the brightness step acts on
    // all that is there by then. Moving it up the list would leave the later shapes at full
    // strength.
    Canvas a = DrawBitmap(art.bitmaps[0]);
    // Half of 255 is 127.5 and is cut to 127. The fill of the first tile, 10, 20, 30, becomes 5,
    // 10, 15; in the second tile blue starts at 30 * 2 = 60 and ends at 30.
    EXPECT_EQ(a.At(10, 10), (Rgb{127, 0, 0}));    // the circle, at half brightness
    EXPECT_EQ(a.At(30, 15), (Rgb{5, 10, 15}));    // the fill
    EXPECT_EQ(a.At(0, 0), (Rgb{127, 127, 127}));  // the frame
    EXPECT_EQ(a.At(22, 6), (Rgb{0, 127, 0}));     // the top-left pixel of "H"
    EXPECT_EQ(DrawBitmap(art.bitmaps[1]).At(30, 15), (Rgb{5, 10, 30}));
    EXPECT_EQ(DrawBitmap(art.bitmaps[0]).EncodeBmp(), a.EncodeBmp());
}

TEST(BitmapTest, ABrightnessStepNeverTurnsAPixelIntoTheKey) {
    Canvas c(2, 1, Rgb{208, 208, 208});
    c.Set(1, 0, Rgb{255, 255, 255});  // halves to 127; key-coloured pixels stay as they are
    // 255 at 50 percent comes to 127, which is exactly the key given here. A pixel that took the
    // key's colour would vanish when the bitmap is drawn with that key, so the result has to move
    // off it; the test leaves open to which neighbouring colour.
    c.Scale(50, Rgb{127, 127, 127});
    EXPECT_NE(c.At(1, 0), (Rgb{127, 127, 127}));
}

// The expected text starts with the line number between colons, so the place and the message are
// checked together. Names that differ only in case count as the same bitmap, and the second one is
// reported.
TEST(BitmapTest, BadRecipesAreReported) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"bitmaps:\n  - {name: A, size: [0, 5]}\n", ":2: a bitmap is 1 to 4096 pixels"},
        {"bitmaps:\n  - {name: A, size: [5, 5]}\n  - {name: a, size: [5, 5]}\n", ":3: the bitmap \"a\" is made twice"},
        {"bitmaps:\n  - {name: A, size: [5, 5], draw: [{rect: [0, 0, 1]}]}\n", ":2: rect takes 4 numbers"},
        {"bitmaps:\n  - {name: A, size: [5, 5], draw: [{blob: 1}]}\n", ":2: unknown field \"blob\""},
        {"bitmaps:\n  - {name: A B, size: [5, 5]}\n", ":2: a bitmap needs a name without blanks"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string messages;
        ReadSource<ArtSource>(dir, c.text, &ReadArtSource, &messages);
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.text << "\n" << messages;
    }
}

TEST(WaveTest, WritesPcmMonoAt22050HzWith8BitSamples) {
    const std::vector<std::uint8_t> samples = {128, 255, 0};
    const std::vector<std::uint8_t> w = EncodeWave(samples);
    // Chunks in a RIFF file start at even offsets, so three samples are followed by one filler
    // byte. The size at offset 40 leaves that byte out and stays 3, while the size at offset 4
    // includes it: 48 - 8 = 40.
    ASSERT_EQ(w.size(), 44u + 3 + 1);  // an odd data chunk is padded
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(U32At(w, 4), w.size() - 8);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32At(w, 16), 16u);
    EXPECT_EQ(U16At(w, 20), 1u);  // PCM
    EXPECT_EQ(U16At(w, 22), 1u);  // mono
    EXPECT_EQ(U32At(w, 24), 22050u);
    // Bytes per second: 22050 samples of one channel and one byte each. The next field, bytes per
    // sample frame, is 1 for the same reason.
    EXPECT_EQ(U32At(w, 28), 22050u);
    EXPECT_EQ(U16At(w, 32), 1u);
    EXPECT_EQ(U16At(w, 34), 8u);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(U32At(w, 40), 3u);
    EXPECT_EQ(w[44], 128);
    EXPECT_EQ(w[47], 0);
}

TEST(WaveTest, RecipesSynthesiseTheSameSamplesEachTime) {
    TempDir dir;
    std::string messages;
    SoundSource sounds = ReadSource<SoundSource>(dir, R"(sounds:
  - name: BEEP
    length_ms: 100
    voices:
      - {wave: square, hz: 441, start_ms: 50, length_ms: 50, volume: 1, attack_ms: 0, release_ms: 0}
  - name: HISS
    length_ms: 20
    seed: 7
    voices: [{wave: noise, volume: 0.5}]
)",
                                                 &ReadSoundSource, &messages);
    ASSERT_EQ(messages, "");
    ASSERT_EQ(sounds.sounds.size(), 2u);
    EXPECT_TRUE(sounds.Has("beep"));
    const std::vector<std::uint8_t> beep = Synthesise(sounds.sounds[0]);
    // 100 ms at 22.05 samples a millisecond.
    ASSERT_EQ(beep.size(), 2205u);
    EXPECT_EQ(beep[0], 128);     // silence before the voice
    // The product is 1102.5 and is cut to 1102, so sample 1101 is the last silent one. Silence is
    // 128 because 8-bit samples are unsigned.
    EXPECT_EQ(beep[1101], 128);  // the voice starts at sample 50 * 22.05
    EXPECT_EQ(beep[1102], 255);  // a full square wave of 50 samples a period
    // At 441 Hz a period is 22050 / 441 = 50 samples, so sample 30 of the voice lies in the low
    // half. Full volume swings 127 to either side of 128, giving 255 and 1.
    EXPECT_EQ(beep[1102 + 30], 1);
    const std::vector<std::uint8_t> hiss = Synthesise(sounds.sounds[1]);
    // Noise must repeat as well: the recipe's seed decides the samples, so a second run gives the
    // same ones.
    EXPECT_EQ(Synthesise(sounds.sounds[1]), hiss);
    // Guards against a flat result, which would pass the repeat check too: not all samples may
    // equal the one picked here.
    EXPECT_NE(std::count(hiss.begin(), hiss.end(), hiss[5]), static_cast<long>(hiss.size()));
}

// The pitch limit of 11025 Hz is half the sample rate, the highest pitch that 22050 samples a
// second can carry. In the case before it the voice would end at 5 + 10 = 15 ms in a sound of 10
// ms.
TEST(WaveTest, BadRecipesAreReported) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"sounds:\n  - {name: A, length_ms: 0, voices: [{hz: 100}]}\n", ":2: a sound lasts more than 0"},
        {"sounds:\n  - {name: A, length_ms: 10}\n", ":2: a sound has at least one voice"},
        {"sounds:\n  - {name: A, length_ms: 10, voices: [{wave: buzz}]}\n", "the wave \"buzz\" is not"},
        {"sounds:\n  - {name: A, length_ms: 10, voices: [{start_ms: 5, length_ms: 10}]}\n",
         "a voice lies within its sound"},
        {"sounds:\n  - {name: A, length_ms: 10, voices: [{hz: 20000}]}\n", "a pitch lies above 0 and at most 11025 Hz"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string messages;
        ReadSource<SoundSource>(dir, c.text, &ReadSoundSource, &messages);
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.text << "\n" << messages;
    }
}

}  // namespace
}  // namespace kelc

namespace kelc {
namespace {

TEST(BitmapTest, CaptionsInTheGameFontsLandWhereTheyAreCentred) {
    TempDir dir;
    std::string messages;
    ArtSource art = ReadSource<ArtSource>(dir, R"(bitmaps:
  - name: LABEL
    size: [100, 40]
    background: [0, 0, 0]
    draw:
      - {text: "Quorvel", at: [50, 20], font: sans-bold, size: 20, centre: 1, smooth: 0, color: [255, 255, 255]}
)",
                                          &ReadArtSource, &messages);
    ASSERT_EQ(messages, "");
    Canvas c = DrawBitmap(art.bitmaps[0]);
    // The bounds start outside the canvas on the far side, so the first text pixel sets all four.
    // If nothing is drawn, right stays at -1, and the later check stops the test before the centre
    // is worked out from meaningless bounds.
    int left = 100, right = -1, top = 40, bottom = -1, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            Rgb p = c.At(x, y);
            if (p == Rgb{255, 255, 255}) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            } else if (!(p == Rgb{0, 0, 0})) {
                ++other;  // hard edges: only the colour or the background
            }
        }
    EXPECT_EQ(other, 0);
    ASSERT_GE(right, 0);
    // The middle of the inked area is compared, not the position of the text box. Letters do not
    // fill their box evenly, above all in height, so the margin is 4 pixels across and 6 down.
    EXPECT_NEAR((left + right) / 2.0, 50, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 20, 6);
    EXPECT_GT(right - left, 40);
    EXPECT_EQ(DrawBitmap(art.bitmaps[0]).EncodeBmp(), c.EncodeBmp());

    ReadSource<ArtSource>(dir, "bitmaps:\n  - {name: A, size: [5, 5], draw: [{text: x, font: comic}]}\n",
                          &ReadArtSource, &messages);
    EXPECT_NE(messages.find(":2: the font \"comic\" is not sans, serif or mono"), std::string::npos) << messages;
}

}  // namespace
}  // namespace kelc
