/*
 * Checks the engine's process-wide globals: the asset folder paths, the game file stream, the
 * function tables and the game loop event. The tests assign globals directly and then call the
 * functions that read them, so everything here shares state and depends on the fixture's teardown
 * to put it back. Folder paths are strings built from the two roots, so BuildAssetFolderPaths has
 * to run again after a root changes.
 */
#include "engine/core/EngineGlobals.h"

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/platform/FatalSink.h"
#include "support/TempDir.h"

namespace {
// The table test only stores and compares the addresses of First and Last; it never calls them.
int calls = 0;
void First(node*) { ++calls; }
void Last(node*) { calls += 100; }

class Globals : public testing::Test {
protected:
    // Globals outlive the fixture, so a table or stream left behind would reach the next test; the
    // first lookup in the table test expects no table at all. The paths are rebuilt last because
    // they derive from the restored roots.
    void TearDown() override {
        FreeFunctionTables();
        CloseGameFileStream();
        ArtAssetsRoot = StartupDirectory;
        DataRoot = StartupDirectory;
        BuildAssetFolderPaths();
    }
};
}  // namespace

TEST_F(Globals, MissingRootsAreReplacedByTheStartupDirectory) {
    ASSERT_FALSE(StartupDirectory.IsEmpty());
    ArtAssetsRoot = "/no/such/art/root";
    DataRoot = "/no/such/data/root";
    ReplaceMissingAssetRoots();
    BuildAssetFolderPaths();
    EXPECT_STREQ(DataFolder.c_str(), (StartupDirectory + "\\Data\\").c_str());
    EXPECT_STREQ(ActorsFolder.c_str(), (StartupDirectory + "\\Art Assets\\Actors\\").c_str());
    EXPECT_STREQ(MapsFolder.c_str(), (StartupDirectory + "\\Art Assets\\Maps\\").c_str());
    EXPECT_STREQ(SfxFolder.c_str(), (StartupDirectory + "\\Art Assets\\Sounds\\SFX\\").c_str());
    EXPECT_STREQ(MusicFolder.c_str(), (StartupDirectory + "\\Art Assets\\Sounds\\Music\\").c_str());
}

TEST_F(Globals, GameFileStreamPrefersTheResourceThenTheDataFolder) {
    OpenGameFileStream("KelGame");
    ASSERT_NE(GameFileStream, nullptr);
    EXPECT_TRUE(GameFileStream->IsResource());

    TempDir dir;
    dir.Write("Data/OtherGame", {1, 2, 3});
    // This root exists, so ReplaceMissingAssetRoots keeps it, and the three-byte file is found
    // under its Data folder.
    DataRoot = dir.path().c_str();
    ReplaceMissingAssetRoots();
    BuildAssetFolderPaths();
    OpenGameFileStream("OtherGame");
    ASSERT_NE(GameFileStream, nullptr);
    EXPECT_FALSE(GameFileStream->IsResource());
    EXPECT_EQ(GameFileStream->Size(), 3u);

    EXPECT_THROW(OpenGameFileStream("Missing"), platform::FatalErrorRaised);
}

TEST_F(Globals, TableLookupsCheckBothBounds) {
    EXPECT_EQ(GetBehaviorFunction(0), nullptr) << "no table yet";
    // 121 slots make 0 to 120 the valid indexes, so -1 and 121 are the nearest misses on either
    // side.
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(121);
    BehaviorFunctionTable[0] = &First;
    BehaviorFunctionTable[120] = &Last;
    BehaviorFunctionLastIndex = 120;
    EXPECT_EQ(GetBehaviorFunction(-1), nullptr);
    EXPECT_EQ(GetBehaviorFunction(121), nullptr);
    EXPECT_EQ(GetBehaviorFunction(120), &Last);
    EXPECT_EQ(GetBehaviorFunction(5), nullptr) << "an unfilled slot is no function";
    BehaviorFunctionLastIndex = 500;  // a wrong highest index still cannot pass the table's end
    EXPECT_EQ(GetBehaviorFunction(300), nullptr);

    StateMachineFunctionTable = AllocateFunctionTable<AnyFunction>(834);
    EXPECT_EQ(GetStateMachineFunction(833), nullptr);
    EXPECT_EQ(GetStateMachineFunction(834), nullptr);
    EXPECT_EQ(GetStateMachineFunction(100000), nullptr);
    EXPECT_EQ(GetStateFunction(-1), nullptr);
    EXPECT_EQ(FunctionTableSize(StateMachineFunctionTable), 834u);

    LevelCallbackTable = AllocateFunctionTable<LevelCallback>(92);
    EXPECT_EQ(GetLevelCallback(92), nullptr);
    EXPECT_EQ(GetLevelCallback(-1), nullptr);

    UserDataClassTable = AllocateFunctionTable<node*>(1);
    UserDataClassTable[0] = new node();
    EXPECT_EQ(CloneUserData(0), nullptr) << "the highest index is still -1";
    UserDataClassLastIndex = 0;
    // The table keeps its own object; the clone is a separate one that the caller deletes.
    node* clone = CloneUserData(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, UserDataClassTable[0]);
    delete clone;
}

TEST_F(Globals, DefinitionsAreNoneUntilRead) {
    EXPECT_EQ(GetStateMachine(0), nullptr);
    EXPECT_EQ(GetTimer(0), nullptr);
    EXPECT_EQ(GetPathStateMachine(-1), nullptr);
    EXPECT_EQ(GetMovementPattern(0), nullptr);
}

TEST(GameLoopEvent, AutoResets) {
    GameLoopEvent().Set();
    // The first wait uses up the signal, so the second, also with a zero timeout, finds the event
    // unset.
    EXPECT_TRUE(eventGameLoop.Wait(0));
    EXPECT_FALSE(eventGameLoop.Wait(0));
}
