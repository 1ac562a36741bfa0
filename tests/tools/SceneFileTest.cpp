// The scene-file pipeline on the example content: sources to bytes, bytes
// back to records, and the layout of the records themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/TempDir.h"
#include "tools/formats/RecordIo.h"
#include "tools/formats/SceneFileCodec.h"
#include "tools/kelc/ContentBuild.h"

namespace kelc {
namespace {

// The root comes from the build as a macro, so the tests find the example whatever directory they
// are run from.
const std::string kExample = std::string(QUORVEL_SOURCE_DIR) + "/tests/tools/data/example";

// Reads raw bytes: binary mode and a stream-buffer iterator keep line ends and blanks as they are.
// A file that cannot be opened gives an empty vector rather than an error, so comparisons with
// expected bytes are what reveal it.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Encodes through a real file, so the tests measure what WriteSceneFile puts on disk. A failed
// write is recorded as a test failure, and the caller goes on with whatever was read back.
std::vector<std::uint8_t> Encode(const SceneFile& s) {
    TempDir dir;
    std::string error;
    EXPECT_TRUE(WriteSceneFile(s, dir / "scene", &error)) << error;
    return ReadFile(dir / "scene");
}

// Builds the example content anew for each test and keeps both the bytes of the scene and the
// records decoded from them. The directory is a member because it has to outlive SetUp: the
// manifest test opens the built files again. The assertions in SetUp are fatal, so no test body
// runs on a half-built scene.
class ExampleLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BuildContent(kExample, out_.path(), &report_)) << report_;
        bytes_ = ReadFile(out_ / "scenes/EXAMPLE");
        std::string error;
        ASSERT_TRUE(DecodeSceneFile(bytes_.data(), bytes_.size(), &scene_, &error)) << error;
    }
    TempDir out_;
    std::string report_;
    std::vector<std::uint8_t> bytes_;
    SceneFile scene_;
};

TEST_F(ExampleLevelTest, TheBuildListsEveryOutputForThePack) {
    // A successful build may still have something to report; the example must build without a
    // word.
    EXPECT_EQ(report_, "");
    std::ifstream in(out_ / "content.manifest");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    // The order is part of the check. A line is a resource type, a name and a path; `/` binds
    // tighter than `+`, so each path is complete before it is joined to the text in front.
    const std::vector<std::string> expected = {
        "RCDATA KELGAME " + out_ / "KELGAME",         "BITMAP EXAMPLE_BOARD " + out_ / "bitmaps/EXAMPLE_BOARD.bmp",
        "BITMAP DOT_0 " + out_ / "bitmaps/DOT_0.bmp", "BITMAP DOT_1 " + out_ / "bitmaps/DOT_1.bmp",
        "BITMAP DOT_2 " + out_ / "bitmaps/DOT_2.bmp", "BITMAP POINTER " + out_ / "bitmaps/POINTER.bmp",
        "WAVE BLIP " + out_ / "sounds/BLIP.wav",      "RCDATA EXAMPLE " + out_ / "scenes/EXAMPLE",
    };
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::filesystem::exists(line.substr(line.rfind(' ') + 1))) << line;
}

TEST_F(ExampleLevelTest, RecordsComeOutAsWritten) {
    ASSERT_EQ(scene_.spriteData.size(), 2u);
    const SpriteDataEntry& dot = scene_.spriteData[1];
    EXPECT_EQ(dot.index, 1u);
    ASSERT_EQ(dot.animations.size(), 2u);
    ASSERT_EQ(dot.animations[0].frames.size(), 3u);
    // One written animation gives three frames, which differ here only in the number at the end of
    // the bitmap name.
    for (int k = 0; k < 3; ++k) {
        const FrameRecord& f = dot.animations[0].frames[k];
        EXPECT_EQ(f.bitmap, "DOT_" + std::to_string(k));
        EXPECT_EQ(f.width, 16);
        EXPECT_EQ(f.delay, 2);
        EXPECT_EQ(f.hotSpotX, 8.0f);
        EXPECT_EQ(f.hotPoints[1], (std::array<std::int32_t, 2>{8, 8}));
        // The rectangle includes its last row and column, so a frame 16 pixels wide ends at 15.
        // This is also why the centre of the box below is 7.5 and not 8.
        EXPECT_EQ(f.collisionRect, (std::array<std::int32_t, 4>{0, 0, 15, 15}));  // the whole frame
        EXPECT_EQ(f.colorKey, 0x00D0D0D0u);
        EXPECT_EQ(f.useColorKey, 1);
    }
    // A box is four segments wound so that each normal (-dy, dx) points out.
    const std::vector<CollisionShape>& box = dot.animations[0].frames[0].shapes;
    ASSERT_EQ(box.size(), 4u);
    const float cx = 7.5f, cy = 7.5f;
    for (const CollisionShape& s : box) {
        // The normal must point the same way as the line from the centre to the middle of the
        // segment, which makes their product positive. With y growing downwards, a top edge from
        // (15, 0) to (0, 0) has the normal (0, -15) and its middle at (0, -7.5) from the centre,
        // giving 112.5. Wound the other way, the product would be negative.
        float nx = -(s.y2 - s.y1), ny = s.x2 - s.x1;
        float mx = (s.x1 + s.x2) / 2 - cx, my = (s.y1 + s.y2) / 2 - cy;
        EXPECT_GT(nx * mx + ny * my, 0) << s.x1 << "," << s.y1 << " " << s.x2 << "," << s.y2;
    }
    const AnimationRecord& held = dot.animations[1];
    EXPECT_EQ(held.loopFrame, 0);
    EXPECT_EQ(held.hasSound, 1);
    EXPECT_EQ(held.sound.file, "BLIP");

    EXPECT_EQ(scene_.header.worldWidth, 320u);
    EXPECT_EQ(scene_.header.frameRate, 60u);
    EXPECT_EQ(scene_.header.escapeQuits, 1);
    EXPECT_EQ(scene_.header.failureLevel, -1);
    ASSERT_EQ(scene_.maps.size(), 1u);
    EXPECT_EQ(scene_.maps[0].colorKey, 0x00D0D0D0u);
    EXPECT_EQ(scene_.maps[0].cellSize, 128u);
    // Each of the three walls is two segments over the same line in opposite directions, so that
    // it has a normal on either side. The second segment therefore starts where the first ends.
    ASSERT_EQ(scene_.maps[0].shapes.size(), 6u);  // double-sided walls
    EXPECT_EQ(scene_.maps[0].shapes[1].x1, scene_.maps[0].shapes[0].x2);
    ASSERT_EQ(scene_.maps[0].alarms.size(), 1u);
    EXPECT_EQ(scene_.maps[0].alarms[0].shapes[0].type, 0);
    ASSERT_EQ(scene_.maps[0].behavior.size(), 2u);
    EXPECT_EQ(scene_.maps[0].behavior[1].enabled, 0);

    // The twelve spots take indices 1 to 12. The name holds the row in its hundreds and the column
    // in its last digits, both from 1: spot_304 is row 3, column 4, so it lies three steps of 64
    // to the right and two down from (20, 40), at (212, 168).
    ASSERT_EQ(scene_.sprites.size(), 15u);
    EXPECT_EQ(scene_.sprites[1].name, "spot_101");
    EXPECT_EQ(scene_.sprites[12].name, "spot_304");
    EXPECT_EQ(scene_.sprites[12].x, 20.0f + 64 * 3);
    EXPECT_EQ(scene_.sprites[12].y, 40.0f + 64 * 2);
    EXPECT_EQ(scene_.sprites[12].displayList, 2u);
    ASSERT_EQ(scene_.sprites[12].behavior.size(), 1u);
    EXPECT_EQ(scene_.sprites[12].behavior[0].kind, kBehaviorStateMachine);
    const SpriteRecord& walker = scene_.sprites[13];
    EXPECT_EQ(walker.inactive, 1);
    EXPECT_EQ(walker.directionAsVector, 1);
    EXPECT_EQ(walker.dy, 1.0f);
    EXPECT_EQ(walker.speed, 1.5f);
    EXPECT_EQ(walker.variableCount, 2u);

    ASSERT_EQ(scene_.texts.size(), 2u);
    EXPECT_EQ(scene_.texts[0].hasMap, 1);
    EXPECT_EQ(scene_.texts[0].stringValue, "Hello");
    EXPECT_EQ(scene_.texts[0].color, 0x0000FFFFu);
    // The flag tells which of the two value fields counts: the first text holds a string, the
    // second the number 5.
    EXPECT_EQ(scene_.texts[1].valueIsString, 0);
    EXPECT_EQ(scene_.texts[1].numberValue, 5.0);
    EXPECT_EQ(scene_.texts[1].centre, 1);
    ASSERT_EQ(scene_.particleSystems.size(), 1u);
    EXPECT_EQ(scene_.particleSystems[0].particleCount, 100u);
    EXPECT_EQ(scene_.cursor.present, 1);
    EXPECT_EQ(scene_.cursor.defaultPosition, 0);
    EXPECT_EQ(scene_.cursor.x, 5.0f);
}

// The block of sprite data can be read on its own, and two independent measures of its length have
// to agree: where the reader stops and what SpriteDataBlockSize works out from the records.
// Reading the header from that point and finding the known width shows that the position is a real
// boundary.
TEST_F(ExampleLevelTest, TheSpriteDataBlockEndsWhereTheLevelBlockBegins) {
    std::unique_ptr<Stream> stream = Stream::FromMemory(bytes_.data(), static_cast<std::uint32_t>(bytes_.size()));
    RecordReader reader(*stream);
    std::vector<SpriteDataEntry> entries;
    TransferSpriteDataBlock(reader, entries);
    ASSERT_TRUE(reader.Ok()) << reader.Error();
    EXPECT_EQ(stream->Tell(), SpriteDataBlockSize(scene_));
    LevelHeader header;
    TransferLevelHeader(reader, header);
    EXPECT_EQ(header.worldWidth, 320u);
}

// A field that the decoder dropped or changed would show up as a difference here, even if no other
// test looks at it.
TEST_F(ExampleLevelTest, ReEncodingGivesTheSameBytes) { EXPECT_EQ(Encode(scene_), bytes_); }

TEST_F(ExampleLevelTest, EveryShortenedOrLengthenedFileIsRefused) {
    // Tries every cut, the empty file included. No count or length may lead the decoder past the
    // end, and no cut may pass for a complete scene. ASSERT stops at the first failure, so a
    // broken decoder does not print one message for each byte.
    for (std::size_t n = 0; n < bytes_.size(); ++n) {
        SceneFile back;
        std::string error;
        ASSERT_FALSE(DecodeSceneFile(bytes_.data(), n, &back, &error)) << n;
        ASSERT_FALSE(error.empty());
    }
    std::vector<std::uint8_t> longer = bytes_;
    // A spare byte is refused even though everything before it decodes, so the decoder has to
    // check that it used the whole input.
    longer.push_back(0);
    SceneFile back;
    std::string error;
    EXPECT_FALSE(DecodeSceneFile(longer.data(), longer.size(), &back, &error));
    EXPECT_NE(error.find("1 bytes after the end"), std::string::npos) << error;
}

TEST(SceneLayoutTest, RecordSizesFollowTheLayout) {
    // The emptiest scene: no entries, the header, seven empty lists and no cursor.
    SceneFile empty;
    // Comes to 140 bytes, the base that the differences below are measured against.
    EXPECT_EQ(Encode(empty).size(), 4u + 111u + 6 * 4u + 1u);

    SceneFile s;
    s.spriteData.resize(2);
    s.spriteData[1].animations.resize(1);  // one animation without frames
    // An entry without animations is 8 bytes, an animation without frames 8 more.
    EXPECT_EQ(Encode(s).size() - Encode(empty).size(), 8u + 8u + 8u);

    SceneFile f;
    f.spriteData.resize(1);
    f.spriteData[0].animations.resize(1);
    f.spriteData[0].animations[0].frames.resize(1);
    const std::size_t oneFrame = Encode(f).size();
    // A frame without shapes or name is 104 bytes, after the has-sound byte.
    EXPECT_EQ(oneFrame - Encode(empty).size(), 8u + 8u + 1u + 104u);
    f.spriteData[0].animations[0].frames[0].shapes = {CollisionShape{}, CollisionShape{0, 1, 1, 1, 0, 0, 0, 0}};
    // The two shapes differ in length, 26 and 18 bytes, so the size of a shape depends on its
    // contents and a list of them cannot be measured by its count alone.
    EXPECT_EQ(Encode(f).size() - oneFrame, 26u + 18u);

    SceneFile c = empty;
    c.cursor.present = 1;
    c.cursor.defaultPosition = 1;
    // A cursor adds 23 bytes when it uses the default position. Without it, the coordinates are
    // stored as well, two numbers of four bytes, which makes 31.
    EXPECT_EQ(Encode(c).size() - Encode(empty).size(), 3 * 4u + 2u + 4u + 1u + 4u);
    c.cursor.defaultPosition = 0;
    EXPECT_EQ(Encode(c).size() - Encode(empty).size(), 3 * 4u + 2u + 8u + 4u + 1u + 4u);
}

// Many fields are stored only when a selector before them asks for it. Each case changes one
// record of a scene with one map, one sprite and one text, and gives the change in file size. A
// string costs four bytes for its length plus its characters, so "m" adds 5 where no string was
// stored. A number takes 8 bytes where an empty string took 4, so that case adds 4.
TEST(SceneLayoutTest, OptionalGroupsFollowTheirSelectors) {
    SceneFile base;
    base.maps.resize(1);
    base.sprites.resize(1);
    base.texts.resize(1);
    const std::size_t size = Encode(base).size();
    struct Case {
        const char* what;
        std::function<void(SceneFile&)> change;
        // Signed, because a selector can also remove fields: an angle is one number where a
        // direction vector is two, so the file shrinks by 4.
        int delta;
    } cases[] = {
        {"a map of another kind", [](SceneFile& s) { s.maps[0].kind = 3; },
         -(4 + 4 + 4 + 8 + 1 + 4 + 3 + 4 + 1 + 4 + 4 + 4 + 4 + 4)},
        {"a standard map", [](SceneFile& s) { s.maps[0].kind = kStandardMap; }, 8 + 1 + 16 + 8 - 4},
        // Place and parallax come, the grid, alarms, shapes and music go.
        {"a wrapping map", [](SceneFile& s) { s.maps[0].kind = kWrappingMap; }, 8 + 1 + 16 + 8 - 4 - 1 - 4 - 4 - 4},
        {"master music",
         [](SceneFile& s) {
             s.maps[0].musicKind = 1;
             s.maps[0].musicName = "m";
         },
         5},
        {"a sprite path", [](SceneFile& s) { s.sprites[0].hasPath = 1; }, 4 + 4 + 1 + 1},
        {"a path destination",
         [](SceneFile& s) {
             s.sprites[0].hasPath = 1;
             s.sprites[0].hasDestination = 1;
         },
         14},
        {"a direction angle", [](SceneFile& s) { s.sprites[0].directionAsVector = 0; }, -4},
        {"a pattern", [](SceneFile& s) { s.sprites[0].hasMovementPattern = 1; }, 4 + 1 + 1},
        {"a started pattern",
         [](SceneFile& s) {
             s.sprites[0].hasMovementPattern = 1;
             s.sprites[0].patternStarts = 1;
         },
         8},
        {"sprite alarms",
         [](SceneFile& s) {
             s.sprites[0].alarms = {"a", ""};
         },
         5 + 4},
        {"world text", [](SceneFile& s) { s.texts[0].worldCoordinates = 1; }, 1},
        {"text on a map",
         [](SceneFile& s) {
             s.texts[0].hasMap = 1;
             s.texts[0].map = "m";
         },
         5},
        {"both scrolls", [](SceneFile& s) { s.texts[0].displayType = 4; }, 13 + 13 + 8},
        {"vertical scroll", [](SceneFile& s) { s.texts[0].displayType = 3; }, 13 + 8},
        {"an unknown display type", [](SceneFile& s) { s.texts[0].displayType = 7; }, 0},
        {"a typing sound", [](SceneFile& s) { s.texts[0].hasTypingSound = 1; }, 4},
        {"a text file",
         [](SceneFile& s) {
             s.texts[0].hasTextFile = 1;
             s.texts[0].textFile = "t";
         },
         5 - 1 + 1 - 4 - 1},
        {"a number", [](SceneFile& s) { s.texts[0].valueIsString = 0; }, 8 - 4},
    };
    for (const Case& c : cases) {
        SceneFile s = base;
        c.change(s);
        std::vector<std::uint8_t> bytes = Encode(s);
        // Both sizes are made signed before the subtraction; as unsigned values, a file that
        // shrank would give a huge number instead of a negative one.
        EXPECT_EQ(static_cast<long>(bytes.size()) - static_cast<long>(size), c.delta) << c.what;
        SceneFile back;
        std::string error;
        ASSERT_TRUE(DecodeSceneFile(bytes.data(), bytes.size(), &back, &error)) << c.what << ": " << error;
        // The size alone would not show a reader and writer that disagree about which fields a
        // selector brings. Decoding and encoding again does, and comparing bytes needs no equality
        // operator on the records.
        EXPECT_EQ(Encode(back), bytes) << c.what;
    }
}

TEST(SceneLayoutTest, ASelectorOtherThanZeroOrOneIsRefused) {
    SceneFile s;
    s.cursor.present = 1;
    std::vector<std::uint8_t> bytes = Encode(s);
    // The cursor's default-position byte: after its three numbers and its type.
    const std::size_t cursorAt = bytes.size() - (1 + 12 + 1 + 1 + 4 + 1 + 4);
    // Confirms that the offset, counted back from the end of the file, lands on a byte holding 1
    // before it is overwritten. If the layout changes, the test stops here and not with a
    // misleading result further down.
    ASSERT_EQ(bytes[cursorAt], 1);
    // Any value but 0 would pass as true in a plain test. Refusing 2 keeps a damaged or shifted
    // file from being read as if it were sound.
    bytes[cursorAt] = 2;
    SceneFile back;
    std::string error;
    EXPECT_FALSE(DecodeSceneFile(bytes.data(), bytes.size(), &back, &error));
    EXPECT_NE(error.find("selector byte"), std::string::npos) << error;
}

}  // namespace
}  // namespace kelc

namespace kelc {
namespace {

// Covers the game's own content as well as the small example. The two builds go to separate
// directories, so the second cannot pick up files that the first left behind.
TEST(ContentBuildTest, BuildingTwiceGivesTheSameBytes) {
    for (const std::string& content : {std::string(QUORVEL_SOURCE_DIR) + "/content", kExample}) {
        TempDir a, b;
        std::string report;
        ASSERT_TRUE(BuildContent(content, a.path(), &report)) << report;
        ASSERT_TRUE(BuildContent(content, b.path(), &report)) << report;
        std::size_t files = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(a.path())) {
            // The manifest is left out because it lists full output paths, which differ between
            // the two directories even when the builds agree.
            if (!e.is_regular_file() || e.path().filename() == "content.manifest") continue;
            // The path relative to the first build finds the counterpart in the second.
            const std::string rel = std::filesystem::relative(e.path(), a.path()).string();
            EXPECT_EQ(ReadFile(e.path().string()), ReadFile(b / rel)) << rel;
            ++files;
        }
        // Keeps the test from passing on an empty build, where the loop would compare nothing.
        EXPECT_GT(files, 1u) << content;
    }
}

}  // namespace
}  // namespace kelc
