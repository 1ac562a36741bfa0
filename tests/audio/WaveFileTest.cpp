// The WAVE reader: what opens, what the data chunk holds once bounded by the
// file, and where a WAVE is looked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/WaveFile.h"
#include "engine/platform/ResourcePack.h"
#include "support/SoundBytes.h"
#include "support/TempDir.h"

namespace {

using testsupport::Bytes;
using testsupport::Chunk;
using testsupport::FormatBody;
using testsupport::Riff;

// A format body with the tag 0xFFFE and an extension. The size field of 22 leaves itself out: 2
// bytes of valid bits, 4 of channel mask and 16 of GUID. Only the GUID's first two bytes vary, so
// 1 reads as PCM and 3 as floating point; the other 14 are the tail the two share.
Bytes Extensible(std::uint16_t subFormat) {
    Bytes extra;
    testsupport::PutLe(extra, 22, 2);          // cbSize
    testsupport::PutLe(extra, 16, 2);          // valid bits
    testsupport::PutLe(extra, 4, 4);           // channel mask
    testsupport::PutLe(extra, subFormat, 2);   // the GUID's first field
    extra.insert(extra.end(), {0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return FormatBody(0xFFFE, 1, 22050, 16, extra);
}

// Each case is a whole file in memory, opened by a fresh reader. Those that open are then read
// through to the end, so the size reported and the bytes delivered must agree.
TEST(WaveFile, WhatOpensAndHowMuchDataItHolds) {
    const Bytes data = testsupport::Signal(1001);
    const Bytes even = testsupport::Signal(1000, 3);
    const Bytes plain = FormatBody(1, 1, 22050, 8);
    Bytes badBlock = FormatBody(1, 1, 22050, 16);
    // Byte 12 is the low byte of the block size. One channel of 16 bits takes 2 bytes a block, so
    // 3 contradicts the other fields.
    badBlock[12] = 3;
    struct Case {
        const char* what;
        Bytes file;
        bool opens;
        std::uint32_t dataBytes;
        std::uint8_t firstByte;
    };
    // A third value in a chunk's braces is the size its header declares in place of the true one.
    // The data chunk declared too long uses the even 1,000 bytes: an odd body is followed by a pad
    // byte, which would blur where the file ends the data. The 1,001 bytes of data come down to
    // 1,000 wherever a block is 2 bytes.
    const std::vector<Case> cases = {
        {"8-bit mono at 22,050", testsupport::Wave(data), true, 1001, data[0]},
        {"a format chunk of 18 bytes", Riff({{"fmt ", FormatBody(1, 1, 22050, 8, {0, 0})}, {"data", data}}), true, 1001,
         data[0]},
        {"a format chunk of 14 bytes", Riff({{"fmt ", Bytes(plain.begin(), plain.begin() + 14)}, {"data", data}}),
         false, 0, 0},
        {"RIFX", Riff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", data}}, "WAVE", "RIFX"), false, 0, 0},
        {"a RIFF of AVI", Riff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", data}}, "AVI "), false, 0, 0},
        {"an odd chunk padded before the data",
         Riff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"LIST", Bytes(5, 'x')}, {"data", data}}), true, 1001, data[0]},
        {"the format after the data", Riff({{"data", data}, {"fmt ", FormatBody(1, 1, 22050, 8)}}), true, 1001,
         data[0]},
        {"a data chunk longer than the file", Riff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", even, 1 << 30}}),
         true, 1000, even[0]},
        {"no data", Riff({{"fmt ", FormatBody(1, 1, 22050, 8)}}), false, 0, 0},
        {"no format", Riff({{"data", data}}), false, 0, 0},
        {"data of 0 bytes", Riff({{"fmt ", FormatBody(1, 1, 22050, 8)}, {"data", {}}}), true, 0, 0},
        {"0 channels", Riff({{"fmt ", FormatBody(1, 0, 22050, 8)}, {"data", data}}), false, 0, 0},
        {"3 channels", Riff({{"fmt ", FormatBody(1, 3, 22050, 8)}, {"data", data}}), false, 0, 0},
        {"12 bits", Riff({{"fmt ", FormatBody(1, 1, 22050, 12)}, {"data", data}}), false, 0, 0},
        {"99 samples a second", Riff({{"fmt ", FormatBody(1, 1, 99, 8)}, {"data", data}}), false, 0, 0},
        {"a block that does not fit the format", Riff({{"fmt ", badBlock}, {"data", data}}), false, 0, 0},
        {"floating point", Riff({{"fmt ", FormatBody(3, 1, 22050, 16)}, {"data", data}}), false, 0, 0},
        {"extensible PCM", Riff({{"fmt ", Extensible(1)}, {"data", data}}), true, 1000, data[0]},
        {"extensible floating point", Riff({{"fmt ", Extensible(3)}, {"data", data}}), false, 0, 0},
        {"16-bit data of an odd size loses its half frame", testsupport::Wave(data, 1, 22050, 16), true, 1000,
         data[0]},
        {"a format chunk longer than the file",
         Riff({{"fmt ", FormatBody(1, 1, 22050, 8), 4000}, {"data", data}}), false, 0, 0},
        {"too short to be RIFF", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveFile wave;
        ASSERT_EQ(wave.OpenBytes(c.file), c.opens);
        if (!c.opens) continue;
        EXPECT_EQ(wave.DataBytes(), c.dataBytes);
        // Ten bytes more than the data, so the read asks for too much and has to stop at the end
        // by itself.
        std::vector<std::uint8_t> all(c.dataBytes + 10);
        EXPECT_EQ(wave.Read(all.data(), static_cast<std::uint32_t>(all.size())), c.dataBytes);
        // A data chunk of 0 bytes opens, but has no first byte to compare.
        if (c.dataBytes) {
            EXPECT_EQ(all[0], c.firstByte);
        }
        EXPECT_EQ(wave.Read(all.data(), 1), 0u);
    }
    // A RIFF size shorter than the file ends the chunks there.
    Bytes cut = testsupport::Wave(data);
    // The RIFF size counts from byte 8, so 28 ends the chunks at byte 36, just where the data
    // chunk's header starts. The bytes are still there, but the reader must not look at them, and
    // a WAVE without data does not open.
    cut[4] = 4 + 8 + 16;  // "WAVE" and the format chunk only
    cut[5] = cut[6] = cut[7] = 0;
    WaveFile wave;
    EXPECT_FALSE(wave.OpenBytes(cut));
}

// Skip and Read move one shared position, and each returns how far it really got rather than what
// was asked for.
TEST(WaveFile, ReadingSkippingAndRewindingStayInTheData) {
    const Bytes data = testsupport::Signal(300);
    const Bytes file = testsupport::Wave(data);
    WaveFile wave;
    ASSERT_TRUE(wave.OpenBytes(file));
    EXPECT_EQ(wave.Format().samplesPerSecond, 22050u);
    EXPECT_EQ(wave.Format().bitsPerSample, 8);
    std::uint8_t b[200];
    EXPECT_EQ(wave.Skip(250), 250u);
    // From 250 only 50 of the 300 bytes are left, so a request for 200 is cut short.
    EXPECT_EQ(wave.Read(b, 200), 50u);
    EXPECT_EQ(b[0], data[250]);
    EXPECT_EQ(wave.Skip(1), 0u);
    wave.Rewind();
    EXPECT_EQ(wave.Position(), 0u);
    // The last byte is at 299. Five asked for there give one, and a start at 300, exactly the end,
    // gives none.
    EXPECT_EQ(wave.ReadAt(299, b, 5), 1u);
    EXPECT_EQ(b[0], data[299]);
    EXPECT_EQ(wave.ReadAt(300, b, 5), 0u);
}

// The file holds 100 bytes of data and the resource 200, so the size tells which of the two was
// opened. The same reader is opened again and again, each success replacing what it held.
TEST(WaveFile, AResourceComesFirstThenAPlainFileOfTheFolder) {
    TempDir dir;
    const Bytes fromFile = testsupport::Wave(testsupport::Signal(100, 1));
    const Bytes fromResource = testsupport::Wave(testsupport::Signal(200, 2));
    dir.Write("Sounds/Boom.wav", fromFile);
    const std::string folder = dir.path() + "/sounds/";  // folders and names match without case
    WaveFile wave;
    EXPECT_TRUE(WaveExists("BOOM.WAV", folder.c_str()));
    ASSERT_TRUE(wave.Open("BOOM.WAV", folder.c_str()));
    EXPECT_EQ(wave.DataBytes(), 100u);
    platform::RegisterResource("WAVE", "boom.wav", fromResource);
    ASSERT_TRUE(wave.Open("Boom.wav", folder.c_str()));
    EXPECT_EQ(wave.DataBytes(), 200u);
    // The registration is global and not tied to this test's folder, so it is taken back here.
    platform::UnregisterResource("WAVE", "boom.wav");
    // A name from a save cannot lead out of the folder.
    dir.Write("secret.wav", fromFile);
    // The file does exist one folder up, so it is the name that is refused, not a missing file.
    EXPECT_FALSE(WaveExists("../secret.wav", folder.c_str()));
    EXPECT_FALSE(wave.Open("../secret.wav", folder.c_str()));
    EXPECT_FALSE(wave.Open("", folder.c_str()));
    EXPECT_FALSE(wave.Open("missing.wav", folder.c_str()));
    // A file that is no WAVE does not open.
    dir.Write("Sounds/text.wav", Bytes{'h', 'e', 'l', 'l', 'o'});
    // Existing only means that the file is found; its content is not judged until it is opened.
    EXPECT_TRUE(WaveExists("text.wav", folder.c_str()));
    EXPECT_FALSE(wave.Open("text.wav", folder.c_str()));
}

}  // namespace
