// The scene reader against the content compiler's own layout: what the
// compiler writes, the reader puts into the level; damaged data ends with the
// corrupt-scene report, never a crash or a hang.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/Alarm.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/KelGame.h"
#include "engine/world/Map.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/SceneFile.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "support/LevelWorld.h"
#include "tools/formats/RecordIo.h"
#include "tools/formats/SceneFile.h"

namespace {

// Takes the scene by value, so the compiler's transfer runs on a copy and a test can go on using
// the scene it passed. The bytes come from the writer side alone; feeding them to Read then checks
// writer and reader against each other.
std::vector<std::uint8_t> LevelBlock(kelc::SceneFile scene) {
    kelc::RecordBytes out;
    kelc::TransferLevelBlock(out, scene);
    return out.Data();
}

// Builds a shape of type 1 from its two points; fields not set here keep the record's defaults.
kelc::CollisionShape Segment(float x1, float y1, float x2, float y2) {
    kelc::CollisionShape s;
    s.type = 1;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    return s;
}

// A small level that uses every optional group of the block.
kelc::SceneFile FullLevel() {
    // The order of the pushes matters, because other tests index into these lists: maps[0] must
    // stay the master map and sprites[1] must stay a sprite with a plain position.
    // ReadsWhatTheCompilerWrites compares with literal values, so a number changed here has to
    // change there too.
    kelc::SceneFile s;
    kelc::LevelHeader& h = s.header;
    h.port = 3000;
    h.failureLevel = 29;
    h.requiredPlayers = 2;
    h.maxPlayers = 2;
    h.networkLevel = 1;
    // Elements 0 and 15 get different values, so a reader that shifts or shortens the id is
    // noticed.
    h.applicationId[0] = 0xAB;
    h.applicationId[15] = 0xCD;
    h.worldWidth = 128;
    h.worldHeight = 96;
    h.frameRate = 30;
    h.escapeQuits = 1;
    h.showViewPortBox = 1;
    h.scrollBox = {4, 5, 40, 30};
    h.viewWidth = 64;
    h.viewHeight = 48;
    h.assetPath = "PALETTE";

    // One sound of each kind, logged in this order when the level is read. The streamed one is
    // called "theme" because the master map's music has to find it under that name.
    s.sounds.push_back({kelc::kPlainSound, "click", "CLICK", 0, 80, {}});
    s.sounds.push_back({kelc::kStreamedSound, "theme", "THEME", 1, 100, {}});
    s.sounds.push_back({kelc::kMidiPiece, "tune", "TUNE", 0, 100, {}});

    kelc::MapRecord master;
    master.kind = kelc::kMasterMap;
    master.name = "theme";  // the music below repeats this name
    master.bitmap = "BACK";
    master.priority = 1;
    master.cellSize = 256;
    kelc::AlarmRecord alarm;
    alarm.name = "gate";
    alarm.triggerOnce = 1;
    alarm.shapes.push_back(Segment(0, 0, 10, 0));
    master.alarms.push_back(alarm);
    master.shapes.push_back(Segment(0, 10, 20, 10));
    // An empty music name falls back to the map's own name. Here that gives "theme", the streamed
    // sound above, so the log must end with "play streamed theme".
    master.musicKind = 1;
    master.musicName = "";
    s.maps.push_back(master);
    // The record sits between two usable maps, so the maps behind it come out right only if the
    // reader ends this record exactly where the compiler did.
    kelc::MapRecord unknown;
    unknown.kind = 3;
    s.maps.push_back(unknown);
    kelc::MapRecord standard;
    standard.kind = kelc::kStandardMap;
    standard.name = "panel";
    standard.bitmap = "PANEL";
    standard.priority = 5;
    standard.worldX = 8;
    standard.worldY = 4;
    standard.displayRectFixed = 1;
    standard.displayRect = {0, 0, 32, 16};
    standard.parallaxX = 0.5f;
    s.maps.push_back(standard);
    kelc::MapRecord wrapping;
    wrapping.kind = kelc::kWrappingMap;
    wrapping.name = "sky";
    wrapping.bitmap = "SKY";
    // In file order the priorities are 1, 5 and 0, while the level must hold them as 0, 1, 5. This
    // last map therefore has to move to the front.
    wrapping.priority = 0;
    wrapping.displayRect = {0, 0, 64, 8};
    s.maps.push_back(wrapping);

    kelc::SpriteRecord a;
    a.name = "gate";  // its empty alarm name below repeats this
    a.map = "theme";
    // Higher than the 2 of the next sprite, so sorting by priority has to reverse the file order
    // within display list 3.
    a.priority = 7;
    a.displayList = 3;
    a.x = 10;
    a.y = 12;
    a.hasPath = 1;
    a.hasDestination = 1;
    // This sprite gives its direction as a vector and the next one as an angle, so both forms of
    // the record are read.
    a.directionAsVector = 1;
    a.dx = 1;
    a.variableCount = 3;
    a.alarms = {""};
    a.hasMovementPattern = 1;
    a.patternStarts = 1;
    s.sprites.push_back(a);
    kelc::SpriteRecord b;
    b.name = "b";
    b.map = "panel";
    b.priority = 2;
    b.displayList = 3;
    b.directionAsVector = 0;
    b.angle = 90;
    b.speed = 2.5f;
    b.collisionType = 2;
    s.sprites.push_back(b);
    // A copy of an accepted sprite with a new name and list number, so the list number is what
    // gets it refused. A refused sprite is skipped and the read goes on to the texts; it is not
    // treated as corruption.
    kelc::SpriteRecord refused = b;
    refused.name = "refused";
    refused.displayList = 16;
    s.sprites.push_back(refused);

    kelc::TextRecord t;
    t.name = "panel";  // its empty map name repeats this
    t.hasMap = 1;
    t.map = "";
    t.afterSprites = 1;
    t.displayType = 4;
    t.scrollLeftKey = 30;
    t.scrollUpKey = 31;
    t.arrowSize = 12;
    t.valueIsString = 1;
    t.stringValue = "hello";
    s.texts.push_back(t);
    kelc::TextRecord u;
    u.name = "score";
    u.displayType = 7;
    u.worldCoordinates = 1;
    u.screenFixed = 1;
    // This flag selects which value the record carries: the text above takes the string "hello",
    // this one the number 42.
    u.valueIsString = 0;
    u.numberValue = 42;
    s.texts.push_back(u);

    kelc::PlainVariableRecord v;
    v.name = "lives";
    v.numberValue = 3;
    s.variables.push_back(v);

    kelc::ParticleSystemRecord p;
    p.particleCount = 5;
    p.name = "theme";  // the empty map name repeats this: the master map
    p.map = "";
    p.x = 3;
    p.y = 4;
    p.hidden = 1;
    s.particleSystems.push_back(p);

    s.cursor.present = 1;
    s.cursor.defaultPosition = 0;
    // The fraction .7 tells truncation from rounding: the cursor must land on 20, where rounding
    // would give 21.
    s.cursor.x = 20.7f;
    s.cursor.y = 9.2f;
    s.cursor.visible = 1;
    return s;
}

class SceneFileTest : public testing::Test {
protected:
    // The bitmaps are registered under the names the map records use, before any test reads a
    // block. CurrentLevel and TheGame are set here because lookups such as FindMapByName are
    // called without a level.
    SceneFileTest() {
        world.maps.AddBitmap("BACK", 64, 48, 0x00303030);
        world.maps.AddBitmap("PANEL", 32, 16, 0x00505050);
        world.maps.AddBitmap("SKY", 16, 8, 0x00707070);
        level = std::make_unique<GameNode>();
        level->sceneFileName = "TEST_SCENE";
        CurrentLevel = level.get();
        game = std::make_unique<KelGame>();
        TheGame = game.get();
    }
    // The cursor and the level's contents go first, while CurrentLevel and TheGame still point at
    // live objects. Each of these two globals is then cleared before its object is freed, so
    // neither is left dangling. Deleting a null TheCursor does nothing, which covers tests that
    // never made one.
    ~SceneFileTest() override {
        delete TheCursor;
        level->ClearContents();
        CurrentLevel = nullptr;
        level.reset();
        TheGame = nullptr;
        game.reset();
    }

    // Reads into the fixture's one level, so a test that reads more than once clears the level in
    // between. The stream ends with this call, and the caller's bytes outlive it.
    void Read(const std::vector<std::uint8_t>& bytes) {
        auto stream = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ReadSceneBlock(*stream, "TEST_SCENE", level.get());
    }
    // True when the read ended with the corrupt-scene report.
    bool ReadFails(const std::vector<std::uint8_t>& bytes, std::string* message = nullptr) {
        // Only FatalErrorRaised counts as a report. Any other exception passes through and fails
        // the test, so an unexpected error is not mistaken for detected corruption.
        try {
            Read(bytes);
        } catch (const platform::FatalErrorRaised& e) {
            if (message) *message = e.what();
            return true;
        }
        return false;
    }
    // Keeps the list's own order, which the tests compare with the priorities. The walk stops at
    // End(), not at null, and the cast relies on display lists holding sprites.
    std::vector<Sprite*> Sprites(int list) {
        std::vector<Sprite*> out;
        for (node* n = level->DisplayList(list).First(); n != level->DisplayList(list).End(); n = n->next)
            out.push_back(static_cast<Sprite*>(n));
        return out;
    }
    // Texts and plain variables land in the same list, so this finds "lives" as well as "panel"
    // and "score". Gives the first match, or null when no name matches.
    Variable* FindText(const char* name) {
        for (node* n = level->variables.First(); n != level->variables.End(); n = n->next)
            if (std::strcmp(static_cast<Variable*>(n)->GetName(), name) == 0) return static_cast<Variable*>(n);
        return nullptr;
    }

    // Declared first and so destroyed last: the bitmaps and the log outlive the level and the
    // game.
    level_world::Installed world;
    std::unique_ptr<GameNode> level;
    std::unique_ptr<KelGame> game;
};

// A reader that takes one field too many or too few shifts everything behind it. The late checks,
// on the particle system and the cursor, therefore also confirm the length of the records before
// them.
TEST_F(SceneFileTest, ReadsWhatTheCompilerWrites) {
    Read(LevelBlock(FullLevel()));

    EXPECT_EQ(level->port, 3000u);
    EXPECT_EQ(level->failureLevel, 29);
    EXPECT_EQ(level->requiredPlayers, 2u);
    EXPECT_EQ(level->networkLevel, 1);
    EXPECT_EQ(level->applicationId[0], 0xAB);
    EXPECT_EQ(level->applicationId[15], 0xCD);
    EXPECT_EQ(level->GetWorldWidth(), 128u);
    EXPECT_EQ(level->GetNominalFrameRate(), 30u);
    // 1000 / 30 is 33.3, of which the whole part is kept.
    EXPECT_EQ(level->GetFramePeriod(), 33u);
    EXPECT_TRUE(level->GetEscapeQuits());
    EXPECT_TRUE(level->GetShowViewPortBox());
    EXPECT_FLOAT_EQ(level->viewPort.GetScrollBoxX(), 4);
    EXPECT_FLOAT_EQ(level->viewPort.GetViewWidth(), 64);
    EXPECT_STREQ(level->assetPath.c_str(), "PALETTE");

    // Sounds, then the master map's music under the map's own name.
    const std::vector<std::string> expected = {"sound click CLICK 0 80", "streamed theme THEME 1", "midi tune TUNE 0",
                                               "play streamed theme"};
    EXPECT_EQ(world.sprites.log, expected);

    // Maps in priority order; kind 3 made none.
    ASSERT_EQ(level->maps.GetCount(), 3u);
    std::vector<std::string> names;
    for (node* n = level->maps.First(); n != level->maps.End(); n = n->next)
        names.push_back(static_cast<Map*>(n)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"sky", "theme", "panel"}));
    Map* master = FindMapByName("theme");
    // Stops the test on null, since the lines below dereference the pointer.
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->GetKind(), kMapMaster);
    EXPECT_EQ(master->GetCellSize(), 256u);
    // Counts the map's own segment; the other one belongs to the alarm "gate".
    EXPECT_EQ(master->GetShapes().GetCount(), 1u);
    Alarm* gate = master->FindAlarm("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->GetTriggerMode(), kAlarmOnceArmed);
    EXPECT_EQ(FindMapByName("sky")->GetKind(), kMapWrapping);

    // Sprites by priority in their list; the one of list 16 is refused.
    std::vector<Sprite*> list3 = Sprites(3);
    ASSERT_EQ(list3.size(), 2u);
    EXPECT_STREQ(list3[0]->GetName(), "b");
    EXPECT_STREQ(list3[1]->GetName(), "gate");
    EXPECT_EQ(list3[1]->GetMap(), master);
    EXPECT_FLOAT_EQ(list3[1]->x, 10);
    EXPECT_EQ(list3[1]->GetVariableSlots(), 3);
    ASSERT_EQ(list3[1]->alarms.size(), 1u);  // the empty alarm name is the sprite's
    EXPECT_EQ(list3[1]->alarms[0], gate);
    EXPECT_STREQ(list3[0]->GetMap()->GetName(), "panel");
    EXPECT_FLOAT_EQ(list3[0]->speed, 2.5f);
    EXPECT_EQ(list3[0]->collisionType, 2);
    EXPECT_NEAR(list3[0]->directionY, -1.0f, 1e-5);  // 90 degrees is up the screen
    EXPECT_EQ(FindSpriteByName("refused"), nullptr);

    // Texts: the empty map name is the text's; display type 4 read both
    // scroll groups, type 7 none.
    Variable* panel = FindText("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->GetText(), "hello");
    ASSERT_NE(panel->map, nullptr);
    EXPECT_STREQ(panel->map->GetName(), "panel");
    EXPECT_EQ(panel->afterSprites, 1);
    EXPECT_EQ(panel->scrollLeftKey, 30u);
    EXPECT_EQ(panel->scrollUpKey, 31u);
    EXPECT_EQ(panel->arrowSize, 12);
    Variable* score = FindText("score");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->valueKind, kNumberValue);
    EXPECT_DOUBLE_EQ(score->number, 42);
    ASSERT_NE(FindText("lives"), nullptr);
    EXPECT_DOUBLE_EQ(FindText("lives")->number, 3);

    // The particle system's empty map name is its own name.
    ASSERT_EQ(level->particleSystems.GetCount(), 1u);
    auto* system = static_cast<ParticleSystem*>(level->particleSystems.First());
    EXPECT_STREQ(system->GetName().c_str(), "theme");
    EXPECT_EQ(system->GetMap(), master);
    EXPECT_EQ(system->particles.size(), 5u);
    EXPECT_TRUE(system->IsHidden());

    // The cursor, at its position truncated.
    ASSERT_NE(TheCursor, nullptr);
    EXPECT_EQ(TheCursor->x, 20u);
    EXPECT_EQ(TheCursor->y, 9u);
    EXPECT_TRUE(TheGame->IsCursorVisible());
}

TEST_F(SceneFileTest, DataEndingBetweenSectionsReadsTheRestAsEmpty) {
    kelc::SceneFile s = FullLevel();
    kelc::SceneFile onlyHeader;
    onlyHeader.header = s.header;
    // With empty lists and no cursor, the block ends in six 4-byte counts (sounds, maps, sprites,
    // texts, variables, particle systems) and one present byte. Dropping those 4 * 6 + 1 = 25
    // bytes leaves the header alone.
    std::vector<std::uint8_t> bytes = LevelBlock(onlyHeader);
    // The header, then five empty counts and no cursor byte: cut after the header.
    const std::size_t headerSize = bytes.size() - 4 * 6 - 1;
    bytes.resize(headerSize);
    // Called directly and not through ReadFails: a corrupt-scene report would escape as an
    // exception and fail the test, so an end right after the header has to be accepted.
    Read(bytes);
    EXPECT_EQ(level->port, 3000u);
    EXPECT_TRUE(level->maps.IsEmpty());
    EXPECT_EQ(TheCursor, nullptr);
}

TEST_F(SceneFileTest, DamagedFieldsEndWithTheCorruptSceneReport) {
    // Each case damages one field of an otherwise valid level, so a missing report points at the
    // check for that field. The lambdas capture nothing, which is what lets them convert to a
    // plain function pointer.
    struct Case {
        const char* what;
        void (*change)(kelc::SceneFile&);
    };
    const Case cases[] = {
        {"frame rate 0", [](kelc::SceneFile& s) { s.header.frameRate = 0; }},
        {"cell size 0", [](kelc::SceneFile& s) { s.maps[0].cellSize = 0; }},
        {"huge cell size", [](kelc::SceneFile& s) { s.maps[0].cellSize = 0xFFFFFFFFu; }},
        {"sprite data beyond the table", [](kelc::SceneFile& s) { s.sprites[0].spriteData = 5000; }},
        {"variable count", [](kelc::SceneFile& s) { s.sprites[0].variableCount = 0xFFFFFFFFu; }},
        {"particle count", [](kelc::SceneFile& s) { s.particleSystems[0].particleCount = 0xFFFFFFFFu; }},
        {"position not finite", [](kelc::SceneFile& s) { s.sprites[1].x = std::numeric_limits<float>::infinity(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kelc::SceneFile s = FullLevel();
        c.change(s);
        std::string message;
        // A read that fails late may already have filled part of the level, so leftovers of the
        // previous case are removed before the next read.
        level->ClearContents();
        delete TheCursor;
        EXPECT_TRUE(ReadFails(LevelBlock(s), &message));
        EXPECT_NE(message.find("The scene file TEST_SCENE is corrupt"), std::string::npos) << message;
    }
}

TEST_F(SceneFileTest, SelectorBytesOtherThanZeroOrOneAreCorrupt) {
    std::vector<std::uint8_t> bytes = LevelBlock(FullLevel());
    // The cursor's present byte is the first byte after the particle systems;
    // the last sprite-independent selector in the block is the cursor's
    // position flag, 14 bytes after the present byte.
    kelc::SceneFile noCursor = FullLevel();
    // An absent cursor is written as its present byte alone, so that byte is the last of this
    // block. The bytes before it are the same in both blocks, so its index also holds in the full
    // one.
    noCursor.cursor = kelc::CursorRecord{};
    const std::size_t cursorAt = LevelBlock(noCursor).size() - 1;
    // Confirms that the computed index hits a present byte of 1 before it is overwritten;
    // otherwise the damage could land in some other field and still be reported.
    ASSERT_EQ(bytes[cursorAt], 1);
    bytes[cursorAt] = 2;
    EXPECT_TRUE(ReadFails(bytes));
}

TEST_F(SceneFileTest, EveryTruncationAndEveryHugeCountEndsCleanly) {
    kelc::SceneFile s = FullLevel();
    s.texts.resize(1);  // fonts are slow to build: one text is enough here
    const std::vector<std::uint8_t> bytes = LevelBlock(s);
    int failures = 0, reads = 0;
    // No single result is asserted. What counts is that each read either returns or raises the
    // fatal error; another exception, a crash or a hang would break the test.
    auto attempt = [&](const std::vector<std::uint8_t>& data) {
        level->ClearContents();
        delete TheCursor;
        ++reads;
        if (ReadFails(data)) ++failures;
    };
    // Starts with no data at all and stops one byte short of the whole block.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<std::uint8_t> data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        attempt(data);
    }
    // Four 0xFF bytes read as the count 4294967295 or as a NaN float. The windows do not follow
    // field borders, so one may cover parts of two fields. At most the last three bytes of the
    // block stay untouched.
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        std::vector<std::uint8_t> data = bytes;
        std::memset(data.data() + at, 0xFF, 4);
        attempt(data);
    }
    // Not every attempt has to fail: a cut between two sections is accepted, and some fields may
    // take the new value. Requiring more than half still catches a reader that lets damage
    // through.
    EXPECT_GT(failures, reads / 2);
}

}  // namespace
