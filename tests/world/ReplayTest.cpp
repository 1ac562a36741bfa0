/*
 * Drives the game's recording and replay through its request flags and checks what comes back.
 * Recording asks for a start save and then collects input frames; replaying writes a return save,
 * loads the start save, hands the frames out one by one and finally asks for the return save to be
 * loaded. Saves and loads are only requested by these calls, so a test must call Frame() before it
 * can see their effect. The global mouse variable serves as the marker of the restored state: 5 at
 * the recording, 9 or 11 later.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Files.h"
#include "tests/world/LevelFixture.h"

using namespace level_test;

namespace {

struct Input {
    std::vector<std::uint8_t> keys;
    std::uint8_t flags;
    MouseMoveRecord move;
};

class ReplayTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        GoTo(3);
        // Set before Record() runs, so the start save holds 5 and a later 5 proves that this save
        // was loaded.
        G().mouse = 5;
    }
    // Carries out the pending save and load requests only; no input is polled and no game frame
    // runs, so the marker changes only through a load.
    void Frame() { TheGame->RunPendingRequests(); }
    // F1, three frames of input, F2.
    void Record() {
        TheGame->StartRecording();
        Frame();  // the start save
        // A failed ASSERT leaves Record() but not the test that called it, which would go on
        // without a recording.
        ASSERT_TRUE(std::filesystem::exists(platform::ToHostPath(KelGame::StartSavePath().str())));
        // StartRecording's save request clears the flag; the frame's polls run after it.
        TheGame->recording = 1;
        for (const Input& in : Inputs()) TheGame->RecordFrame(in.keys, in.flags, in.move);
        TheGame->StopRecording();
    }
    // The frames hold two keys, none and one, so a replay that shifts keys between frames of
    // different length is noticed.
    static std::vector<Input> Inputs() {
        return {{{0x1E, 0x20}, 1, {3, -2, 0}}, {{}, 4, {1, 0, 0}}, {{0x39}, 0, {0, 0, 120}}};
    }
    // Drains the replay. The call that finds no frame left returns false, ends the replay and
    // requests the return save, which the next Frame() loads.
    std::vector<Input> Replayed() {
        std::vector<Input> out;
        Input in;
        while (TheGame->TakeReplayFrame(false, &in.keys, &in.flags, &in.move)) out.push_back(in);
        return out;
    }
};

// Lets EXPECT_EQ compare whole vectors of frames.
bool operator==(const Input& a, const Input& b) {
    return a.keys == b.keys && a.flags == b.flags && a.move.x == b.move.x && a.move.y == b.move.y &&
           a.move.wheel == b.move.wheel;
}

TEST_F(ReplayTest, RecordThenReplayReproducesTheFramesAndReturns) {
    Record();
    G().mouse = 9;  // the state when the replay starts
    TheGame->ReplayRecording(false);
    Frame();        // writes the return save, loads the start save
    EXPECT_TRUE(TheGame->replaying);
    EXPECT_EQ(G().mouse, 5);
    EXPECT_EQ(Replayed(), Inputs());
    EXPECT_FALSE(TheGame->replaying);
    Frame();        // back to the state of the replay's start
    EXPECT_EQ(G().mouse, 9);
    EXPECT_TRUE(dialogs_.Errors().empty());
}

TEST_F(ReplayTest, AReplayKeepsItsReturnSave) {
    Record();
    G().mouse = 9;
    TheGame->ReplayRecording(false);
    Frame();
    TheGame->ReplayRecording(false);  // F3 again during the replay
    // A second return save would be taken from the replayed state, with 5 in it, and overwrite the
    // 9 to go back to.
    EXPECT_FALSE(TheGame->savePending);
    Input in;
    ASSERT_TRUE(TheGame->TakeReplayFrame(false, &in.keys, &in.flags, &in.move));
    EXPECT_FALSE(TheGame->TakeReplayFrame(true, nullptr, nullptr, nullptr));  // F4 ends it
    Frame();
    EXPECT_EQ(G().mouse, 9);
}

TEST_F(ReplayTest, ReplayFileRoundTripAndReplayFromFile) {
    Record();
    const std::string rep = Path("run.rep");
    ASSERT_TRUE(TheGame->SaveReplay(rep.c_str()));
    // The start save travels beside the replay as a companion with the same base name.
    EXPECT_TRUE(std::filesystem::exists(Path("run.sar")));
    InputRecording read;
    ASSERT_TRUE(ReadReplayFile(rep.c_str(), &read));
    EXPECT_EQ(read.Keys(), CurrentLevel->recording.Keys());
    EXPECT_EQ(read.MouseFlagsArray(), CurrentLevel->recording.MouseFlagsArray());
    ASSERT_EQ(read.MouseMoves().size(), 3u);
    EXPECT_EQ(read.MouseMoves()[2].wheel, 120);
    // On another level the recording is refused: it belongs to level 3.
    GoTo(2);
    G().mouse = 11;
    dialogs_.Answer(rep);
    TheGame->LoadReplayDialog();
    Frame();
    EXPECT_FALSE(TheGame->replaying);
    EXPECT_EQ(CurrentLevel, Level(2));
    EXPECT_EQ(G().mouse, 11);
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_EQ(dialogs_.Errors()[0].second, "Error loading replay file.");
    // Play on, then replay from the file on its own level.
    GoTo(3);
    // Drops the error of the refused load, so the last check sees only errors of this second
    // attempt.
    dialogs_.ClearLog();
    G().mouse = 11;
    dialogs_.Answer(rep);
    TheGame->LoadReplayDialog();
    Frame();
    EXPECT_EQ(CurrentLevel, Level(3));
    EXPECT_EQ(G().mouse, 5);
    EXPECT_EQ(Replayed(), Inputs());
    Frame();
    EXPECT_EQ(CurrentLevel, Level(3));
    EXPECT_EQ(G().mouse, 11);
    EXPECT_TRUE(dialogs_.Errors().empty());
}

TEST_F(ReplayTest, NothingRecordedWritesNothing) {
    EXPECT_FALSE(TheGame->SaveReplay(Path("none.rep").c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("none.rep")));
    TheGame->ReplayRecording(false);
    EXPECT_FALSE(TheGame->replaying);
}

TEST_F(ReplayTest, BadReplayFilesAreReportedAndChangeNothing) {
    Record();
    const std::string rep = Path("run.rep");
    ASSERT_TRUE(TheGame->SaveReplay(rep.c_str()));
    const auto repBytes = FileBytes("run.rep");
    const auto sarBytes = FileBytes("run.sar");
    const auto startSave = dir_.Read("gamesavestartrecording.sat");
    struct Case {
        const char* what;
        std::vector<unsigned char> rep, sar;
    };
    // Both helpers take their bytes by value, so the good files stay intact for the other cases.
    auto cut = [](std::vector<unsigned char> b, std::size_t n) {
        b.resize(n);
        return b;
    };
    auto badTag = [](std::vector<unsigned char> b) {
        b[2] = 'X';
        return b;
    };
    auto unequal = repBytes;
    // From the end, the file holds three 12-byte mouse moves, their 4-byte count, three flag bytes
    // and the flags' 4-byte count. The new flag goes in just before the moves' count, 40 bytes
    // from the end.
    unequal.insert(unequal.end() - 3 * 12 - 4, 0);  // one more mouse flag than frames
    // The low byte of the flag count, 47 bytes before the old end, goes from 3 to 4. It lies ahead
    // of the insertion, so the old size still finds it.
    unequal[repBytes.size() - 3 * 12 - 4 - 3 - 4] = 4;
    const std::vector<Case> cases = {
        {"replay tag", badTag(repBytes), sarBytes},
        {"replay cut short", cut(repBytes, repBytes.size() - 5), sarBytes},
        {"replay counts disagree", unequal, sarBytes},
        {"companion tag", repBytes, badTag(sarBytes)},
        {"companion cut short", repBytes, cut(sarBytes, sarBytes.size() / 2)},
        {"companion missing", repBytes, {}},
    };
    GoTo(2);
    G().mouse = 11;
    for (const Case& c : cases) {
        dir_.Write("x.rep", c.rep);
        // Removes the companion of the case before; otherwise the missing-companion case would
        // find one.
        std::filesystem::remove(Path("x.sar"));
        if (!c.sar.empty()) dir_.Write("x.sar", c.sar);
        dialogs_.ClearLog();
        TheGame->StartReplayFromFile(Path("x.rep").c_str(), false);
        Frame();
        EXPECT_FALSE(TheGame->replaying) << c.what;
        EXPECT_FALSE(TheGame->loadPending) << c.what;
        EXPECT_EQ(CurrentLevel, Level(2)) << c.what;
        EXPECT_EQ(G().mouse, 11) << c.what;
        ASSERT_EQ(dialogs_.Errors().size(), 1u) << c.what;
        EXPECT_EQ(dialogs_.Errors()[0].second, "Error loading replay file.") << c.what;
        // The user's start save is not overwritten by a companion that failed.
        EXPECT_EQ(dir_.Read("gamesavestartrecording.sat"), startSave) << c.what;
    }
}

TEST_F(ReplayTest, ReplayOfOneLevelIsNotPairedWithAnotherLevelsStartSave) {
    Record();     // level 3's frames and start save
    GoTo(2);
    // Replaces the start save with level 2's, while the frames stay with the level they were
    // recorded on.
    TheGame->StartRecording();
    Frame();      // level 2's start save, no frames kept
    GoTo(3);      // level 3 still holds its frames
    dialogs_.Answer(Path("mixed.rep"));
    TheGame->SaveReplayDialog();
    EXPECT_FALSE(std::filesystem::exists(Path("mixed.rep")));
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_EQ(dialogs_.Errors()[0].second, "Error saving replay file.");
}

TEST_F(ReplayTest, ReplayDialogsCheckTheExtension) {
    Record();
    // The extension check is case-sensitive: even .REP is refused.
    dialogs_.Answer(Path("run.REP"));
    TheGame->SaveReplayDialog();
    dialogs_.Answer(Path("run.txt"));
    TheGame->LoadReplayDialog();
    ASSERT_EQ(dialogs_.Errors().size(), 2u);
    EXPECT_EQ(dialogs_.Errors()[0].second, "Error saving replay file.");
    EXPECT_EQ(dialogs_.Errors()[1].second, "Error loading replay file.");
    // Request 0 was the save dialog, request 1 the load dialog.
    EXPECT_EQ(dialogs_.Requests()[1].filterName, "Load Replays (*.rep)");
    EXPECT_FALSE(TheGame->replaying);
}

TEST_F(ReplayTest, TemporarySavesAreDeletedWithTheGame) {
    Record();
    TheGame->ReplayRecording(false);
    Frame();
    ASSERT_TRUE(std::filesystem::exists(platform::ToHostPath(KelGame::ReturnSavePath().str())));
    // The game's destructor removes both temporary saves; the pointer is cleared so that nothing
    // later reaches the deleted game.
    delete TheGame;
    TheGame = nullptr;
    EXPECT_FALSE(std::filesystem::exists(platform::ToHostPath(KelGame::StartSavePath().str())));
    EXPECT_FALSE(std::filesystem::exists(platform::ToHostPath(KelGame::ReturnSavePath().str())));
}

}  // namespace
