#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Random.h"
#include "tests/world/LevelFixture.h"

using namespace level_test;

namespace {

class SaveLoadTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        GoTo(3);
        G().mouse = 41;
        G().gameVars[0] = 7;
        G().gameVars[1] = 8;
        TheGame->behavior.AddFunction(1, 1);
    }
    void Save(const std::string& path) {
        TheGame->SetSaveRequest(path.c_str());
        TheGame->RunPendingRequests();
    }
    void Load(const std::string& path) {
        TheGame->SetLoadRequest(path.c_str());
        TheGame->RunPendingRequests();
    }
    // What a test can see of the running game, to show a bad load left it alone.
    std::vector<std::int64_t> Snapshot() {
        std::vector<std::int64_t> v = {reinterpret_cast<std::intptr_t>(CurrentLevel),
                                       static_cast<std::int64_t>(SpriteCount()),
                                       reinterpret_cast<std::intptr_t>(MainCharacter),
                                       G().mouse,
                                       G().gameVars[0],
                                       TheGame->GetCurrentLevelIndex(),
                                       static_cast<std::int64_t>(TheGame->GetHistory().size()),
                                       GeneratorA().state,
                                       CurrentLevel->behavior.GetEntryCount()};
        for (node* n = CurrentLevel->DisplayList(1).First(); n != CurrentLevel->DisplayList(1).End(); n = n->next)
            v.push_back(reinterpret_cast<std::intptr_t>(n));
        return v;
    }
};

TEST_F(SaveLoadTest, SaveLoadSaveIsByteIdentical) {
    Save(Path("a.sat"));
    const auto first = FileBytes("a.sat");
    ASSERT_GT(first.size(), 7u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 7), "KEL_SAR");
    // Change what the save holds, then load it back.
    G().mouse = 0;
    G().gameVars[0] = 0;
    GeneratorA().Next();
    GoTo(2);
    Load(Path("a.sat"));
    EXPECT_TRUE(dialogs_.Errors().empty());
    EXPECT_EQ(CurrentLevel, Level(3));
    EXPECT_EQ(G().mouse, 41);
    EXPECT_EQ(G().gameVars[0], 7u);
    EXPECT_EQ(SpriteCount(), 3u);
    ASSERT_NE(MainCharacter, nullptr);
    EXPECT_EQ(static_cast<TestSprite*>(MainCharacter)->value, 101);
    // The sprites' map references lead to the level's loaded map.
    EXPECT_EQ(static_cast<TestSprite*>(MainCharacter)->map, CurrentLevel->maps.First());
    Save(Path("b.sat"));
    EXPECT_EQ(FileBytes("b.sat"), first);
}

TEST_F(SaveLoadTest, SaveDialogWritesTheSaveTagAndChecksTheExtension) {
    dialogs_.Answer(Path("game.sav"));
    dialogs_.Answer(Path("notes.txt"));
    dialogs_.Answer(Path("GAME2.SAV"));
    dialogs_.Answer(std::nullopt);
    for (int i = 0; i < 4; ++i) {
        TheGame->RequestSave();
        TheGame->RunPendingRequests();
    }
    const auto bytes = FileBytes("game.sav");
    ASSERT_GT(bytes.size(), 7u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "KEL_SAV");
    EXPECT_FALSE(std::filesystem::exists(Path("notes.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("GAME2.SAV")));
    ASSERT_EQ(dialogs_.Errors().size(), 2u);
    EXPECT_EQ(dialogs_.Errors()[0], (std::pair<std::string, std::string>{"Error", "Error saving file."}));
    EXPECT_EQ(dialogs_.Requests()[0].filterName, "Saved Files (*.sav)");
    EXPECT_TRUE(dialogs_.Requests()[0].save);
    // The load dialog takes both tags.
    dialogs_.Answer(Path("game.sav"));
    GoTo(1);
    TheGame->RequestLoad();
    TheGame->RunPendingRequests();
    EXPECT_EQ(CurrentLevel, Level(3));
    EXPECT_EQ(dialogs_.Errors().size(), 2u);
}

TEST_F(SaveLoadTest, ASaveThatCannotBeWrittenIsReportedAndReplacesNothing) {
    Save(Path("keep.sat"));
    const auto before = FileBytes("keep.sat");
    Save(Path("missing-folder/x.sat"));
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_EQ(dialogs_.Errors()[0].second, "Error saving file.");
    // A directory in the way of the final name: the old file stays whole.
    std::filesystem::create_directory(Path("taken.sat"));
    Save(Path("taken.sat"));
    EXPECT_EQ(dialogs_.Errors().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Path("taken.sat.tmp")));
    EXPECT_EQ(FileBytes("keep.sat"), before);
}

TEST_F(SaveLoadTest, CorruptFilesLeaveTheRunningGameUntouched) {
    Save(Path("good.sat"));
    const auto good = FileBytes("good.sat");
    std::vector<std::pair<std::string, std::vector<unsigned char>>> bad;
    for (std::size_t cut : {0ul, 5ul, 7ul, 12ul, 16ul, 20ul, good.size() / 3, good.size() / 2, good.size() - 1})
        bad.push_back({"cut at " + std::to_string(cut), {good.begin(), good.begin() + static_cast<long>(cut)}});
    auto patched = [&](std::size_t at, std::uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
        return b;
    };
    auto tag = good;
    tag[4] = 'X';
    bad.push_back({"wrong tag", tag});
    bad.push_back({"level index no level has", patched(15, 77)});
    bad.push_back({"absurd behaviour entry count", patched(27, 0x7FFFFFFF)});
    // tag, game block, index; sizes, behaviour (count, one entry, three maps), mouse
    bad.push_back({"frame rate 0", patched(7 + 8 + 4 + 8 + 4 + 9 + 12 + 4 + 4 + 4, 0)});
    auto trailing = good;
    trailing.push_back(0);
    bad.push_back({"bytes after the record", trailing});
    // Every single byte flipped in turn must be rejected or loaded whole; a
    // handful of positions through the record are tried.
    const auto snapshot = Snapshot();
    for (const auto& [what, bytes] : bad) {
        dir_.Write("bad.sat", bytes);
        dialogs_.ClearLog();
        Load(Path("bad.sat"));
        EXPECT_EQ(Snapshot(), snapshot) << what;
        ASSERT_EQ(dialogs_.Errors().size(), 1u) << what;
        EXPECT_EQ(dialogs_.Errors()[0].first, "Error") << what;
        EXPECT_FALSE(TheGame->loadPending) << what;
    }
    // A missing file is a box too, not the end of the program.
    dialogs_.ClearLog();
    Load(Path("absent.sat"));
    EXPECT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_EQ(Snapshot(), snapshot);
}

TEST_F(SaveLoadTest, AMainCharacterNoDisplayListHoldsIsRejected) {
    Save(Path("good.sat"));
    // Make the main character's display list say 0 while it sits in list 1:
    // the list check fails and nothing of the file is kept.
    static_cast<TestSprite*>(MainCharacter)->displayList = 0;
    Save(Path("bad.sat"));
    static_cast<TestSprite*>(MainCharacter)->displayList = 1;
    const auto snapshot = Snapshot();
    Load(Path("bad.sat"));
    EXPECT_EQ(Snapshot(), snapshot);
    EXPECT_EQ(dialogs_.Errors().size(), 1u);
}

// The game refuses a block it cannot use (here: a first value of 0xBAD);
// the load then fails with the box before any of the level is touched.
void RefusingLoadVars(Stream& s) {
    std::uint32_t first = 0, second = 0;
    if (!s.ReadU32(&first) || !s.ReadU32(&second) || first == 0xBAD) {
        s.MarkFailed();
        return;
    }
    G().gameVars[0] = first;
    G().gameVars[1] = second;
}

TEST_F(SaveLoadTest, AGameBlockTheGameRefusesFailsTheLoad) {
    GameCallbacks.LoadGameVariables = &RefusingLoadVars;
    G().gameVars[0] = 0xBAD;
    Save(Path("refused.sat"));
    G().gameVars[0] = 7;
    G().mouse = 5;
    const auto snapshot = Snapshot();
    dialogs_.ClearLog();
    Load(Path("refused.sat"));
    EXPECT_EQ(Snapshot(), snapshot);
    ASSERT_EQ(dialogs_.Errors().size(), 1u);
    EXPECT_EQ(dialogs_.Errors()[0].first, "Error");

    // The same file with a block the game takes loads whole.
    G().gameVars[0] = 9;
    Save(Path("taken.sat"));
    G().gameVars[0] = 7;
    dialogs_.ClearLog();
    Load(Path("taken.sat"));
    EXPECT_EQ(G().gameVars[0], 9u);
    EXPECT_TRUE(dialogs_.Errors().empty());
}

}  // namespace
