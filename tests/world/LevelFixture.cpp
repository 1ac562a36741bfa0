/*
 * Builds the small game that the level tests run in, and takes it down again. SetUp installs the
 * hooks, dialogs, function tables and callbacks, then creates the game object and three levels and
 * enters the first. From then on the level callbacks write to one shared log, and the hooks answer
 * the engine's questions about the fake objects. TearDown clears the same globals, so a test can
 * also call the pair itself to start afresh.
 */
#include "tests/world/LevelFixture.h"

#include "engine/core/Behavior.h"

namespace level_test {

// These names are the same strings that TestHooks::ClassName returns, and the two places have to
// change together.
KEL_DEFINE_CLASS(TestSprite, "TestSprite")
KEL_DEFINE_CLASS(TestMap, "TestMap")
KEL_DEFINE_CLASS(TestText, "TestText")

Globals& G() {
    // Built at the first call and shared by the hooks, the callbacks and the tests. SetUp assigns
    // a fresh value, so nothing logged by one test reaches the next.
    static Globals g;
    return g;
}

// Kinds without a fake class keep the name that the base hooks give them.
const char* TestHooks::ClassName(LevelObjectKind kind) {
    switch (kind) {
        case LevelObjectKind::kSprite: return "TestSprite";
        case LevelObjectKind::kMap: return "TestMap";
        case LevelObjectKind::kVariable: return "TestText";
        default: return LevelHooks::ClassName(kind);
    }
}
// The cast gives null for a null pointer or another class, and the answer is then -1, which is no
// list index.
std::int32_t TestHooks::SpriteDisplayList(const node* s) {
    auto* t = dynamic_cast<const TestSprite*>(s);
    return t ? t->displayList : -1;
}
std::uint32_t TestHooks::SpritePriority(const node* s) {
    auto* t = dynamic_cast<const TestSprite*>(s);
    return t ? t->priority : 0;
}
bool TestHooks::SpriteIsMainCharacter(const node* s) {
    auto* t = dynamic_cast<const TestSprite*>(s);
    return t && t->main;
}
std::int32_t TestHooks::MapPriority(const node* m) {
    auto* t = dynamic_cast<const TestMap*>(m);
    return t ? t->priority : 0;
}
// The object's real class decides, not the kind passed in. A TestText has no id and is left alone.
void TestHooks::SetObjectId(LevelObjectKind, node* object, std::uint32_t id) {
    if (auto* s = dynamic_cast<TestSprite*>(object)) s->id = id;
    if (auto* m = dynamic_cast<TestMap*>(object)) m->id = id;
}
node* TestHooks::CreateFpsVariable() {
    auto* t = new TestText();
    t->name = "FPS";
    return t;
}

// Recognizes the text by the name that CreateFpsVariable gives it; the two strings must agree.
bool TestHooks::IsFrameRateText(const node* variable) {
    auto* t = dynamic_cast<const TestText*>(variable);
    return t && t->name.Equals("FPS");
}

namespace {
// Holds the loaded value apart from the shared one until Apply, so reading a record does not yet
// change the game. It reads the single 32-bit value that SaveMouse writes.
class MouseState final : public StagedState {
public:
    void Load(Stream& s) override { s.ReadI32(&value); }
    void Apply() override { G().mouse = value; }
    std::int32_t value = 0;
};

void Logged(GameNode* level, const char* what) {
    G().log.push_back(std::string(what) + " " + level->name.str());
}
void OnLoad(GameNode* l) { Logged(l, "load"); }
// Only level 3 gets content: one map and three sprites. Sprites 0 and 1 go to list 1 with
// priorities 10 and 9, sprite 2 to list 5 with priority 8. The middle one is the main character.
// Tests rely on these counts and priorities.
void OnStart(GameNode* l) {
    Logged(l, "start");
    if (l->number != 3) return;
    auto* map = new TestMap();
    map->priority = 2;
    l->AddMap(map);
    for (int i = 0; i < 3; ++i) {
        auto* s = new TestSprite();
        s->displayList = i == 2 ? 5 : 1;
        s->priority = 10 - static_cast<std::uint32_t>(i);
        s->main = i == 1;
        s->value = 100 + i;
        s->map = map;
        l->AddSprite(s);
    }
    // Gives the level a behavior entry, which a test later expects to be gone once the level is
    // left.
    l->behavior.AddFunction(0, 1);
}
void OnExit(GameNode* l) { Logged(l, "exit"); }
void OnUnload(GameNode* l) { Logged(l, "unload"); }
void Behave(node*) {}
void SaveVars(Stream& s) {
    s.WriteU32(G().gameVars[0]);
    s.WriteU32(G().gameVars[1]);
}
// Reads in the order SaveVars writes. If the first read fails, the second is not tried.
void LoadVars(Stream& s) { s.ReadU32(&G().gameVars[0]) && s.ReadU32(&G().gameVars[1]); }
}  // namespace

std::unique_ptr<StagedState> TestHooks::StageMouse() { return std::make_unique<MouseState>(); }

void LevelTest::SetUp() {
    G() = Globals();
    SetLevelHooks(&hooks_);
    platform::SetFileDialogs(&dialogs_);
    // The startup directory is a global that outlives the test, so its value is kept for TearDown
    // to put back.
    savedStartup_ = StartupDirectory;
    StartupDirectory = dir_.path().c_str();
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(2);
    BehaviorFunctionTable[0] = &Behave;
    BehaviorFunctionTable[1] = &Behave;
    BehaviorFunctionLastIndex = 1;
    LevelCallbackTable = AllocateFunctionTable<LevelCallback>(4);
    LevelCallbackTable[0] = &OnLoad;
    LevelCallbackTable[1] = &OnStart;
    LevelCallbackTable[2] = &OnExit;
    LevelCallbackTable[3] = &OnUnload;
    GameCallbacks.SaveGameVariables = &SaveVars;
    GameCallbacks.LoadGameVariables = &LoadVars;
    TheGame = new KelGame();
    const char* names[] = {"Opening", "Menu", "Main_Game"};
    // New levels go to the front of the list, so adding 3, 2, 1 leaves it in the order 1, 2, 3.
    for (int n = 3; n >= 1; --n) {
        auto* level = new GameNode();
        level->number = static_cast<std::uint32_t>(n);
        level->name = names[n - 1];
        level->onLoad = &OnLoad;
        level->onStart = &OnStart;
        level->onExit = &OnExit;
        level->onUnload = &OnUnload;
        AddLevel(level);
    }
    TheGame->SwitchLevel();  // level 1, as the start-up does
    // Drops the load and start entries of the first switch, so a test's log begins with its own
    // actions.
    G().log.clear();
}

// The pointers to the current level and main character are reset along with the level list, since
// they refer to objects inside it.
void LevelTest::TearDown() {
    LevelList.Clear();
    CurrentLevel = nullptr;
    MainCharacter = nullptr;
    delete TheGame;
    TheGame = nullptr;
    GameCallbacks = GameCallbackSlots();
    FreeFunctionTables();
    FreeDefinitionTables();
    SetLevelHooks(nullptr);
    platform::SetFileDialogs(nullptr);
    StartupDirectory = savedStartup_;
}

// Takes the number from 1 and requests the index from 0, so GoTo(3) asks for index 2. The request
// runs the old level's exit, the switch the rest.
void LevelTest::GoTo(int number) {
    TheGame->RequestLevelChange(number - 1);
    TheGame->SwitchLevel();
}

// Adds up the current level's display lists; level 3 gives 2 + 1 = 3. A current level must exist.
std::size_t LevelTest::SpriteCount() {
    std::size_t n = 0;
    for (int k = 0; k < GameNode::kDisplayListCount; ++k) n += CurrentLevel->DisplayList(k).GetCount();
    return n;
}

}  // namespace level_test
