/*
 * Builds game files in memory and runs the three read passes over them: a well-formed file, one
 * with empty definition tables, and a row of damaged ones. Bytes writes the fields, Open makes
 * them the global GameFileStream, and ReadAll fills the engine globals that the tests check. SetUp
 * supplies function tables and TheGame before a read, and TearDown drops what the read left
 * behind.
 */
#include <gtest/gtest.h>

#include "engine/frame/display/Display.h"

#include <cstring>

#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/MovementPattern.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Stream.h"
#include "engine/core/Timer.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/GameFile.h"
#include "engine/frame/display/WindowState.h"
#include "engine/world/KelGame.h"

namespace {

void Behave(node*) {}
void Callback(GameNode*) {}

struct Bytes {
    std::vector<unsigned char> data;
    Bytes& u8(std::uint8_t v) {
        data.push_back(v);
        return *this;
    }
    // Lowest byte first: 768, which is 0x300, becomes 00 03 00 00.
    Bytes& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    // A four-byte length, then the characters with no terminator, so "Menu" takes 8 bytes and an
    // empty string is four zero bytes.
    Bytes& str(const std::string& s) {
        u32(static_cast<std::uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
};

class GameFileTest : public testing::Test {
protected:
    void SetUp() override {
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(2);
        // Both slots hold the same function, so a check against them tells a resolved index from a
        // null one, but not slot 0 from slot 1.
        BehaviorFunctionTable[0] = BehaviorFunctionTable[1] = &Behave;
        // The last valid index, not the count: 1 for two entries. The definition tables follow the
        // same rule, with -1 for an empty one.
        BehaviorFunctionLastIndex = 1;
        LevelCallbackTable = AllocateFunctionTable<LevelCallback>(8);
        for (int i = 0; i < 8; ++i) LevelCallbackTable[i] = &Callback;
        TheGame = new KelGame();
    }
    void TearDown() override {
        CloseGameFileStream();
        LevelList.Clear();
        delete TheGame;
        TheGame = nullptr;
        FreeDefinitionTables();
        FreeFunctionTables();
    }
    // A small game file: display header, two timers, three state machines
    // (machine 0 nests machine 2, whose record comes later), no path machine,
    // one movement pattern, a game behaviour, three level records (the last
    // repeating a number), the window title and no user-data class.
    static Bytes Fixture() {
        Bytes b;
        b.u32(1024).u32(768).u32(32).u8(0).u8(0);
        b.u32(2);
        b.i32(1).u32(60).u32(0).u8(1).u32(1);
        b.i32(-1).u32(250).u32(1).u8(1).u32(0);
        b.u32(3);
        b.u32(1).i32(-1).i32(2).u32(0).u32(0);
        b.u32(0).u32(0);
        // Two states, and the closing 1 is the initial state. Machine 0 above names this machine
        // as its nested one, by index 2.
        b.u32(2).i32(-1).i32(-1).u32(1).u32(1).i32(-1).u8(1).i32(-1).i32(-1).u32(0).u32(1);
        b.u32(0);
        b.u32(1).str("MonsterPath").u32(1).i32(-2).i32(453);
        b.u32(2).u32(0).u32(1).u8(1).u32(0).u32(0).u8(1);
        b.u32(3);
        b.u32(1).str("Opening").i32(0).i32(1).i32(2).i32(3).str("");
        b.u32(2).str("Menu").i32(4).i32(5).i32(6).i32(99).str("Menu");
        b.u32(2).str("Twin").i32(0).i32(0).i32(0).i32(0).str("Twin");
        b.str("").i32(-1);
        return b;
    }
    static void Open(const std::vector<unsigned char>& bytes) {
        // Lets go of an earlier stream before the global pointer is overwritten; release() then
        // leaves the new one to GameFileStream, which the next Open or TearDown closes.
        CloseGameFileStream();
        GameFileStream = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size())).release();
    }
    // The passes share one stream and each starts where the one before stopped, so their order is
    // the order of the file.
    static void ReadAll() {
        ReadDisplaySettings();
        ReadDefinitionTables();
        ReadGameLevels();
    }
};

TEST_F(GameFileTest, ReadsEveryPassOfASmallFile) {
    const Bytes file = Fixture();
    Open(file.data);
    ReadAll();
    // Holds only if the passes together consumed the whole fixture, so a field read at the wrong
    // width tends to show up here.
    EXPECT_TRUE(GameFileStream->AtEnd());
    EXPECT_EQ(GameFileDisplaySettings.width, 1024u);
    EXPECT_EQ(GameFileDisplaySettings.bitsPerPixel, 32u);
    // The header's mode is the display's.
    EXPECT_EQ(ScreenWidth, 1024u);
    EXPECT_EQ(ScreenHeight, 768u);
    EXPECT_EQ(ScreenSaverMode, 0);
    ASSERT_EQ(TimerLastIndex, 1);
    EXPECT_EQ(TimerTable[0]->function, BehaviorFunctionTable[1]);
    EXPECT_EQ(TimerTable[0]->counter, 60u);
    EXPECT_EQ(TimerTable[1]->unit, 1u);
    EXPECT_EQ(TimerTable[1]->repeat, 0u);
    ASSERT_EQ(StateMachineLastIndex, 2);
    EXPECT_EQ(StateMachineTable[0]->states[0].nested, StateMachineTable[2]);
    EXPECT_EQ(StateMachineTable[2]->GetStateCount(), 2);  // filled by its own later record
    EXPECT_EQ(StateMachineTable[2]->GetInitialState(), 1);
    EXPECT_EQ(PathStateMachineLastIndex, -1);
    ASSERT_EQ(MovementPatternLastIndex, 0);
    EXPECT_TRUE(MovementPatternTable[0]->GetName().Equals("MonsterPath"));
    EXPECT_EQ(TheGame->behavior.GetEntryCount(), 2);
    // The twin's number is taken: two levels, in reverse file order.
    ASSERT_EQ(LevelList.GetCount(), 2u);
    // Records number levels from 1 and the lookup from 0, so the record written with 1 is level 0.
    GameNode* opening = FindLevelByNumber(0);
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->name.Equals("Opening"));
    EXPECT_TRUE(opening->sceneFileName == DataFolder + "Opening");  // empty: the level's name
    EXPECT_EQ(opening->onExit, &Callback);
    GameNode* menu = FindLevelByName("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->onUnload, nullptr);  // index 99 is outside the table
    EXPECT_EQ(FindLevelByName("Twin"), nullptr);
}

TEST_F(GameFileTest, EmptyTablesLeaveEntriesThatNameThemIgnored) {
    Bytes b;
    b.u32(640).u32(480).u32(32).u8(1).u8(1);
    b.u32(0).u32(0).u32(0).u32(0);
    // Three behaviour entries: the first two name entry 0 of tables that are empty and are dropped
    // without a fatal error, while the last names function 1, which SetUp provides.
    b.u32(3).u32(1).u32(0).u8(1).u32(2).u32(0).u8(1).u32(0).u32(1).u8(1);
    b.u32(0).str("Title").i32(-1);
    Open(b.data);
    ReadAll();
    EXPECT_EQ(TimerLastIndex, -1);
    EXPECT_EQ(StateMachineLastIndex, -1);
    EXPECT_EQ(MovementPatternLastIndex, -1);
    EXPECT_EQ(TheGame->behavior.GetEntryCount(), 1);  // only the function
    EXPECT_EQ(GameFileDisplaySettings.windowed, 1);
    EXPECT_EQ(ScreenSaverMode, 1);
    // TearDown doesn't reset this global, so the value read from the file would otherwise stay set
    // for later tests.
    ScreenSaverMode = 0;
}

TEST_F(GameFileTest, DamagedFilesEndTheProgramWithAClearMessage) {
    const Bytes file = Fixture();
    // Cuts inside every pass, and absurd counts.
    std::vector<std::vector<unsigned char>> bad;
    // The fixture is 301 bytes long: 3 falls inside the width, 14 just before the timer count, 30
    // inside the first timer, and the last cut inside the final class index.
    for (std::size_t cut : {3ul, 14ul, 30ul, 60ul, 100ul, 140ul, 180ul, file.data.size() - 3})
        bad.push_back({file.data.begin(), file.data.begin() + static_cast<long>(cut)});
    auto absurd = file.data;
    // The header takes bytes 0 to 13 (three u32 and two u8), so the count starts at 14. Setting
    // its two low bytes turns 2 into 65535, far more timers than the file has bytes for.
    absurd[14] = 0xFF;  // timer count
    absurd[15] = 0xFF;
    bad.push_back(absurd);
    auto pathName = file.data;
    // As long as the name it replaces, so the length written before it still fits and only the
    // text can be the cause of the refusal.
    const char traversal[] = "../x";
    auto at = std::search(pathName.begin(), pathName.end(), std::begin("Menu") + 0, std::begin("Menu") + 4);
    at = std::search(at + 4, pathName.end(), std::begin("Menu") + 0, std::begin("Menu") + 4);  // its scene name
    std::copy(traversal, traversal + 4, at);
    bad.push_back(pathName);
    for (const auto& bytes : bad) {
        // A read that fails halfway leaves tables partly filled, so each input gets a fresh set.
        // The last SetUp is paired with the TearDown that gtest runs after the test.
        TearDown();
        SetUp();
        Open(bytes);
        try {
            ReadAll();
            // Reached only when ReadAll returns normally, since a fatal error arrives here as an
            // exception.
            ADD_FAILURE() << "no fatal error for " << bytes.size() << " bytes";
        } catch (const platform::FatalErrorRaised& e) {
            EXPECT_EQ(e.caption(), "Exit error.");
            EXPECT_NE(e.text().find("The game file KelGame is corrupt"), std::string::npos) << e.text();
        }
    }
}

}  // namespace
