// One frame over a real level: the order of the behaviours and drawing, the
// paused and frozen frames, the hot keys' precedence, the walk's tolerance of
// sprites made and removed while it runs, the re-sort, the network lockstep,
// the frame-rate text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Variable.h"
#include "engine/frame/Application.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/Frame.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/core/NetworkServices.h"
#include "engine/platform/Clock.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "engine/world/Alarm.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/KelGame.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "support/LevelWorld.h"

namespace {

// Owner names in the order their behaviours ran. It grows across frames, so a test that looks at a
// later frame alone clears it first.
std::vector<std::string> Log;
// What an owner's behaviour does besides being logged, keyed by the OwnerName text such as
// "sprite:doomed". Entries may capture a test's locals by reference, so they must not be run after
// the test body ends.
std::map<std::string, std::function<void(node*)>> Actions;

// The level and the game get fixed words, while sprites, maps and variables carry their own names.
// An owner of some other type shows up as "?" and fails the comparison.
std::string OwnerName(node* owner) {
    if (auto* s = dynamic_cast<Sprite*>(owner)) return std::string("sprite:") + s->GetName();
    if (auto* m = dynamic_cast<Map*>(owner)) return std::string("map:") + m->GetName();
    if (auto* v = dynamic_cast<Variable*>(owner)) return std::string("var:") + v->GetName();
    if (dynamic_cast<GameNode*>(owner)) return "level";
    if (dynamic_cast<KelGame*>(owner)) return "game";
    return "?";
}

// The name is copied and logged before the action runs, and the owner isn't touched afterwards, so
// an action may remove its own owner.
void LogAndAct(node* owner) {
    const std::string name = OwnerName(owner);
    Log.push_back(name);
    auto it = Actions.find(name);
    if (it != Actions.end()) it->second(owner);
}

// The function table exists before any Behavior is made (they size to it).
struct FunctionTable {
    // One slot is enough: the tests attach function 0 throughout, and LogAndAct tells the owners
    // apart by name. The last index is 0 for a table of one and -1 for none.
    FunctionTable() {
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(1);
        BehaviorFunctionTable[0] = &LogAndAct;
        BehaviorFunctionLastIndex = 0;
        Log.clear();
        Actions.clear();
    }
    ~FunctionTable() {
        FreeFunctionTable(BehaviorFunctionTable);
        BehaviorFunctionTable = nullptr;
        BehaviorFunctionLastIndex = -1;
        Actions.clear();
    }
};

// Keeps the outgoing calls in order, a message as "type:size"; its contents are not recorded.
class RecordingNetwork : public NetworkServices {
public:
    void QueueNetMessage(std::uint8_t type, const void*, std::uint32_t size) override {
        queued.push_back(std::to_string(type) + ":" + std::to_string(size));
    }
    void SendNetFrame() override { queued.push_back("send"); }
    void ClearNetQueue() override { queued.push_back("clear"); }
    // Counts the poll before comparing: with readyAfter at 3, polls 1 and 2 answer false and the
    // third true. The default, 1 << 30, is out of reach for a test, so the inputs never become
    // ready.
    bool TakeFrameInputsReady() override { return ++polls >= readyAfter; }
    std::vector<std::string> queued;
    int polls = 0;
    int readyAfter = 1 << 30;
};

class FrameTest : public testing::Test {
protected:
    FrameTest() : world(64, 48), clock(1000) {
        platform::SetClock(&clock);
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        // The sprite data table is global, and a test may fill it, so it is emptied here and again
        // in the destructor.
        EmptySpriteDataTable();
        world.maps.AddBitmap("BACK", 64, 48, 0x00202020);
        world.maps.AddBitmap("PANEL", 32, 16, 0x00404040);
        level = std::make_unique<GameNode>();
        level->number = 1;
        CurrentLevel = level.get();
        level->SetWorldWidth(64);
        level->SetWorldHeight(48);
        level->viewPort.SetViewWidth(64);
        level->viewPort.SetViewHeight(48);
        game = std::make_unique<KelGame>();
        // With a change pending the frame would not be presented, which would spoil the present
        // counts.
        game->changePending = 0;
        TheGame = game.get();
        keyboard = std::make_unique<Keyboard>(keys);
        TheKeyboard = keyboard.get();
        Inactive = NetworkFrozen = ScreenSaverMode = QuitRequested = 0;
        // The averaging state is kept outside the text variable, so passes from an earlier test
        // would count in the next one's average.
        ResetFpsTextState();
    }
    // Globals are cleared before the objects they point to are freed. The level's contents go
    // first, while CurrentLevel and TheGame still point to live objects.
    ~FrameTest() override {
        TheKeyboard = nullptr;
        keyboard.reset();
        delete TheCursor;
        level->ClearContents();
        for (GameNode* extra : extraLevels) {
            // Unlinked before the delete, or the global list would keep a freed level.
            LevelList.Unlink(extra);
            delete extra;
        }
        CurrentLevel = nullptr;
        level.reset();
        TheGame = nullptr;
        game.reset();
        Inactive = NetworkFrozen = QuitRequested = 0;
        SetNetworkServices(nullptr);
        EmptySpriteDataTable();
        platform::SetClock(nullptr);
    }

    // The behaviour is added to the local map first, so the heap copy handed to the level gets it
    // through the copy constructor.
    Map* AddMaster(const char* name) {
        Map m(name, "BACK", kMapMaster, 0, 0, 0, 0, 0, 0, 0, 0);
        m.GetBehavior().AddFunction(0, 1);
        auto* copy = new Map(m);
        level->AddMap(copy);
        return copy;
    }
    Map* AddStandard(const char* name, std::uint32_t priority) {
        Map m(name, "PANEL", kMapStandard, priority, 0, 0, 0, 0, 0, 32, 16);
        m.GetBehavior().AddFunction(0, 1);
        auto* copy = new Map(m);
        level->AddMap(copy);
        return copy;
    }
    // The sprite refers to its map by name. Setting sortedPriority equal to the priority makes it
    // start out as already sorted, so only a later SetPriority calls for a re-sort. Returns null
    // if the level refuses the sprite.
    Sprite* AddSprite(const char* name, Map* map, std::int32_t list, std::uint32_t priority) {
        Sprite t;
        t.SetName(name);
        t.SetMap(map->GetName());
        t.SetDisplayList(list);
        t.SetPriority(priority);
        t.sortedPriority = priority;
        t.GetBehavior().AddFunction(0, 1);
        auto* s = new Sprite(t);
        return level->AddSprite(s) ? s : nullptr;
    }
    Variable* AddText(const char* name) {
        auto* v = new Variable();
        v->SetName(name);
        v->behavior.AddFunction(0, 1);
        level->AddVariable(v);
        return v;
    }
    // Scripts the key presses as the result of one poll; they take effect when the keyboard is
    // next polled. The releases are not scripted.
    void Press(std::initializer_list<std::uint8_t> codes) {
        std::vector<platform::DeviceItem> items;
        for (std::uint8_t c : codes) items.push_back(platform::ScriptedDevice::Key(c, true));
        keys.Script(platform::PollResult::Ok, items);
    }
    // The count is a running total, so tests compare it with a value taken before the frame.
    std::uint64_t Presents() { return platform::Video().PresentCount(); }
    // Walks from First to the End marker. The static_cast relies on a display list holding nothing
    // but sprites.
    std::vector<std::string> SpriteOrder(int list) {
        std::vector<std::string> out;
        NodeList& l = level->DisplayList(list);
        for (node* n = l.First(); n != l.End(); n = n->next) out.push_back(static_cast<Sprite*>(n)->GetName());
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the table outlives the level
    // and the game with their behaviours, and the scripted device outlives the keyboard made from
    // it.
    FunctionTable table;
    level_world::Installed world;
    platform::FakeClock clock;
    platform::ScriptedDevice keys;
    std::unique_ptr<Keyboard> keyboard;
    std::unique_ptr<GameNode> level;
    std::unique_ptr<KelGame> game;
    std::vector<GameNode*> extraLevels;
};

TEST_F(FrameTest, RunsBehavioursInTheEngineOrder) {
    game->behavior.AddFunction(0, 1);
    level->behavior.AddFunction(0, 1);
    AddText("score");
    Map* a = AddMaster("A");
    Map* b = AddStandard("B", 1);
    // Sprites are added out of order on purpose. a-early (priority 1) must run before a-late (5)
    // although it was added later, a-list3 comes after both despite priority 0 because its list is
    // walked later, and b-only waits for its map although its list 1 is lower than 3.
    AddSprite("a-late", a, 0, 5);
    AddSprite("a-early", a, 0, 1);
    AddSprite("a-list3", a, 3, 0);
    AddSprite("b-only", b, 1, 0);
    const std::uint64_t before = Presents();
    RunFrame();
    const std::vector<std::string> expected = {"game",           "level",          "var:score",     "map:A",
                                               "sprite:a-early", "sprite:a-late",  "sprite:a-list3", "map:B",
                                               "sprite:b-only"};
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(Presents(), before + 1);
}

TEST_F(FrameTest, PausedAndFrozenFramesRunNoBehaviour) {
    game->behavior.AddFunction(0, 1);
    Map* a = AddMaster("A");
    AddSprite("s", a, 0, 0);
    // The view is 64 wide, so a world of 200 leaves room to scroll by 5.
    level->viewPort.SetWorldWidth(200);
    level->viewPort.Scroll(5, 0);

    Inactive = 1;
    std::uint64_t before = Presents();
    RunFrame();
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Presents(), before);  // the screen keeps its last picture
    EXPECT_FLOAT_EQ(level->viewPort.GetX(), 5);  // the pending position took effect

    Inactive = 0;
    // Unlike the pause above, a network freeze still presents the picture; only the behaviours
    // stop.
    NetworkFrozen = 1;
    before = Presents();
    RunFrame();
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Presents(), before + 1);

    NetworkFrozen = 0;
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"game", "map:A", "sprite:s"}));
}

TEST_F(FrameTest, ALevelAboutToBeLeftIsNotPresented) {
    AddMaster("A");
    game->changePending = 1;
    const std::uint64_t before = Presents();
    RunFrame();
    EXPECT_EQ(Presents(), before);
}

TEST_F(FrameTest, WithoutMapsTheBackBufferIsCleared) {
    // White to begin with, so a black pixel afterwards can only come from the clear. The mask
    // leaves out the top byte, which carries no colour.
    world.back.Fill(0x00FFFFFF);
    RunFrame();
    EXPECT_EQ(world.back.PixelAt(10, 10) & 0xFFFFFF, 0u);
}

TEST_F(FrameTest, TheFirstHotKeyInOrderActsAlone) {
    // The first three flags set up the state and the last five are the expected results. The
    // precedence is F10, Esc, F5, F6, F1; most pairs list the weaker key first, so the order of
    // the key events can't produce the right answer by itself.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> pressed;
        bool recording, networkLevel, escapeQuits;
        bool inactive, quit, save, load, startsRecording;
    };
    // A key that may not act still uses up the frame's turn: Esc without the flag keeps F5 from
    // saving, F5 in a network level keeps F6 from loading, and F10 while recording keeps Esc from
    // quitting.
    const Case cases[] = {
        {"F10 before Esc", {kKeyEscape, kKeyF10}, false, false, true, true, false, false, false, false},
        {"F10 while recording still takes the frame's key", {kKeyF10, kKeyEscape}, true, false, true, false, false,
         false, false, false},
        {"Esc before F5", {kKeyF5, kKeyEscape}, false, false, true, false, true, false, false, false},
        {"Esc without the level's flag", {kKeyEscape, kKeyF5}, false, false, false, false, false, false, false,
         false},
        {"F5 before F6", {kKeyF6, kKeyF5}, false, false, true, false, false, true, false, false},
        {"F6 before F1", {kKeyF1, kKeyF6}, false, false, true, false, false, false, true, false},
        {"F5 in a network level", {kKeyF5, kKeyF6}, false, true, true, false, false, false, false, false},
        {"F1 alone", {kKeyF1}, false, false, true, false, false, false, false, true},
        {"F1 in a network level", {kKeyF1}, false, true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inactive = 0;
        // All cases share one game and one level, so whatever the last case set has to be undone.
        QuitRequested = game->savePending = game->loadPending = 0;
        game->recording = c.recording ? 1 : 0;
        level->networkLevel = c.networkLevel ? 1 : 0;
        level->SetEscapeQuits(c.escapeQuits);
        std::vector<platform::DeviceItem> items;
        for (std::uint8_t k : c.pressed) items.push_back(platform::ScriptedDevice::Key(k, true));
        keys.Script(platform::PollResult::Ok, items);
        KeyEvent events[kFrameEventCapacity];
        keyboard->Poll(events);
        HandleSystemKeys();
        EXPECT_EQ(Inactive != 0, c.inactive);
        EXPECT_EQ(QuitRequested != 0, c.quit);
        // In the case that starts a recording this is false whatever savePending holds, so the
        // flag is left unchecked there.
        EXPECT_EQ(game->savePending != 0 && !c.startsRecording, c.save);
        EXPECT_EQ(game->loadPending != 0, c.load);
        // A case that begins with recording already set would read as having started one, so it is
        // skipped.
        if (!c.recording) {
            EXPECT_EQ(game->recording != 0, c.startsRecording);
        }
        // Release everything for the next case.
        std::vector<platform::DeviceItem> up;
        for (std::uint8_t k : c.pressed) up.push_back(platform::ScriptedDevice::Key(k, false));
        keys.Script(platform::PollResult::Ok, up);
        keyboard->Poll(events);
    }
    Inactive = 0;
}

TEST_F(FrameTest, EscQuitsWhilePaused) {
    level->SetEscapeQuits(true);
    // The system keys must be handled in an inactive frame too, or a paused game could not be left
    // with Esc.
    Inactive = 1;
    Press({kKeyEscape});
    RunFrame();
    // The main loop ends at its next pass.
    EXPECT_EQ(QuitRequested, 1);
}

// A sprite whose local variables have no behaviour stops visiting them;
// a variable handed out and given a behaviour runs from the next frame on.
TEST_F(FrameTest, SpriteVariablesGivenABehaviourRunAgain) {
    Map* a = AddMaster("A");
    Sprite* s = AddSprite("s", a, 0, 0);
    // Two frames pass with no behaviour on the sprite's variables, after which the sprite must be
    // marked idle.
    RunFrame();
    RunFrame();
    EXPECT_EQ(s->variablesIdle, 1);
    Log.clear();
    // Asking for a variable has to wake the sprite, since the behaviour is attached afterwards,
    // directly on the variable.
    Variable* v = s->GetVariable(3);
    ASSERT_NE(v, nullptr);
    v->SetName("local");
    v->behavior.AddFunction(0, 1);
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"map:A", "var:local", "sprite:s"}));
    EXPECT_EQ(s->variablesIdle, 0);
    RunFrame();
    // The log was not cleared between the last two frames, so two entries mean one run in each.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "var:local"), 2) << "it stays awake while it has a behaviour";
}

TEST_F(FrameTest, SpritesMarkedByTheirBehaviourAreRemovedAndNotDrawn) {
    Map* a = AddMaster("A");
    Sprite* doomed = AddSprite("doomed", a, 0, 0);
    Sprite* partner = AddSprite("partner", a, 0, 1);
    AddSprite("after", a, 0, 2);
    // Removal has to clear up the references planted here: the partner's touched list, the alarm's
    // triggering sprite and MainCharacter. One left behind would point to a removed sprite.
    partner->touchedSprites.push_back(doomed);
    doomed->touchedSprites.push_back(partner);
    // The alarm is read after the sprite has been removed and is deleted by the test, so removing
    // the sprite must not free it.
    Alarm* gate = new Alarm();
    gate->SetTriggeringSprite(doomed);
    doomed->alarms.push_back(gate);
    MainCharacter = doomed;
    // The sprite is only marked here; it leaves the list later in the same frame, after the other
    // sprites have run.
    Actions["sprite:doomed"] = [](node* s) { static_cast<Sprite*>(s)->MarkForDeletion(); };
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"map:A", "sprite:doomed", "sprite:partner", "sprite:after"}));
    EXPECT_EQ(SpriteOrder(0), (std::vector<std::string>{"partner", "after"}));
    EXPECT_EQ(gate->GetTriggeringSprite(), nullptr);
    EXPECT_EQ(MainCharacter, nullptr);
    // The collision step emptied the partner's list; nothing there names the removed sprite.
    for (Sprite* t : partner->touchedSprites) EXPECT_NE(t, doomed);
    delete gate;
}

TEST_F(FrameTest, TheWalkSurvivesSpritesMadeAndRemovedByBehaviours) {
    Map* a = AddMaster("A");
    AddSprite("spawner", a, 2, 0);
    Sprite* victim = AddSprite("victim", a, 2, 5);
    AddSprite("last", a, 2, 9);
    bool spawned = false;
    Actions["sprite:spawner"] = [&](node* s) {
        // The spawner runs again in the second frame and must not spawn twice or remove the victim
        // again.
        if (spawned) return;
        spawned = true;
        auto* self = static_cast<Sprite*>(s);
        // One lands after the spawner in this list, one in a list already walked.
        Sprite t(*self);
        // Priority 3 lies between the spawner's 0 and the victim's 5, so the walk meets the child
        // in this same frame. The child inherits the behaviour, but its new name has no action, so
        // it spawns nothing.
        t.SetName("child");
        t.SetPriority(3);
        t.Spawn();
        // The template is used again: Spawn put a separate sprite in the level, so renaming this
        // one leaves the child as it was.
        t.SetName("early");
        t.SetDisplayList(0);
        t.Spawn();
        // And the sprite after the child goes at once.
        RemoveSprite(victim);
    };
    RunFrame();
    // The victim is missing because it went before the walk reached it, and "early" because list 0
    // had already been passed; it first runs in the next frame.
    EXPECT_EQ(Log, (std::vector<std::string>{"map:A", "sprite:spawner", "sprite:child", "sprite:last"}));
    Log.clear();
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"map:A", "sprite:early", "sprite:spawner", "sprite:child", "sprite:last"}));
}

TEST_F(FrameTest, FrozenSpritesAreDrawnAndInactiveOnesFollowTheViewport) {
    platform::Surface image(4, 4);
    image.Fill(platform::PixelFromColorref(0x000000FF));
    SpriteData& entry = SpriteDataTable[0];
    entry.SetAnimationCount(1);
    entry.GetAnimation(0)->SetFrameCount(1);
    Frame* f = entry.GetAnimation(0)->GetFrame(0);
    f->width = f->height = 4;
    f->delay = 1;
    f->surface = &image;
    Map* a = AddMaster("A");
    Sprite* frozen = AddSprite("frozen", a, 0, 0);
    frozen->SetSpriteData(0);
    frozen->SetPosition(10, 10);
    frozen->SetFrozen(1);
    Sprite* inactive = AddSprite("inactive", a, 0, 1);
    inactive->SetSpriteData(0);
    inactive->SetPosition(30.7f, 20);
    inactive->SetInactive(1);
    level->viewPort.SetX(0);
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"map:A"}));  // neither runs its behaviour
    // The frozen sprite's 4 x 4 image at (10, 10) covers this pixel. The next check looks inside
    // the area the inactive sprite would cover if it were drawn.
    EXPECT_EQ(world.back.PixelAt(11, 11) & 0xFFFFFF, platform::PixelFromColorref(0x000000FF));
    EXPECT_NE(world.back.PixelAt(31, 21) & 0xFFFFFF, platform::PixelFromColorref(0x000000FF));
    level->viewPort.SetWorldWidth(200);
    level->viewPort.SetX(5);
    RunFrame();
    // 30.7 less the viewport's 5 is 25.7, and the fraction is dropped; rounding would give 26.
    EXPECT_EQ(inactive->screenX, 25);
    // The image is a local of this test, so the table must let go of it before the destructor
    // empties the table.
    f->surface = nullptr;
}

TEST_F(FrameTest, APriorityChangeIsResortedAtTheEndOfTheFrame) {
    Map* a = AddMaster("A");
    AddSprite("one", a, 0, 1);
    AddSprite("two", a, 0, 2);
    AddSprite("three", a, 0, 3);
    // The change comes in the middle of the walk, so this frame still runs in the old order and
    // only the list afterwards shows the new one.
    Actions["sprite:three"] = [](node* s) { static_cast<Sprite*>(s)->SetPriority(2); };
    RunFrame();
    EXPECT_EQ(Log, (std::vector<std::string>{"map:A", "sprite:one", "sprite:two", "sprite:three"}));
    // Before the sprite of equal priority.
    EXPECT_EQ(SpriteOrder(0), (std::vector<std::string>{"one", "three", "two"}));
    EXPECT_EQ(PendingResortCount(), 0u);
}

TEST_F(FrameTest, TheLockstepWaitsForEveryPlayerAndGivesUpAfterTenSeconds) {
    RecordingNetwork net;
    SetNetworkServices(&net);
    auto* failure = new GameNode();
    // Level numbers run one ahead of indexes: number 30 is the level at index 29, which
    // failureLevel names and the last checks expect.
    failure->number = 30;
    ASSERT_TRUE(AddLevel(failure));
    extraLevels.push_back(failure);
    level->networkLevel = 1;
    level->failureLevel = 29;
    game->behavior.AddFunction(0, 1);
    AddMaster("A");

    net.readyAfter = 3;
    Press({30});
    std::uint32_t start = clock.Milliseconds();
    RunFrame();
    EXPECT_EQ(net.queued, (std::vector<std::string>{"8:0", "9:2", "send", "clear"}));
    // Two polls fail before the third succeeds, which makes 10 ms of waiting for each failed poll.
    EXPECT_EQ(clock.Milliseconds() - start, 20u);
    EXPECT_EQ(Log, (std::vector<std::string>{"game", "map:A"}));

    Log.clear();
    // The same fake goes on counting from the first part, so the polls start again at 0 and this
    // time never reach readyAfter.
    net.polls = 0;
    net.readyAfter = 1 << 30;
    start = clock.Milliseconds();
    const std::uint64_t before = Presents();
    RunFrame();
    // The fake clock moves with the waiting, so the timeout takes no real time. The abandoned
    // frame runs no behaviour, presents nothing and leaves a change to the failure level pending.
    EXPECT_GT(clock.Milliseconds() - start, kLockstepTimeoutMs);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Presents(), before);
    EXPECT_EQ(game->GetCurrentLevelIndex(), 29);
    EXPECT_TRUE(game->IsChangePending());
}

TEST_F(FrameTest, TheFrameRateTextAveragesOverAQuarterSecond) {
    Variable fpsText;
    fpsText.SetName("FPS");
    fpsText.SetDisplayEnabled(0);
    level->frameRate = 60;
    // The first pass after a reset shows its rate at once, and it also counts as the first of the
    // passes averaged next.
    UpdateFpsText(fpsText);
    EXPECT_STREQ(fpsText.GetText(), "FPS = 60");
    level->frameRate = 20;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(100);
        UpdateFpsText(fpsText);
    }
    // Nothing new is shown before 250 ms; at 300 ms the four passes average (60 + 3 x 20) / 4.
    EXPECT_STREQ(fpsText.GetText(), "FPS = 30");
    // The text was hidden at the start, so F11 must switch it on.
    Press({kKeyF11});
    KeyEvent events[kFrameEventCapacity];
    keyboard->Poll(events);
    UpdateFpsText(fpsText);
    EXPECT_TRUE(fpsText.IsDisplayEnabled());
}

}  // namespace
