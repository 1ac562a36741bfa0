// The sources of the 23 levels compile against the game file, the art and
// the sounds, and hold the names, places and records the game's functions
// rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include <fstream>
#include <iterator>

#include "tools/formats/SceneFile.h"
#include "tools/formats/SceneFileCodec.h"
#include "tools/kelc/ArtSource.h"
#include "tools/kelc/ContentBuild.h"
#include "tools/kelc/GameSource.h"
#include "tools/kelc/SceneSource.h"
#include "tools/kelc/SoundSource.h"

namespace {

using namespace kelc;

// The YAML sources are read from the source tree; only the decoding test reads from
// QUORVEL_CONTENT_DIR, where the build put its output.
const std::string kContent = std::string(QUORVEL_SOURCE_DIR) + "/content";

// Behaviour lists written short: "f1 m2 t0" for function 1, machine 2, timer 0.
std::string Short(const BehaviorList& list) {
    // Entries are written in list order, so comparing two of these strings also compares the order
    // of the behaviours. A function 1 followed by a disabled machine 2 gives "f1 m2-off".
    std::string out;
    for (const BehaviorEntry& e : list) {
        if (!out.empty()) out += ' ';
        out += (e.kind == kBehaviorFunction ? "f" : e.kind == kBehaviorStateMachine ? "m" : "t") + std::to_string(e.number);
        if (!e.enabled) out += "-off";
    }
    return out;
}

// The whole content as compiled from source, shared by the tests. The errors are kept as text
// beside the data, so that a test can report them.
struct Content {
    GameSource game;
    ArtSource art;
    SoundSource sounds;
    std::map<std::string, SceneSource> levels;  // by level name
    std::string errors;
};

// The content is compiled once, on the first call, and each later call returns the same object, so
// pointers and references into it stay good from test to test. Errors are not asserted here, since
// a fatal gtest assertion needs a function that returns void; the first test compares the text
// with an empty string.
const Content& Compiled() {
    static const Content content = [] {
        Content c;
        Diagnostics diag;
        c.game = ReadGameSource(kContent + "/game.yaml", diag);
        c.art = ReadAllArt(kContent, diag);
        c.sounds = ReadSoundSource(kContent + "/sounds.yaml", diag);
        // The game file must be read first: it gives the list of levels. The source file is found
        // by the record's scene name but stored under the level's name, which is what Scene takes.
        // Two levels of one name would overwrite each other and leave fewer than the 23 entries
        // expected later.
        for (const LevelRecord& level : c.game.game.levels) {
            SceneSource scene = ReadSceneSource(kContent + "/levels/" + level.scene + ".yaml", diag);
            // Validation looks things up in the game, the art and the sounds, so all three are
            // read before this loop, and it has to come before the scene is moved into the map.
            ValidateSceneFile(scene, SceneContext{&c.game, &c.art, &c.sounds}, diag);
            c.levels[level.name] = std::move(scene);
        }
        c.errors = diag.Text();
        return c;
    }();
    return content;
}

// An unknown level name throws std::out_of_range out of at() instead of adding an empty level.
const SceneFile& Scene(const std::string& level) { return Compiled().levels.at(level).scene; }

// Returns the first record of that name, or null. The pointer leads into the scene, so it lives as
// long as the scene does.
const SpriteRecord* FindSprite(const SceneFile& s, const std::string& name) {
    for (const SpriteRecord& r : s.sprites)
        if (r.name == name) return &r;
    return nullptr;
}
const TextRecord* FindText(const SceneFile& s, const std::string& name) {
    for (const TextRecord& t : s.texts)
        if (t.name == name) return &t;
    return nullptr;
}
// Matches the entry's own index field, not its place in the vector; a sprite's spriteData number
// refers to this index.
const SpriteDataEntry* FindEntry(const SceneFile& s, std::uint32_t index) {
    for (const SpriteDataEntry& e : s.spriteData)
        if (e.index == index) return &e;
    return nullptr;
}

// What a sprite record must hold; empty or negative fields are not checked.
struct SpriteFacts {
    // The name picks the record. The behaviour has no "unchecked" value: a caller that leaves it
    // empty demands a sprite with no behaviours at all.
    std::string name;
    std::string behaviour;
    // NAN marks a place that is not checked, because zero and negative numbers are real places
    // here: the monsters wait at y = -50 and above.
    float x = NAN, y = NAN;
    int inactive = -1;
    int visible = -1;
    float speed = NAN;
    int minVariables = -1;  // 0 in the record counts as ten
    int displayList = -1;
};

// A missing sprite ends only this helper, not the test that called it, so the remaining sprites
// are still checked. The trace adds the sprite's name to each failure.
void ExpectSprite(const SceneFile& s, const SpriteFacts& f) {
    SCOPED_TRACE(f.name);
    const SpriteRecord* r = FindSprite(s, f.name);
    ASSERT_NE(r, nullptr) << "no sprite " << f.name;
    EXPECT_EQ(Short(r->behavior), f.behaviour);
    if (!std::isnan(f.x)) EXPECT_EQ(r->x, f.x);
    if (!std::isnan(f.y)) EXPECT_EQ(r->y, f.y);
    if (f.inactive >= 0) EXPECT_EQ(r->inactive, f.inactive);
    if (f.visible >= 0) EXPECT_EQ(r->visible, f.visible);
    if (!std::isnan(f.speed)) EXPECT_FLOAT_EQ(r->speed, f.speed);
    // With minVariables 3, a record of 0 passes as ten, a record of 3 passes and a record of 2
    // fails. Where the exact count matters, the tests compare variableCount themselves.
    if (f.minVariables >= 0) EXPECT_GE(r->variableCount == 0 ? 10u : r->variableCount, static_cast<std::uint32_t>(f.minVariables));
    if (f.displayList >= 0) EXPECT_EQ(r->displayList, static_cast<std::uint32_t>(f.displayList));
}

// The behaviour is compared on each call; the string only when a value is passed, since null means
// that any text will do.
void ExpectText(const SceneFile& s, const std::string& name, const std::string& behaviour, const char* value = nullptr) {
    SCOPED_TRACE(name);
    const TextRecord* t = FindText(s, name);
    ASSERT_NE(t, nullptr) << "no text " << name;
    EXPECT_EQ(Short(t->behavior), behaviour);
    if (value) EXPECT_EQ(t->stringValue, value);
}

// A set drops repeats and order, so tests that compare it pin down which names a level has, not
// how often a name occurs.
std::set<std::string> SoundNames(const SceneFile& s) {
    std::set<std::string> names;
    for (const SoundRecord& r : s.sounds) names.insert(r.name);
    return names;
}

TEST(LevelContentTest, EveryLevelCompilesWithAValidGraphicsEntryZero) {
    const Content& c = Compiled();
    EXPECT_EQ(c.errors, "");
    ASSERT_EQ(c.levels.size(), 23u);
    for (const auto& [name, source] : c.levels) {
        SCOPED_TRACE(name);
        const SceneFile& s = source.scene;
        // Entry 0 with at least one frame in its first animation is required of each level. The
        // ASSERT lines guard the indexing that follows them.
        const SpriteDataEntry* zero = FindEntry(s, 0);
        ASSERT_NE(zero, nullptr);
        ASSERT_FALSE(zero->animations.empty());
        EXPECT_FALSE(zero->animations[0].frames.empty());
        ASSERT_EQ(s.maps.size(), 1u);
        EXPECT_EQ(s.header.frameRate, 60u);
        EXPECT_EQ(s.header.escapeQuits, 1);
        EXPECT_EQ(s.header.viewWidth, 1024);
        EXPECT_EQ(s.header.viewHeight, 768);
        EXPECT_TRUE(s.variables.empty());
        EXPECT_FALSE(s.cursor.present);
        for (const SoundRecord& r : s.sounds) {
            EXPECT_EQ(r.kind, kPlainSound);
            EXPECT_EQ(r.loop, 0);
            EXPECT_EQ(r.restartPercent, 100u);
        }
        // Three families of levels with different world sizes: the four boards fill exactly one
        // 1024 by 768 view, Network is two views wide, and the remaining levels keep a 640 by 480
        // world.
        const bool board = name == "Main_Game" || name == "Main_Game_Easy" || name == "Main_Game_Difficult" ||
                           name == "Survival_Mode";
        if (name == "Network") {
            EXPECT_EQ(s.header.worldWidth, 2048u);
        } else if (board) {
            EXPECT_EQ(s.header.worldWidth, 1024u);
            EXPECT_EQ(s.header.worldHeight, 768u);
            EXPECT_EQ(s.header.scrollBox, (std::array<float, 4>{0, 0, 0, 0}));
        } else {
            EXPECT_EQ(s.header.worldWidth, 640u);
            EXPECT_EQ(s.header.worldHeight, 480u);
            EXPECT_EQ(s.header.scrollBox, (std::array<float, 4>{0, 0, 640, 480}));
        }
        // Network differs in both points, and its own test checks its values.
        if (name != "Network") {
            EXPECT_EQ(s.header.networkLevel, 0);
            EXPECT_EQ(s.maps[0].kind, kMasterMap);
        }
    }
}

// What the build made and embeds: each level's scene file decodes whole and
// holds what its source says.
TEST(LevelContentTest, BuiltSceneFilesDecodeToTheirSources) {
    // The sources come from Compiled and the bytes from the build's output, so a stale or missing
    // scene file shows up here. Beyond a successful decode, only the numbers of sprites, texts,
    // graphics entries and sounds are compared.
    for (const auto& [name, source] : Compiled().levels) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QUORVEL_CONTENT_DIR) + "/scenes/" + SceneResourceName(name), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        // A file that cannot be opened reads as no bytes; stopping here reports that instead of a
        // decoding error.
        ASSERT_FALSE(bytes.empty());
        SceneFile decoded;
        std::string error;
        ASSERT_TRUE(DecodeSceneFile(bytes.data(), bytes.size(), &decoded, &error)) << error;
        EXPECT_EQ(decoded.sprites.size(), source.scene.sprites.size());
        EXPECT_EQ(decoded.texts.size(), source.scene.texts.size());
        EXPECT_EQ(decoded.spriteData.size(), source.scene.spriteData.size());
        EXPECT_EQ(decoded.sounds.size(), source.scene.sounds.size());
    }
}

// What differs between the four boards. The controller is the machine number of
// sprite_timer_controller, and particleInit is the particle system's init function, whose update
// function must be the next number.
struct BoardCase {
    const char* level;
    int controller;
    int particleInit;
    bool survival;
    bool easyOrDifficult;
    float probeSpeed;
};
// Survival_Mode departs furthest from the others: it has no wave or clock texts, its monsters are
// faster and its probe is slower.
const BoardCase kBoards[] = {
    {"Main_Game", 16, 111, false, false, 7.0f},
    {"Main_Game_Easy", 17, 117, false, true, 7.5f},
    {"Main_Game_Difficult", 18, 113, false, true, 7.5f},
    {"Survival_Mode", 19, 115, true, false, 3.0f},
};

TEST(LevelContentTest, BoardsHoldTheirMonstersTowersControllersAndTexts) {
    for (const BoardCase& b : kBoards) {
        SCOPED_TRACE(b.level);
        const SceneFile& s = Scene(b.level);
        EXPECT_EQ(s.maps[0].name, "bgmain");
        for (int k = 1; k <= 10; ++k) {
            std::string beh;
            if (!b.survival) {
                // Monster3 on Main_Game_Easy must read "f3 f65 m2 f98"; on Main_Game the same
                // monster ends at m2.
                beh = "f" + std::to_string(k) + " f" + std::to_string(62 + k) + " m2" + (b.easyOrDifficult ? " f98" : "");
            } else if (k == 1) {
                // In survival each monster carries the same four kinds of entry, functions 10 + k
                // and 72 + k, machine 2 and function 104, but in three different orders. Because
                // Short keeps the order, each needs its own form.
                beh = "m2 f104 f11 f73";
            } else if (k <= 3) {
                // Monster2 gives "f12 f74 m2 f104".
                beh = "f" + std::to_string(10 + k) + " f" + std::to_string(72 + k) + " m2 f104";
            } else {
                // Monster4 gives "m2 f14 f76 f104", and Monster10 ends the run at "m2 f20 f82
                // f104".
                beh = "m2 f" + std::to_string(10 + k) + " f" + std::to_string(72 + k) + " f104";
            }
            // The monsters wait above the screen in a column, 100 pixels apart: Monster1 at -50,
            // Monster10 at -50 - 900 = -950. They start inactive, and those of Main_Game need a
            // third variable.
            ExpectSprite(s, {"Monster" + std::to_string(k), beh, 77, -50.0f - 100.0f * (k - 1), 1, -1,
                             b.survival ? 3.0f : 1.5f, std::string(b.level) == "Main_Game" ? 3 : 2, 2});
            // The hit point texts take one function per monster: f23 to f32 on the three wave
            // boards and f33 to f42 in survival, so the two ranges do not overlap.
            ExpectText(s, "Monsterhp_" + std::to_string(k) + "text", "f" + std::to_string((b.survival ? 32 : 22) + k));
        }
        // In survival the probe waits at -1050, one step of 100 above Monster10; on the other
        // boards it shares Monster1's place at -50.
        ExpectSprite(s, {"antihax", b.survival ? "m2 f103" : "m2 f83", 77, b.survival ? -1050.0f : -50.0f, 1, -1,
                         b.probeSpeed, 1});
        ExpectSprite(s, {"sphere_tower_general", b.survival ? "m8 m23 f90" : "f87 m8 m23", NAN, NAN, 1, -1, 0, -1, 1});
        ExpectSprite(s, {"slow_tower_general", b.survival ? "m11 f90 f95" : "f87 m11 f95", NAN, NAN, 1, -1, 0, -1, 1});
        ExpectSprite(s, {"range_tower_general", b.survival ? "m11 f92" : "m11 f91 m21", NAN, NAN, 1, -1, 0, 1, 1});
        // Exactly one, which the minimum above does not demand: a record of 0 would count as ten
        // and still pass there.
        EXPECT_EQ(FindSprite(s, "range_tower_general")->variableCount, 1u);
        // Compares presence with the level, so it fails both when Main_Game lacks one of the six
        // numbered slow towers and when another board has one.
        for (int n = 2; n <= 7; ++n)
            EXPECT_EQ(FindSprite(s, "slow_tower_general" + std::to_string(n)) != nullptr,
                      std::string(b.level) == "Main_Game");
        ExpectSprite(s, {"range_blade", "m26", NAN, NAN, 1, -1, 8.0f, -1, 2});
        ExpectSprite(s, {"cursor", "f0"});
        // Active but not visible: the controller is there for its function and its machine, not to
        // be seen.
        ExpectSprite(s, {"sprite_timer_controller", "f100 m" + std::to_string(b.controller), NAN, NAN, 0, 0, NAN, 1});
        ExpectSprite(s, {"statusbar", "", NAN, NAN, 0});
        EXPECT_EQ(FindSprite(s, "statusbar")->animation, 0u);
        ExpectSprite(s, {"sign", "", 221, 234, 1});
        ExpectSprite(s, {"sprite_timer", "t0", NAN, NAN, 1, 0});
        EXPECT_EQ(FindSprite(s, "clocktick") != nullptr, !b.survival);
        if (!b.survival) ExpectSprite(s, {"clocktick", "t4", NAN, NAN, 1, 0});

        ExpectText(s, "gold_actual", "f47");
        ExpectText(s, "lives_actual", "f50");
        ExpectText(s, "score_actual", "f53");
        // Survival must not have these four texts at all; on the other boards the block below also
        // checks their behaviours.
        for (const char* t : {"timer_actual", "wave_actual", "timehr_actual", "timemin_actual"})
            EXPECT_EQ(FindText(s, t) != nullptr, !b.survival) << t;
        if (!b.survival) {
            ExpectText(s, "timer_actual", "f45");
            ExpectText(s, "wave_actual", "f46");
            ExpectText(s, "timehr_actual", "f61");
            ExpectText(s, "timemin_actual", "f62 t1");
        }
        ExpectText(s, "statusbar_welcome", "", b.survival ? "Welcome to Quorvel: Survival Mode." : "Welcome to Quorvel.");
        ExpectText(s, "statusbar_checkinghax", "", "Checking Tower Array for Illegal Positioning ...");
        ExpectText(s, "statusbar_10secs", "",
                   b.survival ? "You have 5 seconds  to build before the madness begins.  Goodluck!"
                              : "You have 5 seconds  to build before the first wave, 5 before each following wave.");
        for (const char* t : {"statusbar_welcome", "statusbar_checkinghax", "statusbar_10secs"})
            EXPECT_EQ(FindText(s, t)->hidden, 1) << t;

        ASSERT_EQ(s.particleSystems.size(), 1u);
        const ParticleSystemRecord& p = s.particleSystems[0];
        EXPECT_EQ(p.name, "ParticleSystem");
        EXPECT_EQ(p.particleCount, 1200u);
        EXPECT_EQ(p.initFunction, b.particleInit);
        // Init and update functions come in neighbouring pairs, such as 111 and 112 on Main_Game.
        EXPECT_EQ(p.updateFunction, b.particleInit + 1);
        EXPECT_EQ(p.map, "bgmain");
        EXPECT_EQ(p.x, 320);
        EXPECT_EQ(p.y, 240);
        EXPECT_EQ(p.hidden, 1);

        // The set must match exactly, so an extra sound fails as well as a missing one. The boards
        // that have the clocktick sprite also have the ctick sound.
        std::set<std::string> sounds = {"n1", "n2", "n3", "n4", "s1", "s2", "s3", "s5", "s6", "s7", "mclick"};
        if (b.survival) sounds.insert("en3");
        else sounds.insert({"en1", "en2", "ctick"});
        EXPECT_EQ(SoundNames(s), sounds);
    }
}

// The 112 spots at their cells, and the places monsters wait, die and park:
// every one out of reach (170 pixels, the widest tower reach) of a tower
// built on any spot, killed monsters off the screen.
TEST(LevelContentTest, SpotsAndParkingPlaces) {
    for (const BoardCase& b : kBoards) {
        SCOPED_TRACE(b.level);
        const SceneFile& s = Scene(b.level);
        int spots = 0;
        for (int r = 1; r <= 8; ++r)
            for (int cc = 1; cc <= 14; ++cc) {
                char name[64];
                // The name is the row followed by a two-digit column, so the first spot ends in
                // 101 and the last in 814. Cells are 64 pixels apart, which puts that last spot at
                // 59 + 832 = 891 and 132 + 448 = 580.
                std::snprintf(name, sizeof name, "sphere_tower_placement_%d%02d", r, cc);
                ExpectSprite(s, {name, "m13", 59.0f + 64 * (cc - 1), 132.0f + 64 * (r - 1), 0, -1, NAN, -1, 2});
                ++spots;
            }
        EXPECT_EQ(spots, 112);

        // A tower's hot spot is the centre of its cell; a monster's the
        // centre of its 28-pixel frame.
        std::vector<std::pair<float, float>> parks = {{1200, 100}, {77, -1050}, {77, -950}};
        for (int k = 0; k < 10; ++k) parks.push_back({77.0f + 97.0f * k, -50.0f - 100.0f * k});
        parks.push_back({950, -950});
        for (const auto& [px, py] : parks)
            for (int r = 0; r < 8; ++r)
                for (int cc = 0; cc < 14; ++cc) {
                    // Both points are moved from the top left corner to the centre, 14 being half
                    // of a 28-pixel frame and 32 half of a 64-pixel cell. The tightest case is
                    // (77, -50) against the first spot: centres (91, -36) and (91, 164), 200
                    // pixels apart. Moving the spots up or the monsters down by more than 30
                    // pixels would break the rule.
                    const double dx = (px + 14) - (59 + 64 * cc + 32), dy = (py + 14) - (132 + 64 * r + 32);
                    EXPECT_GE(std::sqrt(dx * dx + dy * dy), 170.0) << px << "," << py;
                }
        const SpriteDataEntry* monster = FindEntry(s, FindSprite(s, "Monster1")->spriteData);
        ASSERT_NE(monster, nullptr);
        // Ten looks of three animations each; the count is asserted first because the loop below
        // indexes up to 3 * 9 + 1 = 28.
        ASSERT_EQ(monster->animations.size(), 30u);
        for (int m = 0; m < 10; ++m) {
            // The second animation of each look is the death: look 0 uses animation 1, look 4
            // animation 13. Its loop frame must be its last frame, and it must have more frames
            // than the look's first animation. Adding or dropping an animation would shift the
            // looks after it.
            const AnimationRecord& die = monster->animations[3 * m + 1];
            EXPECT_EQ(die.loopFrame, static_cast<std::int32_t>(die.frames.size()) - 1) << "die animation of look " << m;
            EXPECT_GT(die.frames.size(), monster->animations[3 * m].frames.size());
        }
        const SpriteDataEntry* bar = FindEntry(s, FindSprite(s, "statusbar")->spriteData);
        ASSERT_EQ(bar->animations.size(), 4u);
        // Animations 1 and 2 of the bar also loop at their last frame, so frames added to them
        // need a new loopFrame in the source.
        for (int a : {1, 2}) EXPECT_EQ(bar->animations[a].loopFrame, static_cast<std::int32_t>(bar->animations[a].frames.size()) - 1);
        EXPECT_EQ(FindEntry(s, FindSprite(s, "sign")->spriteData)->animations.size(), 10u);
        // The only way off the board is down: both walls reach far above the
        // board and the floor leaves one gap at the bottom right.
        EXPECT_EQ(s.maps[0].shapes.size(), 6u);
    }
}

TEST(LevelContentTest, NetworkHoldsBothBoardsPoolsButtonsAndStatusTexts) {
    const SceneFile& s = Scene("Network");
    const LevelHeader& h = s.header;
    EXPECT_EQ(h.port, 3000u);
    EXPECT_EQ(h.failureLevel, 29);
    EXPECT_EQ(h.requiredPlayers, 2u);
    EXPECT_EQ(h.maxPlayers, 2u);
    EXPECT_EQ(h.networkLevel, 1);
    EXPECT_EQ(h.worldHeight, 768u);
    // Compared number by number, in the order stored in the header.
    EXPECT_EQ(h.scrollBox, (std::array<float, 4>{977, 12, 26, 751}));
    EXPECT_TRUE(h.behavior.empty());
    EXPECT_EQ(s.maps[0].kind, kStandardMap);
    EXPECT_EQ(s.maps[0].name, "bgmaindouble");
    EXPECT_EQ(s.maps[0].bitmap, "BGMAINDOUBLE");
    EXPECT_EQ(s.maps[0].displayRectFixed, 1);
    EXPECT_EQ(s.maps[0].displayRect, (std::array<std::int32_t, 4>{0, 0, 2048, 768}));
    EXPECT_EQ(SoundNames(s), (std::set<std::string>{"mclick", "income"}));

    for (int k = 1; k <= 10; ++k) {
        // Unlike on the boards, the ten monsters of a side all wait at one place, 1100 for the
        // right half of the double map and 90 for the left, so they are told apart by name only.
        ExpectSprite(s, {"RMonster" + std::to_string(k), "f85 m3 f21 m61", 1100, -50, 1, -1, 3.0f, 4, 2});
        ExpectSprite(s, {"LMonster" + std::to_string(k), "f86 m4 f22 m60", 90, -50, 1, -1, 3.0f, 4, 2});
        // Pins the right side's monsters to exactly four variables; the minimum of 4 in the calls
        // above would also accept a record of 0, which counts as ten.
        EXPECT_EQ(FindSprite(s, "RMonster" + std::to_string(k))->variableCount, 4u);
        // Buttons and their texts are lettered instead of numbered: 1 is A and 10 is J.
        const std::string letter(1, static_cast<char>('A' + k - 1));
        // The letter at the end does not name the half the button stands on: the R buttons run
        // from 160 to 736, on the left board, and the L buttons lie 1024 further right. Their
        // machines are m50 to m59 and m64 to m73.
        ExpectSprite(s, {"buyMons" + letter + "R", "m" + std::to_string(49 + k), 160.0f + 64 * (k - 1), 695, 0, -1, NAN, -1, 2});
        ExpectSprite(s, {"buyMons" + letter + "L", "m" + std::to_string(63 + k), 1184.0f + 64 * (k - 1), 695, 0, -1, NAN, -1, 2});
        // Each button owns two animations in one shared entry and starts on the even one, so
        // button J starts on 18; hence the 20 animations expected below.
        EXPECT_EQ(FindSprite(s, "buyMons" + letter + "R")->animation, static_cast<std::uint32_t>(2 * (k - 1)));
        for (const char* suffix : {"_cost", "_cost_actual", "_income", "_income_actual"}) {
            EXPECT_NE(FindText(s, "buymons" + letter + suffix), nullptr);
            EXPECT_NE(FindText(s, "buymons" + letter + suffix + "R"), nullptr);
        }
    }
    EXPECT_EQ(FindEntry(s, FindSprite(s, "RMonster1")->spriteData)->animations.size(), 30u);
    EXPECT_EQ(FindEntry(s, FindSprite(s, "buyMonsAR")->spriteData)->animations.size(), 20u);
    for (int r = 1; r <= 8; ++r)
        for (int cc = 1; cc <= 14; ++cc) {
            char name[64];
            std::snprintf(name, sizeof name, "sphere_tower_placement_%d%02d", r, cc);
            // One spot of the left board, row 2 and column 6 at (379, 196), carries no behaviour;
            // its twin on the right board has m15 like the rest there.
            ExpectSprite(s, {name, r == 2 && cc == 6 ? "" : "m14", 59.0f + 64 * (cc - 1), 132.0f + 64 * (r - 1)});
            // The right board repeats the left one 1024 pixels further on (59 + 1024 = 1083), with
            // an L added to the name and machine 15 in place of 14.
            ExpectSprite(s, {std::string(name) + "L", "m15", 1083.0f + 64 * (cc - 1), 132.0f + 64 * (r - 1)});
        }
    // The order of the entries differs between the left and the right tower, and the comparison
    // holds each to its own.
    ExpectSprite(s, {"sphere_tower_general_left", "f89 m10 m25", 59, 132, 1});
    ExpectSprite(s, {"sphere_tower_general_right", "m24 m9 f88", 59, 132, 1});
    ExpectSprite(s, {"range_tower_general", "f92 m12", 59, 132, 1});
    ExpectSprite(s, {"slow_tower_general", "m12 f96 f88", 59, 132, 1});
    ExpectSprite(s, {"range_blade", "m27", NAN, NAN, 1, -1, 8.0f});
    ExpectSprite(s, {"antihax", "m2 f103", 77, -1050, 1, -1, 3.0f});
    ExpectSprite(s, {"sprite_timer_controller", "f100 m20 m62 t3 m63", NAN, NAN, 0, 0, NAN, 1});
    // Exact again, since the minimum of 1 would let a record of 0 through as ten.
    EXPECT_EQ(FindSprite(s, "sprite_timer_controller")->variableCount, 1u);
    ExpectSprite(s, {"NETWORK_Scroller1", "m49", 985, 282, 0, 1, 15.0f});
    EXPECT_EQ(FindSprite(s, "NETWORK_Scroller1")->mainCharacter, 0);
    ExpectSprite(s, {"sprite_timer", "t0", NAN, NAN, 1});
    ExpectSprite(s, {"leftplayer", "f0", NAN, NAN, 0, 1, NAN, -1, 5});
    ExpectSprite(s, {"rightplayer", "f0", NAN, NAN, 0, 1, NAN, -1, 10});
    ExpectSprite(s, {"spawnpad_left", "", 55, 0});
    ExpectSprite(s, {"spawnpad_right", "", 1079, 0});
    const SpriteDataEntry* pad = FindEntry(s, FindSprite(s, "spawnpad_left")->spriteData);
    EXPECT_EQ(pad->animations[0].frames[0].bitmap, "SPAWNPAD_SPAWNPAD_0_0");
    EXPECT_EQ(pad->animations[0].frames[0].hotPoints[0], (std::array<std::int32_t, 2>{18, 18}));

    // Each text has a function of its own, except that the two next-income texts share f60.
    const std::pair<const char*, const char*> texts[] = {
        {"left_gold_actual", "f48"},   {"right_gold_actual", "f49"},        {"left_lives_actual", "f51"},
        {"right_lives_actual", "f52"}, {"left_score_actual", "f54"},        {"right_score_actual", "f55"},
        {"LStock_actual", "f56"},      {"RStock_actual", "f57"},            {"left_income_actual", "f58"},
        {"right_income_actual", "f59"}, {"left_next_income_actual", "f60"}, {"right_next_income_actual", "f60"},
        {"LeftMonsHP", "f43"},         {"RightMonsHP", "f44"}};
    for (const auto& [name, beh] : texts) {
        ExpectText(s, name, beh);
        EXPECT_EQ(FindText(s, name)->integerDisplay, 1) << name;
        EXPECT_EQ(FindText(s, name)->map, "bgmaindouble") << name;
    }
    for (const char* t : {"statusbar_welcome", "statusbar_checkinghax", "statusbar_10secs"})
        EXPECT_EQ(FindText(s, t)->hidden, 1) << t;
    ASSERT_EQ(s.particleSystems.size(), 1u);
    EXPECT_EQ(s.particleSystems[0].initFunction, 119);
    EXPECT_EQ(s.particleSystems[0].updateFunction, 120);
    EXPECT_EQ(s.particleSystems[0].map, "bgmaindouble");
}

TEST(LevelContentTest, MenuButtonsAndGroups) {
    const SceneFile& s = Scene("Menu");
    EXPECT_EQ(s.maps[0].name, "menumap");
    struct Button {
        const char* name;
        const char* behaviour;
        bool hidden;
    };
    // A hidden button must be both inactive and invisible in the scene, a shown one neither. Two
    // buttons may share a machine, as menu_difficulty_normal and menu_network_i do with m43.
    const Button buttons[] = {
        {"menu_game_name", "", false},          {"menu_instructions", "m29", false},
        {"menu_story", "m37", false},           {"menu_newgame", "m38", false},
        {"menu_network", "m39", true},          {"menu_quit", "m40", false},
        {"menu_sdifficulty", "", true},         {"menu_difficulty_easy", "m42", true},
        {"menu_difficulty_normal", "m43", true}, {"menu_difficulty_difficult", "m44", true},
        {"menu_survival_mode", "m47", true},    {"menu_difficulty_back", "m45", true},
        {"menu_network2", "", true},            {"menu_network_network", "m41", true},
        {"menu_network_i", "m43", true},        {"menu_network_back", "m46", true},
        {"halloffame_button", "m48", false},    {"menu_cursor", "f0", false},
    };
    for (const Button& b : buttons) {
        ExpectSprite(s, {b.name, b.behaviour, NAN, NAN, b.hidden ? 1 : 0, b.hidden ? 0 : 1});
        // The pointer and the title are left out because only the real buttons must have exactly
        // two animations.
        if (std::string(b.name) != "menu_cursor" && std::string(b.name) != "menu_game_name") {
            EXPECT_EQ(FindEntry(s, FindSprite(s, b.name)->spriteData)->animations.size(), 2u) << b.name;
        }
    }
    // The table has 18 different names and each was looked up above, so this count leaves no room
    // for a sprite that the table lacks. A new menu sprite needs a row there and a new number
    // here.
    EXPECT_EQ(s.sprites.size(), 18u);
    EXPECT_NE(FindText(s, "version"), nullptr);
    EXPECT_NE(FindText(s, "zwcpright"), nullptr);
    EXPECT_EQ(SoundNames(s), std::set<std::string>{"mclick"});
}

TEST(LevelContentTest, PagesEndPagesAndTheOpening) {
    struct PageButton {
        const char* level;
        const char* sprite;
        int machine;
    };
    // Machines are chosen by the page a button leads to, not by the button: 31 serves "next" on
    // instruct1 and "previous" on instruct3, the two neighbours of instruct2. On page n, "next" is
    // 30 + n and "previous" 28 + n, and 36 serves the buttons back to the menu.
    const PageButton buttons[] = {
        {"instruct1", "next", 31},     {"instruct1", "backtomenu", 36}, {"instruct2", "next", 32},
        {"instruct2", "previous", 30}, {"instruct3", "next", 33},       {"instruct3", "previous", 31},
        {"instruct4", "next", 34},     {"instruct4", "previous", 32},   {"instruct5", "next", 35},
        {"instruct5", "previous", 33}, {"instruct6", "previous", 34},   {"instruct6", "backtomenu", 36},
        {"story", "back", 36},         {"halloffameinfo", "backtomenu", 36},
    };
    for (const PageButton& b : buttons) {
        SCOPED_TRACE(b.level);
        const SceneFile& s = Scene(b.level);
        ExpectSprite(s, {b.sprite, "m" + std::to_string(b.machine), NAN, NAN, 0, 1});
        ExpectSprite(s, {"instruct1cursor", "f0"});
        EXPECT_EQ(SoundNames(s), std::set<std::string>{"mclick"});
        EXPECT_FALSE(FindText(s, "page_text")->stringValue.empty());
    }
    for (const char* level : {"End_Game_Normal", "End_Game_Easy", "End_Game_Difficult", "End_Game_Lose", "End_Game_Surv",
                              "End_Game_Lose100", "End_Game_Surv100", "End_Game_Hax"}) {
        SCOPED_TRACE(level);
        const SceneFile& s = Scene(level);
        ExpectSprite(s, {"invis", "f100", NAN, NAN, 0});
        // The same function that the boards use for score_actual.
        ExpectText(s, "score_value", "f53");
        EXPECT_TRUE(s.sounds.empty());
    }
    EXPECT_NE(FindText(Scene("End_Game_Hax"), "end_message")->stringValue.find("illegal tower formation"),
              std::string::npos);

    const SceneFile& s = Scene("Opening");
    EXPECT_EQ(s.maps[0].name, "blackbg");
    // This behaviour belongs to the background map, not to a sprite, so a search through the
    // sprites does not find it.
    EXPECT_EQ(Short(s.maps[0].behavior), "f107");
    EXPECT_TRUE(s.sounds.empty());
    EXPECT_TRUE(s.texts.empty());
    const SpriteFacts cards[] = {{"tyk", "", 370, 300, 0, 1},
                                 {"tyk2", "", 340, 250, 0, 1},
                                 {"why", "", 340, 550, 0, 1},
                                 {"qv", "", 285, 300, 0, 1, 1.5f},
                                 {"zwcpright", "", 1, 587, 0, 1}};
    for (const SpriteFacts& c : cards) {
        ExpectSprite(s, c);
        const SpriteRecord* r = FindSprite(s, c.name);
        EXPECT_EQ(r->animation, 0u);
        const SpriteDataEntry* e = FindEntry(s, r->spriteData);
        // The number of animations is asserted before they are indexed. They alternate between a
        // single still frame and a run of ten, and each run loops at its last frame, index 9.
        ASSERT_EQ(e->animations.size(), 4u) << c.name;
        EXPECT_EQ(e->animations[0].frames.size(), 1u);
        EXPECT_EQ(e->animations[1].frames.size(), 10u);
        EXPECT_EQ(e->animations[2].frames.size(), 1u);
        EXPECT_EQ(e->animations[3].frames.size(), 10u);
        EXPECT_EQ(e->animations[1].loopFrame, 9);
        EXPECT_EQ(e->animations[3].loopFrame, 9);
    }
    ExpectSprite(s, {"controller", "m74", 0, 0, 0, 0, NAN, 1});
    EXPECT_EQ(FindSprite(s, "controller")->variableCount, 1u);
    // All ten slides must use Slide1's graphics entry and differ only in the animation they start
    // on, 0 for Slide1 up to 9 for Slide10.
    std::uint32_t shared = FindSprite(s, "Slide1")->spriteData;
    for (int k = 1; k <= 10; ++k) {
        // The slides wait inactive at 770, just under the 768-pixel view, but are already marked
        // visible.
        ExpectSprite(s, {"Slide" + std::to_string(k), "", 0, 770, 1, 1, 1.5f});
        const SpriteRecord* r = FindSprite(s, "Slide" + std::to_string(k));
        EXPECT_EQ(r->spriteData, shared);
        EXPECT_EQ(r->animation, static_cast<std::uint32_t>(k - 1));
        EXPECT_EQ(r->dx, 0);
        EXPECT_EQ(r->dy, -1);
        const FrameRecord& f = FindEntry(s, shared)->animations[k - 1].frames[0];
        // Each slide's first frame must cover the whole 1024 by 768 view; larger is allowed.
        EXPECT_GE(f.width, 1024);
        EXPECT_GE(f.height, 768);
    }
}

}  // namespace
