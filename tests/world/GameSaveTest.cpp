// Saves and loads through KelGame on the real game's levels, the way the
// program carries them out at the start of a frame.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "engine/core/ClassRegistry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/platform/Files.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/GammaRamp.h"
#include "engine/world/OpenClose.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "tests/world/RealGame.h"

using namespace real_game;
namespace keys = platform::keys;
namespace fs = std::filesystem;

namespace {

// Mounts made here live in a mount namespace of this test thread's own, so
// none outlives the process.
bool PrivateMounts() {
    static const bool ok = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// A full disk: a small tmpfs on the folder, for as long as it lives, where
// mounts can be made (as root, in a mount namespace of its own).
class FullDisk {
public:
    explicit FullDisk(const std::string& folder) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = PrivateMounts() && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

// A folder nothing can be written into: a read-only bind mount for root
// (whom permissions do not stop), else the permissions.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = PrivateMounts() && ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (mounted_) ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        if (!mounted_) ::chmod(folder.c_str(), 0555);
    }
    ~ReadOnlyFolder() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        else
            ::chmod(folder_.c_str(), 0755);
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

// Every file below a folder with its bytes.
std::map<std::string, std::vector<unsigned char>> FilesBelow(const std::string& folder) {
    std::map<std::string, std::vector<unsigned char>> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().string()] = FileBytes(e.path().string());
    return out;
}

// Offsets of list and array counts: a u32 of a plausible count followed by
// the 32-byte name of a registered class (the first element's reference).
std::vector<std::size_t> CountOffsets(const std::vector<unsigned char>& b) {
    std::vector<std::size_t> out;
    for (std::size_t at = 7; at + 4 + 32 <= b.size(); ++at) {
        std::uint32_t n = 0;
        std::memcpy(&n, &b[at], 4);
        if (n == 0 || n > 100000) continue;
        const char* name = reinterpret_cast<const char*>(&b[at + 4]);
        const std::size_t len = strnlen(name, 32);
        if (len == 0 || len == 32 || !std::all_of(name + len, name + 32, [](char c) { return c == 0; })) continue;
        node* made = CreateObjectByClassName(std::string(name, len).c_str());
        if (!made) continue;
        delete made;
        out.push_back(at);
    }
    return out;
}

class GameSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Start()); }
    RealGame game;
};

// Every level but the network one, which without a session only waits for
// its players. Between the load and the save no frame runs, so the second
// save shows exactly what the load restored.
TEST_F(GameSaveTest, SaveLoadSaveIsByteIdenticalOnEveryLevelFromItselfAndFromAnother) {
    int levels = 0;
    for (std::int32_t k = 0; k < kLevelCount; ++k) {
        ASSERT_TRUE(game.GoTo(k));
        SCOPED_TRACE(CurrentLevel->name.str());
        if (CurrentLevel->networkLevel) continue;
        game.Passes(3);
        const auto saved = game.SaveNow(game.folder / "level.sat");
        ASSERT_GT(saved.size(), 7u);
        game.LoadNow(game.folder / "level.sat");
        EXPECT_TRUE(SameBytes(game.SaveNow(game.folder / "same.sat"), saved)) << "loaded on the level itself";
        game.Passes(2);
        // From another level (the opening, or the menu for the opening).
        ASSERT_TRUE(game.GoTo(k == 0 ? 1 : 0));
        game.LoadNow(game.folder / "level.sat");
        EXPECT_EQ(CurrentLevel, FindLevelByNumber(k));
        EXPECT_TRUE(SameBytes(game.SaveNow(game.folder / "other.sat"), saved)) << "loaded from another level";
        game.Passes(2);
        EXPECT_TRUE(game.dialogs.Errors().empty());
        ++levels;
    }
    EXPECT_EQ(levels, kLevelCount - 1);
}

// Values the game itself reaches and saves (the survival looks go on past
// the tenth, a versus stock can fall below 0) load back; the game functions
// that use them as indices check them where they do, and frames run.
TEST_F(GameSaveTest, EveryGameBlockTheGameSavesLoadsBack) {
    ASSERT_TRUE(game.GoTo(5));  // survival
    game.Passes(3);
    GameVariables::MonsterAnimation = 33;
    GameVariables::LeftStock = -1;
    GameVariables::RightStock = 11;
    GameVariables::SlowTowerCount = 8;
    GameVariables::Wave = 12;
    const auto saved = game.SaveNow(game.folder / "survival.sat");
    GameVariables::MonsterAnimation = 0;
    GameVariables::LeftStock = GameVariables::RightStock = 10;
    GameVariables::SlowTowerCount = 0;
    GameVariables::Wave = 1;
    game.LoadNow(game.folder / "survival.sat");
    EXPECT_TRUE(game.dialogs.Errors().empty());
    EXPECT_EQ(GameVariables::MonsterAnimation, 33);
    EXPECT_EQ(GameVariables::LeftStock, -1);
    EXPECT_EQ(GameVariables::SlowTowerCount, 8);
    EXPECT_TRUE(SameBytes(game.SaveNow(game.folder / "again.sat"), saved));
    game.Passes(60);
    EXPECT_EQ(CurrentLevel, FindLevelByNumber(5));
}

class HostileFilesTest : public GameSaveTest {
protected:
    void SetUp() override {
        GameSaveTest::SetUp();
        ASSERT_TRUE(game.GoTo(2));  // the main game
        game.Passes(3);
    }
    // A hot key with the file dialog answering `answer`, then frames. The
    // same from the same state with the dialog cancelled instead must leave
    // the game exactly alike: the file changed nothing. (A load puts the
    // state back whole, and the frames that follow are the same.)
    ::testing::AssertionResult RequestLeavesTheGameAsItWas(std::uint32_t key, const std::string& answer,
                                                           const std::string& message) {
        const std::string snapshot = game.folder / "snapshot.sat";
        game.SaveNow(snapshot);
        auto run = [&](std::optional<std::string> file) {
            game.dialogs.ClearLog();
            game.dialogs.Answer(file);
            game.Tap(key);  // the hot key, then the frame that carries out its request
            game.Passes(2);
            return game.SaveNow(game.folder / "after.sat");
        };
        const auto withFile = run(answer);
        const auto boxes = game.dialogs.Errors();
        game.LoadNow(snapshot);
        const auto cancelled = run(std::nullopt);
        if (boxes.size() != 1 || boxes[0] != std::make_pair(std::string("Error"), message))
            return ::testing::AssertionFailure() << boxes.size() << " boxes"
                                                 << (boxes.empty() ? "" : ", the first \"" + boxes[0].second + "\"");
        if (!game.dialogs.Errors().empty()) return ::testing::AssertionFailure() << "a box for the cancelled dialog";
        const auto same = SameBytes(withFile, cancelled);
        if (!same) return ::testing::AssertionFailure() << "the game changed: " << same.message();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(HostileFilesTest, EachBadSaveIsRefusedWithItsMessageAndChangesNothing) {
    const auto good = game.SaveNow(game.folder / "good.sat");
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        std::string what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"zero bytes", {}});
    cases.push_back({"the tag only", {good.begin(), good.begin() + 7}});
    for (int tenth = 1; tenth < 10; ++tenth)
        cases.push_back({"cut at " + std::to_string(tenth) + "/10", {good.begin(), good.begin() + static_cast<long>(good.size() * tenth / 10)}});
    const auto counts = CountOffsets(good);
    ASSERT_GE(counts.size(), 20u);
    for (std::size_t i = 0; i < counts.size(); i += counts.size() / 20) {
        auto huge = good;
        const std::uint32_t v = 0x7FFFFFF0u;
        std::memcpy(&huge[counts[i]], &v, 4);
        cases.push_back({"a huge count at " + std::to_string(counts[i]), huge});
    }
    auto relabelled = good;
    const std::uint32_t menu = 1;
    std::memcpy(&relabelled[7 + 332], &menu, 4);  // tag, game block, level index
    cases.push_back({"the record relabelled as the menu's", relabelled});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.folder.Write("bad.sav", c.bytes);
        EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F6, game.folder / "bad.sav", "Error loading file."));
        EXPECT_EQ(FileBytes(game.folder / "bad.sav"), c.bytes);
        EXPECT_EQ(CurrentLevel, FindLevelByNumber(2));
    }
    {
        SCOPED_TRACE("a folder in place of the file");
        fs::create_directories(game.folder / "folder.sav");
        EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F6, game.folder / "folder.sav", "Error loading file."));
    }
    // The same save whole still loads.
    game.folder.Write("whole.sav", good);
    game.dialogs.Answer(game.folder / "whole.sav");
    game.Tap(keys::F6);
    EXPECT_TRUE(game.dialogs.Errors().empty());
}

TEST_F(HostileFilesTest, SavesThatCannotBeWrittenAreReportedAndHalfWriteNothing) {
    const std::string readOnly = game.folder / "locked";
    {
        ReadOnlyFolder locked(readOnly);
        SCOPED_TRACE("a read-only folder");
        EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F5, readOnly + "/game.sav", "Error saving file."));
        EXPECT_TRUE(FilesBelow(readOnly).empty());
    }
    {
        SCOPED_TRACE("a folder in place of the file");
        fs::create_directories(game.folder / "taken.sav");
        EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F5, game.folder / "taken.sav", "Error saving file."));
        EXPECT_TRUE(fs::is_directory(game.folder / "taken.sav"));
    }
}

TEST_F(HostileFilesTest, AFullDiskIsReportedAndKeepsTheOldFilesWhole) {
    const std::string full = game.folder / "full";
    {
        FullDisk disk(full);
        if (!disk.Mounted()) GTEST_SKIP() << "no small tmpfs can be mounted here (it needs root and a mount namespace)";
        const std::vector<unsigned char> old = {'K', 'E', 'L', '_', 'S', 'A', 'V', 1, 2, 3};
        game.folder.Write("full/game.sav", old);
        game.folder.Write("full/run.rep", old);
        game.folder.Write("full/run.sar", old);
        const auto files = FilesBelow(full);
        {
            SCOPED_TRACE("a full disk");
            EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F5, full + "/game.sav", "Error saving file."));
            EXPECT_EQ(FilesBelow(full), files) << "the old save stays whole and nothing is left beside it";
        }
        {
            SCOPED_TRACE("a replay onto a full disk");
            game.Tap(keys::F1);
            game.Passes(5);
            game.Tap(keys::F2);
            EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F7, full + "/run.rep", "Error saving replay file."));
            EXPECT_EQ(FilesBelow(full), files) << "the old pair stays whole";
        }
    }
}

TEST_F(HostileFilesTest, BadReplaysAreRefusedAndChangeNothing) {
    game.Tap(keys::F1);
    game.Passes(5);
    game.Tap(keys::F2);
    game.dialogs.Answer(game.folder / "run.rep");
    game.Tap(keys::F7);
    ASSERT_TRUE(game.dialogs.Errors().empty());
    const auto rep = FileBytes(game.folder / "run.rep");
    const auto sar = FileBytes(game.folder / "run.sar");
    ASSERT_FALSE(rep.empty());
    ASSERT_FALSE(sar.empty());
    // A companion of the menu's.
    ASSERT_TRUE(game.GoTo(1));
    const auto menuSave = game.SaveNow(game.folder / "menu.sat");
    ASSERT_TRUE(game.GoTo(2));
    struct Case {
        std::string what;
        std::vector<unsigned char> rep, sar;
    };
    const std::vector<Case> cases = {
        {"an empty recording file", {}, sar},
        {"a recording cut short", {rep.begin(), rep.end() - 3}, sar},
        {"a companion cut in half", rep, {sar.begin(), sar.begin() + static_cast<long>(sar.size() / 2)}},
        {"a companion of another level", rep, menuSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.folder.Write("bad.rep", c.rep);
        game.folder.Write("bad.sar", c.sar);
        const auto startSave = FileBytes(KelGame::StartSavePath().str());
        EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F8, game.folder / "bad.rep", "Error loading replay file."));
        EXPECT_FALSE(TheGame->replaying);
        EXPECT_EQ(FileBytes(KelGame::StartSavePath().str()), startSave) << "the start save is not replaced";
    }
}

TEST_F(HostileFilesTest, LoadsNeedNoWritableStartUpFolder) {
    const auto good = game.SaveNow(game.folder / "good.sat");
    game.folder.Write("game.sav", good);
    ReadOnlyFolder locked(game.folder.path());
    game.Passes(2);
    game.dialogs.Answer(game.folder / "game.sav");
    game.Tap(keys::F6);
    EXPECT_TRUE(game.dialogs.Errors().empty());
    EXPECT_EQ(CurrentLevel, FindLevelByNumber(2));
}

// A save naming as its map's bitmap a folder of the maps folder: the map
// loads without a picture, and the program goes on drawing frames.
TEST_F(HostileFilesTest, ABitmapNameThatIsAFolderIsNoPicture) {
    auto bytes = game.SaveNow(game.folder / "good.sat");
    const std::vector<unsigned char> counted = {6, 0, 0, 0, 'B', 'G', 'M', 'A', 'I', 'N'};
    auto at = std::search(bytes.begin(), bytes.end(), counted.begin(), counted.end());
    ASSERT_NE(at, bytes.end());
    at[9] = 'X';  // BGMAIX: no resource has that name
    fs::create_directories(platform::ToHostPath((MapsFolder + "BGMAIX").str()));
    game.folder.Write("folder-bitmap.sav", bytes);
    game.dialogs.Answer(game.folder / "folder-bitmap.sav");
    game.Tap(keys::F6);
    const auto presented = game.Video().PresentCount();
    game.Passes(3);
    EXPECT_GT(game.Video().PresentCount(), presented);
    EXPECT_TRUE(game.dialogs.Errors().empty());
    EXPECT_EQ(CurrentLevel, FindLevelByNumber(2));
}

// Two sprites of the main game, given names to find their records by.
std::pair<Sprite*, Sprite*> TwoActiveSprites() {
    std::vector<Sprite*> found;
    for (std::int32_t k = 0; k < GameNode::kDisplayListCount && found.size() < 2; ++k) {
        NodeList& list = CurrentLevel->DisplayList(k);
        for (node* n = list.First(); n != list.End() && found.size() < 2; n = n->next)
            if (auto* s = dynamic_cast<Sprite*>(n); s && !s->inactive) found.push_back(s);
    }
    if (found.size() < 2) return {nullptr, nullptr};
    found[0]->SetName("spare_one");
    found[1]->SetName("spare_two");
    return {found[0], found[1]};
}

std::size_t Find(const std::vector<unsigned char>& b, const std::string& text) {
    auto at = std::search(b.begin(), b.end(), text.begin(), text.end());
    return at == b.end() ? std::string::npos : static_cast<std::size_t>(at - b.begin());
}

// A sprite's spare reference has no use: a save naming another sprite there
// (which a later frame may delete while the reference stays) is refused, as
// is an arc time at the end of its range, which frames would run past.
TEST_F(HostileFilesTest, ASpriteRecordWithASpareReferenceOrAnArcAtItsEndIsRefused) {
    auto [one, two] = TwoActiveSprites();
    ASSERT_NE(two, nullptr);
    const std::uint32_t marker = 0x5A5A5A5A;
    one->spareIndex = two->spareIndex = static_cast<std::int32_t>(marker);
    const auto good = game.SaveNow(game.folder / "good.sat");
    // The sprite written later refers back to the other one: its record's
    // header is the 36 bytes before its name.
    const std::size_t first = Find(good, "spare_one"), second = Find(good, "spare_two");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    const std::size_t targetName = std::min(first, second), holderName = std::max(first, second);
    const std::vector<unsigned char> backReference(good.begin() + static_cast<long>(targetName - 4 - 36),
                                                   good.begin() + static_cast<long>(targetName - 4));
    const std::vector<unsigned char> spare = {0, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A};
    auto at = std::search(good.begin() + static_cast<long>(holderName), good.end(), spare.begin(), spare.end());
    ASSERT_NE(at, good.end());
    auto bad = good;
    const auto offset = at - good.begin();
    bad.erase(bad.begin() + offset, bad.begin() + offset + 4);
    bad.insert(bad.begin() + offset, backReference.begin(), backReference.end());
    game.folder.Write("spare.sav", bad);
    EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F6, game.folder / "spare.sav", "Error loading file."));

    // An arc whose time is one frame short of its range's end (the loads
    // above made the level's sprites anew).
    Sprite* arc = FindSpriteByName("spare_one");
    ASSERT_NE(arc, nullptr);
    arc->trajectory = 1;
    arc->trajectoryTime = 0x7FFFFFFE;
    game.SaveNow(game.folder / "arc.sav");
    arc->trajectory = 0;
    arc->trajectoryTime = 0;
    EXPECT_TRUE(RequestLeavesTheGameAsItWas(keys::F6, game.folder / "arc.sav", "Error loading file."));
    game.Passes(3);
}

// A screen effect's record of the running game replaced in its save by
// another's, and the save loaded with F6 (the frame that loads it runs).
void LoadWithEffectRecord(RealGame& game, const node& running, const node& replacement) {
    auto bytes = game.SaveNow(game.folder / "effect.sat");
    auto now = Stream::ToMemory(), other = Stream::ToMemory();
    running.Save(*now);
    replacement.Save(*other);
    ASSERT_EQ(now->Written().size(), other->Written().size());
    auto at = std::search(bytes.begin(), bytes.end(), now->Written().begin(), now->Written().end());
    ASSERT_NE(at, bytes.end());
    std::copy(other->Written().begin(), other->Written().end(), at);
    game.folder.Write("effect.sav", bytes);
    game.dialogs.Answer(game.folder / "effect.sav");
    game.Tap(keys::F6);
}

// A save taken while a cover effect stood still (loaded, not running): after
// the load the frames draw its cover where it stands, as before the save.
TEST_F(GameSaveTest, ALoadedCoverThatIsNotRunningIsDrawn) {
    ASSERT_TRUE(game.GoTo(1));  // the menu
    // A red rectangle closing over ten frames, stopped at its fifth.
    OpenClose cover;
    cover.Start(OpenClose::kRectClose, 10, 0, 0x000000FF);
    cover.step = 5;
    cover.running = 0;
    ASSERT_NO_FATAL_FAILURE(LoadWithEffectRecord(game, *TheOpenClose, cover));
    game.Passes(2);
    EXPECT_TRUE(game.dialogs.Errors().empty());
    const platform::Surface* shown = game.Video().LastPresentedImage();
    ASSERT_NE(shown, nullptr);
    // The corner is under the cover, the middle is not.
    EXPECT_EQ(shown->PixelAt(1, 1) & 0xFFFFFF, platform::PixelFromColorref(0x000000FF) & 0xFFFFFF);
    EXPECT_NE(shown->PixelAt(shown->Width() / 2, shown->Height() / 2) & 0xFFFFFF,
              platform::PixelFromColorref(0x000000FF) & 0xFFFFFF);
}

// A save taken in the middle of a very long fade (a record the game could
// write): after the load the frames go on with it, full screen, each ramp
// entry computed without running out of its range.
TEST(GameSaveFullScreenTest, ALoadedFadeOfManyStepsGoesOn) {
    RealGame game(RealGame::Options{.fullScreen = true});
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.GoTo(1));  // the menu
    game.Passes(60);            // its fade-in is over
    GammaRamp fade;
    fade.effect = GammaRamp::kFadeIn;
    fade.steps = 1 << 30;
    fade.step = 1 << 24;
    fade.running = 1;
    fade.factor = 255.0f / static_cast<float>(fade.steps);
    ASSERT_NO_FATAL_FAILURE(LoadWithEffectRecord(game, *TheGammaRamp, fade));
    game.Passes(3);
    EXPECT_TRUE(game.dialogs.Errors().empty());
    EXPECT_TRUE(TheGammaRamp->IsRunning());
    // The frame that loaded it and three more.
    EXPECT_EQ(TheGammaRamp->step, (1 << 24) + 4);
}

}  // namespace
