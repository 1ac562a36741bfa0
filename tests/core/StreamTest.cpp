/*
 * Pins down the byte layout, the failure rules and the name lookup of Stream. WrittenBytes
 * collects what a callback writes and ReaderOver opens given bytes for reading; the other tests
 * open by name, with 0 for reading and 1 for writing, against files or resources. Reads are all or
 * nothing: an item that does not fit leaves its destination and the position alone and marks the
 * stream as failed, yet later reads that fit still work.
 */
#include "engine/core/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/platform/FatalSink.h"
#include "engine/platform/ResourcePack.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

using Bytes = std::vector<unsigned char>;

TEST(Stream, ItemsAreLittleEndianAndUnpadded) {
    const Bytes bytes = WrittenBytes([](Stream& s) {
        s.WriteU8(0xAB);
        s.WriteU32(0x11223344);
        s.WriteI32(-2);
        s.WriteF32(1.5f);
        s.WriteDouble(-0.25);
        s.WriteRect(Rect{1, -1, 0x01020304, 0});
    });
    // One item per row, 1 + 4 + 4 + 4 + 8 + 16 = 37 bytes, so a single padding byte would shift
    // the rest and fail the comparison.
    const Bytes want = {
        0xAB,                                            // u8
        0x44, 0x33, 0x22, 0x11,                          // u32
        0xFE, 0xFF, 0xFF, 0xFF,                          // -2
        0x00, 0x00, 0xC0, 0x3F,                          // 1.5f
        0, 0, 0, 0, 0, 0, 0xD0, 0xBF,                    // -0.25
        1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 0, 0, 0, 0,  // rect
    };
    EXPECT_EQ(bytes, want);

    // Reads the literal bytes, not the written ones, so the reader is held to the format
    // independently of the writer.
    auto r = ReaderOver(want);
    std::uint8_t u8 = 0;
    std::uint32_t u32 = 0;
    std::int32_t i32 = 0;
    float f = 0;
    double d = 0;
    Rect rect;
    ASSERT_TRUE(r->ReadU8(&u8) && r->ReadU32(&u32) && r->ReadI32(&i32) && r->ReadF32(&f) && r->ReadDouble(&d) &&
                r->ReadRect(&rect));
    EXPECT_EQ(u8, 0xAB);
    EXPECT_EQ(u32, 0x11223344u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.25);
    EXPECT_EQ(rect, (Rect{1, -1, 0x01020304, 0}));
    EXPECT_TRUE(r->AtEnd());
    EXPECT_FALSE(r->Failed());
}

TEST(Stream, TellCountsBytes) {
    Bytes data(40, 0);
    auto r = ReaderOver(data);
    double d;
    Rect rect;
    r->ReadDouble(&d);
    r->ReadRect(&rect);
    // 8 bytes for the double and 16 for the rectangle's four 32-bit fields.
    EXPECT_EQ(r->Tell(), 24u);
}

TEST(Stream, ShortReadLeavesDestinationAndFails) {
    auto r = ReaderOver({0x11, 0x22});
    std::uint32_t v = 0xAABBCCDD;
    EXPECT_FALSE(r->ReadU32(&v));
    EXPECT_EQ(v, 0xAABBCCDDu) << "a torn value would look valid";
    EXPECT_TRUE(r->Failed());
    // The two bytes are still there for a read that fits.
    std::uint8_t b = 0;
    EXPECT_TRUE(r->ReadU8(&b));
    EXPECT_EQ(b, 0x11);
}

TEST(Stream, ShortFileReadLeavesDestination) {
    TempDir dir;
    dir.Write("short.bin", {1, 2, 3});
    Stream s((dir / "short.bin").c_str(), 0);
    EXPECT_FALSE(s.IsResource());
    EXPECT_EQ(s.Size(), 3u);
    double d = 7.0;
    EXPECT_FALSE(s.ReadDouble(&d));
    EXPECT_EQ(d, 7.0);
    EXPECT_TRUE(s.Failed());
}

TEST(Stream, BoolsAreZeroOrOne) {
    auto r = ReaderOver({0, 1, 2});
    bool a = true, b = false, c = false;
    EXPECT_TRUE(r->ReadBool(&a));
    EXPECT_TRUE(r->ReadBool(&b));
    // A byte was there, but 2 is not an accepted encoding of a bool.
    EXPECT_FALSE(r->ReadBool(&c));
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    EXPECT_TRUE(r->Failed());
}

TEST(Stream, SeekIsClampedToTheData) {
    auto r = ReaderOver({1, 2, 3, 4});
    // Lands on 4, the end of the data. Running out there is not final: after the failed read, a
    // seek to 2 still delivers the third byte.
    r->Seek(1000);
    EXPECT_EQ(r->Tell(), 4u);
    EXPECT_EQ(r->Remaining(), 0u);
    std::uint8_t b = 9;
    EXPECT_FALSE(r->ReadU8(&b));
    r->Seek(2);
    EXPECT_TRUE(r->ReadU8(&b));
    EXPECT_EQ(b, 3);
}

// ReadCount takes a 32-bit count and accepts it if count times perItem fits in the bytes after it.
// With 8 bytes left, 2 items of 4 just fit, while 3 need 12 and give 0 plus the failure flag. In
// the fourth case 0x3FFFFFFF times 0x40000000 needs 60 bits.
TEST(Stream, CountsAreBoundedByTheData) {
    struct Case {
        Bytes bytes;
        std::uint32_t perItem;
        std::uint32_t want;
        bool failed;
    } cases[] = {
        {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 2, false},
        {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, true},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 1, 0, true},
        {{0xFF, 0xFF, 0xFF, 0x3F, 0}, 0x40000000u, 0, true},  // the product must not wrap
        {{0, 0, 0, 0}, 36, 0, false},
    };
    for (const Case& c : cases) {
        auto r = ReaderOver(c.bytes);
        EXPECT_EQ(r->ReadCount(c.perItem), c.want);
        EXPECT_EQ(r->Failed(), c.failed);
    }
}

TEST(Stream, ResourceIsPreferredToAFileOfTheSameName) {
    TempDir dir;
    dir.Write("KelGame", {'f', 'i', 'l', 'e'});
    // The relative name reaches the decoy file only from inside its folder; elsewhere the file
    // would not compete with the resource.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    Stream s("KelGame", 0);
    EXPECT_TRUE(s.IsResource());
    char text[17] = {};
    ASSERT_TRUE(s.ReadBytes(text, 16));
    EXPECT_STREQ(text, "KELGAME-resource");
    // Later tests must not inherit the temporary folder as working directory.
    ASSERT_EQ(::chdir("/"), 0);
}

TEST(Stream, FileFallbackMatchesNamesWithoutCase) {
    TempDir dir;
    dir.Write("Data/MAIN_GAME", {5, 0, 0, 0});
    Stream s((dir.path() + "\\data\\Main_Game").c_str(), 0);
    std::uint32_t v = 0;
    EXPECT_TRUE(s.ReadU32(&v));
    EXPECT_EQ(v, 5u);
}

TEST(Stream, OpenFailureIsFatalWithTheNameUnchanged) {
    const std::string name = "\\no\\such\\folder\\file.sav";
    try {
        Stream s(name.c_str(), 0);
        FAIL() << "opened a missing file";
    } catch (const platform::FatalErrorRaised& e) {
        EXPECT_EQ(e.caption(), "Exit error.");
        EXPECT_EQ(e.text(), "Could not open the file " + name + " for reading.");
    }
    try {
        Stream s("/no/such/folder/x", 1);
        FAIL() << "opened a file in a missing folder for writing";
    } catch (const platform::FatalErrorRaised& e) {
        EXPECT_EQ(e.text(), "Could not open the file /no/such/folder/x for writing.");
    }
    // TryOpen reports the same missing file with a null pointer instead of raising.
    EXPECT_EQ(Stream::TryOpen(name.c_str(), 0), nullptr);
}

TEST(Stream, WritingTruncatesAndResourcesAreNeverWritten) {
    TempDir dir;
    dir.Write("KelGame", Bytes(100, 7));
    const std::string path = dir / "KelGame";
    {
        Stream s(path.c_str(), 1);
        EXPECT_FALSE(s.IsResource());
        s.WriteU8(1);
        EXPECT_TRUE(s.Close());
    }
    EXPECT_EQ(dir.Read("KelGame"), Bytes{1});
}

TEST(Stream, WriteErrorsAreReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Stream s("/dev/full", 1);
    // On Linux each write to this device fails for lack of space. Bytes may wait in a buffer until
    // the end, so Close has to report the failure too.
    for (int i = 0; i < 10000; ++i) s.WriteU32(0xDEADBEEF);
    EXPECT_FALSE(s.Close()) << "a full disk must not look like a successful save";
    EXPECT_TRUE(s.WriteFailed());
}

TEST(Stream, ReadingNeverRunsPastAResource) {
    const unsigned char data[] = {1, 2, 3};
    platform::RegisterResource("RCDATA", "tiny", data);
    Stream s("TINY", 0);
    EXPECT_TRUE(s.IsResource());
    unsigned char buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_FALSE(s.ReadBytes(buf, 8));
    EXPECT_EQ(buf[0], 0xEE);
    // Unlike ReadBytes, this takes what there is, 3 of 8 bytes, and leaves the rest of the buffer
    // alone.
    EXPECT_EQ(s.ReadAvailable(buf, 8), 3u);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[3], 0xEE);
    platform::UnregisterResource("RCDATA", "tiny");
}
