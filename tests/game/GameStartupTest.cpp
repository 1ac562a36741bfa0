// The game's start-up callbacks over the game file the build made: the
// tables at their sizes, the game file read through them, the 23 levels with
// their callbacks, and a level started from its compiled scene.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachine.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/platform/ResourcePack.h"
#include "engine/world/GameFile.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"
#include "game/GameCallbacks.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/Hpdata.h"
#include "game/LevelCallbacks.h"
#include "game/VariableArray.h"
#include "support/BuiltContent.h"
#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"

namespace {

std::vector<std::uint8_t> ReadBuilt(const std::string& relative) {
    std::ifstream in(std::string(QUORVEL_CONTENT_DIR) + "/" + relative, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every bitmap and sound the build made, as the game's executable embeds them,
// so a level's whole scene (maps included) can start.
void RegisterBuiltArt() { RegisterBuiltContent({"BITMAP", "WAVE"}); }

class GameStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::uint8_t> game = ReadBuilt("KELGAME");
        ASSERT_FALSE(game.empty()) << "the build made no KELGAME";
        platform::RegisterResource("RCDATA", "KELGAME", game);
    }
    void TearDown() override {
        CloseGameFileStream();
        LevelList.Clear();
        delete TheGame;
        TheGame = nullptr;
        CurrentLevel = nullptr;
        FreeDefinitionTables();
        FreeFunctionTables();
        platform::UnregisterResource("RCDATA", "KELGAME");
        platform::UnregisterResource("RCDATA", "MENU");
    }

    // Callbacks 1 to 5 as the engine entry runs them.
    void StartUp() {
        GameCallbackSlots slots;
        FillGameCallbackSlots(slots);
        slots.SetAssetPaths();
        slots.OpenGameFile();
        slots.ReadGameHeader();
        slots.RegisterFunctionTables();
        TheGame = new KelGame();
        slots.LoadGameDefinition();
        CloseGameFileStream();
    }
};

TEST_F(GameStartupTest, SlotsHoldTheNineCallbacksAndTheRootsTheDevelopmentFolder) {
    GameCallbackSlots slots;
    FillGameCallbackSlots(slots);
    EXPECT_EQ(slots.SetAssetPaths, &SetAssetPaths);
    EXPECT_EQ(slots.OpenGameFile, &OpenGameFile);
    EXPECT_EQ(slots.ReadGameHeader, &ReadGameHeader);
    EXPECT_EQ(slots.RegisterFunctionTables, &RegisterFunctionTables);
    EXPECT_EQ(slots.LoadGameDefinition, &LoadGameDefinition);
    EXPECT_EQ(slots.OnEngineReady, &OnEngineReady);
    EXPECT_EQ(slots.OnEngineShutdown, &OnEngineShutdown);
    EXPECT_EQ(slots.SaveGameVariables, &SaveGameVariables);
    EXPECT_EQ(slots.LoadGameVariables, &LoadGameVariables);

    const String artBefore = ArtAssetsRoot, dataBefore = DataRoot;
    SetAssetPaths();
    EXPECT_STREQ(ArtAssetsRoot.c_str(), "Y:\\Quorvel v1.0\\KelFiles\\Codename tyk - v1.0");
    EXPECT_STREQ(DataRoot.c_str(), "Y:\\Quorvel v1.0\\KelFiles\\Codename tyk - v1.0");
    ArtAssetsRoot = artBefore;
    DataRoot = dataBefore;
}

TEST_F(GameStartupTest, StartUpReadsTheGameFileThroughFullTables) {
    StartUp();
    EXPECT_EQ(GameFileDisplaySettings.width, 1024u);
    EXPECT_EQ(GameFileDisplaySettings.height, 768u);
    EXPECT_EQ(GameFileDisplaySettings.bitsPerPixel, 32u);
    EXPECT_EQ(GameFileDisplaySettings.windowed, 0);
    EXPECT_EQ(GameFileDisplaySettings.screenSaver, 0);

    EXPECT_EQ(FunctionTableSize(StateMachineFunctionTable), 834u);
    EXPECT_EQ(FunctionTableSize(LevelCallbackTable), 92u);
    EXPECT_EQ(FunctionTableSize(BehaviorFunctionTable), 121u);
    EXPECT_EQ(FunctionTableSize(UserDataClassTable), 1u);
    EXPECT_EQ(BehaviorFunctionLastIndex, 120);
    EXPECT_EQ(UserDataClassLastIndex, 0);
    auto* prototype = dynamic_cast<hpdata*>(GetUserDataPrototype(0));
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->hp, 10000u);
    std::unique_ptr<node> clone(CloneUserData(0));
    EXPECT_NE(dynamic_cast<hpdata*>(clone.get()), nullptr);
    EXPECT_EQ(CloneUserData(1), nullptr);

    // The game file's definitions, read after the tables were made.
    EXPECT_EQ(StateMachineLastIndex, 74);
    EXPECT_EQ(TimerLastIndex, 4);
    EXPECT_EQ(PathStateMachineLastIndex, -1);
    EXPECT_EQ(MovementPatternLastIndex, 0);

    // 23 levels, each with the four callbacks of its table entries.
    ASSERT_EQ(LevelList.GetCount(), 23u);
    const char* names[23] = {"Opening", "Menu", "Main_Game", "Main_Game_Easy", "Main_Game_Difficult",
                             "Survival_Mode", "Network", "End_Game_Normal", "End_Game_Easy", "End_Game_Difficult",
                             "End_Game_Lose", "End_Game_Surv", "End_Game_Lose100", "End_Game_Surv100",
                             "End_Game_Hax", "instruct1", "instruct2", "instruct3", "instruct4", "instruct5",
                             "instruct6", "story", "halloffameinfo"};
    for (int k = 0; k < 23; ++k) {
        SCOPED_TRACE(names[k]);
        GameNode* level = FindLevelByNumber(k);
        ASSERT_NE(level, nullptr);
        EXPECT_STREQ(level->name.c_str(), names[k]);
        EXPECT_EQ(level->onLoad, &OnLoadLevel);
        EXPECT_EQ(level->onStart, k == 0 ? &OnStartOpening : &OnStartLevel);
        EXPECT_EQ(level->onExit, k == 0 ? &OnExitOpening : &OnExitLevel);
        EXPECT_EQ(level->onUnload, &OnUnloadLevel);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(GetLevelCallback(4 * k + c) != nullptr, true);
    }
    EXPECT_EQ(GetLevelCallback(92), nullptr);
    // The families' machines: every state and every guarded transition of
    // the game file found a function of its kind at its index (the walkers,
    // the placement spot, the upgrades and the slow chain).
    for (const std::int32_t n : {0, 1, 2, 5, 6, 13, 21, 22, 23}) {
        SCOPED_TRACE("state machine " + std::to_string(n));
        const StateMachine* machine = StateMachineTable[n];
        ASSERT_NE(machine, nullptr);
        for (const State& state : machine->states) {
            EXPECT_NE(state.function, nullptr);
            for (const Transition& t : state.transitions) EXPECT_TRUE(t.always || t.condition != nullptr);
        }
    }
    // The menu and page buttons and the opening: every guarded transition
    // found its condition, and every state its function except the Idle and
    // Hover states that the page buttons and the hall-of-fame button leave
    // without one.
    for (std::int32_t n = 28; n <= 74; n = n == 48 ? 74 : n + 1) {
        SCOPED_TRACE("state machine " + std::to_string(n));
        const StateMachine* machine = StateMachineTable[n];
        ASSERT_NE(machine, nullptr);
        std::size_t withFunction = 0;
        for (const State& state : machine->states) {
            withFunction += state.function != nullptr;
            for (const Transition& t : state.transitions) EXPECT_TRUE(t.always || t.condition != nullptr);
        }
        const bool pageButton = (n >= 30 && n <= 36) || n == 48;
        EXPECT_EQ(withFunction, n == 74 ? 31u : pageButton ? 1u : 3u);
    }
    // Their behaviour functions: the pointer, the monsters' deaths and
    // exits, the probe's, the survival re-entry, the bursts' particles and
    // the opening's skip key.
    std::vector<std::int32_t> behaviours = {0, 83, 84, 103, 104, 107};
    for (std::int32_t i = 1; i <= 20; ++i) behaviours.push_back(i);
    for (std::int32_t i = 63; i <= 82; ++i) behaviours.push_back(i);
    for (std::int32_t i = 111; i <= 120; ++i) behaviours.push_back(i);
    for (const std::int32_t i : behaviours) EXPECT_NE(GetBehaviorFunction(i), nullptr) << i;
    EXPECT_EQ(GetBehaviorFunction(121), nullptr);
}

// The towers' machines (the proximity animations and the blade) and
// behaviours, and the timekeeping: among them the members no object of the
// content carries, which the play-throughs never reach.
TEST_F(GameStartupTest, TheTowerEffectsAndTheTimekeepingFillTheirSlots) {
    StartUp();
    for (const std::int32_t n : {7, 8, 11, 26}) {
        SCOPED_TRACE("state machine " + std::to_string(n));
        const StateMachine* machine = StateMachineTable[n];
        ASSERT_NE(machine, nullptr);
        for (std::size_t s = 0; s < machine->states.size(); ++s) {
            // The blade's flight has no state function of its own.
            if (n != 26 || s != 0) EXPECT_NE(machine->states[s].function, nullptr) << "state " << s;
            for (const Transition& t : machine->states[s].transitions) EXPECT_NE(t.condition, nullptr);
        }
    }
    for (const std::int32_t i : {87, 90, 91, 92, 94, 95, 97, 98, 99, 101, 102, 110})
        EXPECT_NE(GetBehaviorFunction(i), nullptr) << i;
}

TEST_F(GameStartupTest, RegisteringAgainStartsFromFreshTables) {
    StartUp();
    CloseGameFileStream();
    OpenGameFile();
    ReadGameHeader();
    FreeDefinitionTables();
    RegisterFunctionTables();
    EXPECT_EQ(FunctionTableSize(BehaviorFunctionTable), 121u);
    EXPECT_NE(dynamic_cast<hpdata*>(GetUserDataPrototype(0)), nullptr);
    EXPECT_EQ(StateMachineLastIndex, 74);
}

// The world the frame installs: the sprite graphics come from the level's
// open scene file.
struct SceneFileWorld : SpriteWorld {
    Stream* SceneStream() override { return SceneFileStream; }
    const char* SceneFileName(GameNode* level) override { return level->sceneFileName.c_str(); }
};

// OnLoad of a level reads the sprite graphics at the start of its scene.
TEST_F(GameStartupTest, LevelStartReadsItsSpriteGraphics) {
    RegisterBuiltArt();
    SceneFileWorld world;
    SetSpriteWorld(&world);
    struct Restore {
        ~Restore() { SetSpriteWorld(nullptr); }
    } restore;
    StartUp();
    const std::vector<std::uint8_t> menu = ReadBuilt("scenes/MENU");
    ASSERT_FALSE(menu.empty());
    platform::RegisterResource("RCDATA", "MENU", menu);
    GameNode* level = FindLevelByName("Menu");
    ASSERT_NE(level, nullptr);
    CurrentLevel = level;
    level->Start();
    // The pointer, the title and sixteen buttons, each button plain and lit.
    ASSERT_NE(FindAnimation(0, 0), nullptr);
    ASSERT_NE(FindAnimation(17, 1), nullptr);
    EXPECT_EQ(FindAnimation(18, 0), nullptr);
    level->ClearContents();
}

// Every level's compiled sprite graphics read through the engine's reader.
TEST_F(GameStartupTest, EveryLevelsSpriteGraphicsRead) {
    RegisterBuiltArt();
    SceneFileWorld world;
    SetSpriteWorld(&world);
    struct Restore {
        ~Restore() { SetSpriteWorld(nullptr); }
    } restore;
    StartUp();
    for (std::int32_t k = 0; k < 23; ++k) {
        GameNode* level = FindLevelByNumber(k);
        ASSERT_NE(level, nullptr);
        SCOPED_TRACE(level->name.c_str());
        std::string resource = level->name.str();
        for (char& c : resource) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::vector<std::uint8_t> scene = ReadBuilt("scenes/" + resource);
        ASSERT_FALSE(scene.empty());
        platform::RegisterResource("RCDATA", resource.c_str(), scene);
        CurrentLevel = level;
        level->Start();
        const Animation* zero = FindAnimation(0, 0);
        ASSERT_NE(zero, nullptr);
        EXPECT_NE(FindFrame(0, 0, 0), nullptr);
        level->ClearContents();
        CurrentLevel = nullptr;
        platform::UnregisterResource("RCDATA", resource.c_str());
    }
}

TEST(VariableArrayTest, AtGivesTheSpritesVariableOrAScratchZero) {
    Sprite sprite;
    sprite.SetVariableCount(2);
    VariableArray::At(&sprite, 1).SetInt(7);
    EXPECT_EQ(VariableArray::At(&sprite, 1).ToInt(), 7);
    EXPECT_EQ(&VariableArray::At(&sprite, 1), sprite.GetVariable(1));
    Variable& beyond = VariableArray::At(&sprite, 2);
    EXPECT_EQ(beyond.ToInt(), 0);
    beyond.SetInt(9);
    EXPECT_EQ(VariableArray::At(&sprite, -1).ToInt(), 0);
    node notASprite;
    EXPECT_EQ(VariableArray::At(&notASprite, 0).ToInt(), 0);
}

}  // namespace

namespace {

std::unique_ptr<ApplicationGame> NoGame() { return nullptr; }

// The game takes the engine's slots only once the level code can make the
// game object; before that the program keeps the engine's own level.
TEST(InstallGameCallbacksTest, FillsTheSlotsOnlyWithAGameObjectFactory) {
    const ApplicationGameFactory before = GetApplicationGameFactory();
    SetApplicationGameFactory(nullptr);
    GameCallbackSlots empty;
    InstallGameCallbacks(empty);
    EXPECT_EQ(empty.SetAssetPaths, nullptr);
    EXPECT_EQ(empty.LoadGameVariables, nullptr);

    SetApplicationGameFactory(&NoGame);
    GameCallbackSlots filled;
    InstallGameCallbacks(filled);
    EXPECT_EQ(filled.SetAssetPaths, &SetAssetPaths);
    EXPECT_EQ(filled.OnEngineShutdown, &OnEngineShutdown);
    EXPECT_EQ(filled.LoadGameVariables, &LoadGameVariables);
    SetApplicationGameFactory(before);
}

}  // namespace
