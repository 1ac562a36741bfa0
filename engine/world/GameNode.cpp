/*
 * Runs a level: it owns the maps, sprites, variables, sounds and particle systems, starts and
 * clears them, times its frames, and saves and loads its state. The adders number objects through
 * counters and file them in lists, with maps and sprites kept in priority order. Loading has two
 * stages: ReadRecord builds a complete LevelRecord beside the running level, and Adopt then moves
 * its contents in. CurrentLevel, MainCharacter and SceneFileStream are shared with the level
 * callbacks, so the order in which they are set and dropped matters.
 */
#include "engine/world/GameNode.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Random.h"
#include "engine/core/Stream.h"
#include "engine/platform/Clock.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"
#include "engine/world/Map.h"
#include "engine/world/SpriteData.h"

KEL_DEFINE_CLASS(GameNode, "GameNode")

GameNode* CurrentLevel = nullptr;
// Only points at a sprite that a display list holds, so it must be dropped whenever that list is
// cleared.
node* MainCharacter = nullptr;
// Open while Start or Adopt runs the level's callbacks, and deleted and set to null afterwards.
Stream* SceneFileStream = nullptr;

// Gives the wanted rate, not the measured one that LimitFrameRate stores in frameRate.
std::uint32_t CurrentLevelFrameRate() { return CurrentLevel ? CurrentLevel->nominalFrameRate : 60; }

LevelRecord::LevelRecord() = default;
LevelRecord::~LevelRecord() = default;

// Only this constructor adds the frame-rate text; ReadRecord uses the other one, so a level made
// for staging starts without it.
GameNode::GameNode() : GameNode(ForRecord{}) { CreateFpsVariable(); }

GameNode::GameNode(ForRecord) {
    viewPort.SetScrollBox(0, 0, 640, 480);
    SetFrameRate(60);
}

GameNode::~GameNode() {
    // Levels built by ReadRecord are destroyed too, and they must not disturb the running level's
    // globals, hence the test against CurrentLevel. MainCharacter goes first because its test
    // needs CurrentLevel still to be set.
    if (MainCharacter && CurrentLevel == this) MainCharacter = nullptr;
    if (CurrentLevel == this) CurrentLevel = nullptr;
}

void GameNode::SetFrameRate(std::uint32_t n) {
    // Zero is raised to 1 to keep the division below valid. The period is in whole milliseconds,
    // so 60 gives 16, and a rate above 1000 gives 0, which leaves LimitFrameRate nothing to wait
    // for.
    if (n == 0) n = 1;
    frameRate = n;
    nominalFrameRate = n;
    framePeriod = 1000 / n;
}

void GameNode::SetWorldWidth(std::uint32_t w) {
    // The size is held both here and in the viewport, so a change has to go through this setter to
    // keep the two equal.
    worldWidth = w;
    viewPort.SetWorldWidth(static_cast<float>(w));
}

void GameNode::SetWorldHeight(std::uint32_t h) {
    worldHeight = h;
    viewPort.SetWorldHeight(static_cast<float>(h));
}

void GameNode::SetUserDataClass(std::int32_t i) {
    // An index outside the table, -1 included, leaves both the class and the current user data as
    // they are.
    if (i < 0 || i > UserDataClassLastIndex) return;
    userDataClass = i;
    SetUserData(CloneUserData(i));
}

bool GameNode::IsEmpty() const {
    // Variables are not looked at, since the constructor may already have put the frame-rate text
    // among them.
    if (!maps.IsEmpty() || !sounds.IsEmpty() || !streamedSounds.IsEmpty() || !midiFiles.IsEmpty() ||
        !particleSystems.IsEmpty())
        return false;
    for (const NodeList& l : displayLists)
        if (!l.IsEmpty()) return false;
    return true;
}

// ---- adders ----

bool GameNode::AddSprite(node* sprite) {
    if (!sprite) return false;
    LevelHooks& hooks = GetLevelHooks();
    const std::int32_t k = hooks.SpriteDisplayList(sprite);
    // The list number is used as an array index below, so it is checked first. A refused sprite is
    // deleted here, and the caller must not use it after a false result.
    if (k < 0 || k >= kDisplayListCount) {
        delete sprite;
        return false;
    }
    // The counter is raised before use, so the first sprite after ClearContents gets ID 1.
    hooks.SetObjectId(LevelObjectKind::kSprite, sprite, ++counters[kSpriteIds]);
    NodeList& list = displayLists[static_cast<std::size_t>(k)];
    const std::uint32_t priority = hooks.SpritePriority(sprite);
    // Keeps the list in ascending priority and puts a newcomer before its equals: adding 20 to 10,
    // 20, 30 places it between 10 and the old 20.
    node* at = list.First();
    while (at != list.End() && hooks.SpritePriority(at) < priority) at = at->next;
    list.InsertBefore(sprite, at);
    if (hooks.SpriteIsMainCharacter(sprite)) MainCharacter = sprite;
    return true;
}

void GameNode::AddMap(node* map) {
    if (!map) return;
    LevelHooks& hooks = GetLevelHooks();
    hooks.SetObjectId(LevelObjectKind::kMap, map, ++counters[kMapIds]);
    const std::int32_t priority = hooks.MapPriority(map);
    // Same rule as for sprites: ascending priority, a new map before those of equal priority.
    node* at = maps.First();
    while (at != maps.End() && hooks.MapPriority(at) < priority) at = at->next;
    maps.InsertBefore(map, at);
}

void GameNode::AddVariable(node* variable) {
    if (!variable) return;
    GetLevelHooks().SetObjectId(LevelObjectKind::kVariable, variable, ++counters[kVariableIds]);
    variables.PushFront(variable);
}

void GameNode::AddSound(node* sound) {
    if (!sound) return;
    GetLevelHooks().SetObjectId(LevelObjectKind::kSound, sound, ++counters[kSoundIds]);
    sounds.PushFront(sound);
}

void GameNode::AddStreamedSound(node* sound) {
    if (!sound) return;
    GetLevelHooks().SetObjectId(LevelObjectKind::kStreamedSound, sound, ++counters[kStreamedSoundIds]);
    streamedSounds.PushFront(sound);
}

void GameNode::AddMidiFile(node* midi) {
    if (!midi) return;
    GetLevelHooks().SetObjectId(LevelObjectKind::kMidiFile, midi, ++counters[kMidiIds]);
    midiFiles.PushFront(midi);
}

void GameNode::AddParticleSystem(node* system) {
    if (!system) return;
    // Particle systems are counted but given no ID, unlike the other objects.
    ++counters[kParticleSystems];
    particleSystems.PushFront(system);
}

// AddVariable ignores null, so a hook that makes no text simply leaves the level without one.
void GameNode::CreateFpsVariable() { AddVariable(GetLevelHooks().CreateFpsVariable()); }

// ---- lifecycle ----

void GameNode::Start() {
    LevelHooks& hooks = GetLevelHooks();
    PaletteFileName = assetPath;
    hooks.UpdatePalette();
    if (!sceneFileName.IsEmpty()) {
        // Drops any stream still open before the level's own scene file takes its place.
        delete SceneFileStream;
        SceneFileStream = new Stream(sceneFileName.c_str(), 0);
    }
    // Both callbacks run while the scene file is open, and the frame surfaces are loaded after
    // them so that graphics read by the callbacks are included.
    if (onLoad) onLoad(this);
    if (onStart) onStart(this);
    hooks.LoadAllFrameSurfaces();
    delete SceneFileStream;
    SceneFileStream = nullptr;
    hooks.CheckMainCharacters(*this);
    hooks.AfterLevelStart(*this);
}

void GameNode::ClearContents() {
    LevelHooks& hooks = GetLevelHooks();
    // Dropped before the display lists are cleared, so it never points at a sprite that has gone.
    MainCharacter = nullptr;
    viewPort.SetX(0);
    viewPort.SetY(0);
    // Has to come before CreateFpsVariable below, or the new text's number would be wiped and
    // handed out a second time.
    counters.fill(0);
    escapeQuits = 0;
    maps.Clear();
    variables.Clear();
    sounds.Clear();
    streamedSounds.Clear();
    midiFiles.Clear();
    particleSystems.Clear();
    // Lets onExit run again for the level's next run.
    exitCalled = 0;
    // Must follow variables.Clear(), which would otherwise remove the new text as well.
    CreateFpsVariable();
    behavior = Behavior();
    // The sprites leave their lists before the frame surfaces and the sprite data table are
    // emptied.
    for (NodeList& l : displayLists) l.Clear();
    hooks.ReleaseAllFrameSurfaces();
    EmptySpriteDataTable();
}

void GameNode::RunOnExit() {
    if (onExit && !exitCalled) {
        // Set before the call, so a callback that leads back here does not run onExit twice.
        // RunOnUnload keeps no such flag.
        exitCalled = 1;
        onExit(this);
    }
}

void GameNode::RunOnUnload() {
    if (onUnload) onUnload(this);
}

// ---- frame timing ----

void GameNode::BeginFrameTime() { frameStartTime = platform::GetClock().Milliseconds(); }

void GameNode::EndFrameTime() {
    frameEndTime = platform::GetClock().Milliseconds();
    elapsed = frameEndTime - frameStartTime;
}

// Uses the elapsed time stored by EndFrameTime, so it must run after it. With a period of 16, a
// frame of 40 ms reports 25 frames per second at once, while one of 10 ms waits 6 ms more and
// reports the nominal rate.
void GameNode::LimitFrameRate() {
    if (elapsed > framePeriod) {
        // Elapsed is greater than the period here and so cannot be 0.
        frameRate = 1000 / elapsed;
        return;
    }
    if (elapsed < framePeriod) {
        const std::uint32_t rest = framePeriod - elapsed;
        platform::Clock& clock = platform::GetClock();
        const std::uint32_t t0 = clock.Milliseconds();
        // Spin for precision, then sleep out the rest: a clock that only
        // moves when slept (the headless one) must not hang the loop.
        for (int spins = 0;; ++spins) {
            // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 4 it
            // gives 10.
            const std::uint32_t waited = clock.Milliseconds() - t0;
            if (waited >= rest) break;
            if (spins >= 10000) {
                clock.Sleep(rest - waited);
                break;
            }
        }
    }
    frameRate = nominalFrameRate;
}

// ---- the level record ----

namespace {

void WriteBool(Stream& s, bool v) { s.WriteU8(v ? 1 : 0); }

// In a display list every sprite must say it belongs to that list.
bool HoldsItsOwnSprites(const NodeList& list, std::int32_t k) {
    for (node* n = list.First(); n != list.End(); n = n->next)
        if (GetLevelHooks().SpriteDisplayList(n) != k) return false;
    return true;
}

// The level texts that are the frame-rate text.
std::size_t FrameRateTexts(const NodeList& variables) {
    std::size_t n = 0;
    for (node* v = variables.First(); v != variables.End(); v = v->next) n += GetLevelHooks().IsFrameRateText(v) ? 1 : 0;
    return n;
}

// Moves every element of `from` in front of `to`'s first, keeping their order.
void MoveInFront(NodeList& from, NodeList& to) {
    while (!from.IsEmpty()) {
        // Taking from the back keeps the order: with A, B in from and C in to, the target becomes
        // B, C and then A, B, C. Nodes are relinked, not copied, so pointers to them stay valid.
        node* n = from.Last();
        from.Unlink(n);
        to.PushFront(n);
    }
}

bool ReadFlag(Stream& s, std::uint8_t* v) {
    bool b = false;
    // On failure the target keeps the value it had.
    if (!s.ReadBool(&b)) return false;
    *v = b ? 1 : 0;
    return true;
}

// The class a user-data object must have: the prototype's at the index, none for -1.
bool UserDataFits(std::int32_t index, const node* object) {
    if (index == -1) return object == nullptr;
    // An index without a prototype is refused. The class names must be equal, so an object of a
    // derived class with its own name does not fit either.
    const node* prototype = GetUserDataPrototype(index);
    if (!prototype) return false;
    return object && std::strcmp(object->GetClassName(), prototype->GetClassName()) == 0;
}

}  // namespace

void GameNode::Save(Stream& stream) const {
    // The order of these writes is the format: ReadRecord reads the same fields in the same order,
    // so a change here needs the matching change there.
    LevelHooks& hooks = GetLevelHooks();
    stream.WriteU32(worldWidth);
    stream.WriteU32(worldHeight);
    behavior.Save(stream);
    hooks.SaveMouse(stream);
    stream.WriteU32(nominalFrameRate);
    stream.WriteU32(framePeriod);
    // Written ahead of the display lists, so the reader meets this sprite before the list that
    // owns it.
    stream.WriteObject(MainCharacter);
    const bool hasCursor = hooks.HasCursor();
    WriteBool(stream, hasCursor);
    assetPath.Save(stream);
    stream.WriteU8(showViewPortBox);
    stream.WriteU8(escapeQuits);
    for (std::uint32_t c : counters) stream.WriteU32(c);
    maps.Save(stream);
    for (const NodeList& l : displayLists) l.Save(stream);
    variables.Save(stream);
    sounds.Save(stream);
    streamedSounds.Save(stream);
    midiFiles.Save(stream);
    particleSystems.Save(stream);
    viewPort.Save(stream);
    // Written a second time, and ReadRecord refuses a record in which the two flags differ.
    WriteBool(stream, hasCursor);
    if (hasCursor) {
        hooks.SaveCursor(stream);
        WriteBool(stream, TheGame && TheGame->IsCursorVisible());
    }
    stream.WriteU8(exitCalled);
    stream.WriteU32(static_cast<std::uint32_t>(TheGame ? TheGame->currentLevel : 0));
    stream.WriteU8(TheGame ? TheGame->changePending : 0);
    hooks.SaveScreenEffects(stream);
    GeneratorA().Save(stream);
    GeneratorB().Save(stream);
    TextRandom().Save(stream);
    if (TheGame)
        TheGame->behavior.Save(stream);
    else
        Behavior().Save(stream);
    WriteBool(stream, hooks.IsWindowed());
    String title;
    title.AssignN(hooks.WindowTitle(), 255);
    title.Save(stream);
    // The class -1 is stored as 0xFFFFFFFF, which ReadI32 turns back into -1.
    stream.WriteU32(static_cast<std::uint32_t>(TheGame ? TheGame->userDataClass : -1));
    stream.WriteObject(TheGame ? TheGame->GetUserData() : nullptr);
    stream.WriteU32(static_cast<std::uint32_t>(userDataClass));
    stream.WriteObject(GetUserData());
}

std::unique_ptr<LevelRecord> GameNode::ReadRecord(Stream& s) {
    LevelHooks& hooks = GetLevelHooks();
    // Making texts re-seeds the text generator; a record that fails must not
    // have moved it.
    const Random textBefore = TextRandom();
    // Everything is read into this record and not into the level, so a failure part-way leaves the
    // level's contents alone. The caller gets either a complete record or null.
    auto r = std::make_unique<LevelRecord>();
    r->contents = std::make_unique<GameNode>(GameNode::ForRecord{});
    GameNode& g = *r->contents;
    r->mouse = hooks.StageMouse();
    r->cursor = hooks.StageCursor();
    r->screenEffects = hooks.StageScreenEffects();
    r->randomA = std::make_unique<Random>(GeneratorA());
    r->randomB = std::make_unique<Random>(GeneratorB());
    r->randomText = std::make_unique<Random>(TextRandom());
    // The record's texts find their maps among the record's maps.
    const MapNamesFrom mapNames(g.maps);
    // The staged objects are destroyed before the text generator is put back, so nothing done on
    // the way out can move it again. On success it is not put back, because Adopt overwrites it
    // with the saved one.
    auto fail = [&]() -> std::unique_ptr<LevelRecord> {
        s.MarkFailed();
        r.reset();
        TextRandom() = textBefore;
        return nullptr;
    };

    if (!(s.ReadU32(&g.worldWidth) && s.ReadU32(&g.worldHeight))) return fail();
    g.behavior.Load(s);
    if (s.Failed()) return fail();
    r->mouse->Load(s);
    std::uint32_t rate = 0, period = 0;
    // SetFrameRate would quietly turn a rate of 0 into 1, so it is refused here.
    if (s.Failed() || !(s.ReadU32(&rate) && s.ReadU32(&period)) || rate == 0) return fail();
    g.SetFrameRate(rate);
    // Replaces the period that SetFrameRate has just derived, so the saved value is the one kept.
    g.framePeriod = period;
    // The main character's record comes first; the display list that holds it
    // names it again below.
    node* main = nullptr;
    // Borrowed, because the display list read below becomes the owner.
    if (!s.ReadObject(&main, Stream::kBorrowed, hooks.ClassName(LevelObjectKind::kSprite))) return fail();
    std::uint8_t hasCursor = 0;
    if (!ReadFlag(s, &hasCursor)) return fail();
    g.assetPath.Clear();
    g.assetPath.Load(s);
    if (!(ReadFlag(s, &g.showViewPortBox) && ReadFlag(s, &g.escapeQuits))) return fail();
    for (std::uint32_t& c : g.counters)
        if (!s.ReadU32(&c)) return fail();

    g.maps.Clear();
    LoadListOf<node>(g.maps, s, hooks.ClassName(LevelObjectKind::kMap));
    for (int k = 0; k < kDisplayListCount && !s.Failed(); ++k) {
        NodeList& list = g.displayLists[static_cast<std::size_t>(k)];
        LoadListOf<node>(list, s, hooks.ClassName(LevelObjectKind::kSprite));
        // AddSprite files each sprite by its own list number, and a loaded list has to obey the
        // same rule.
        if (!HoldsItsOwnSprites(list, k)) return fail();
    }
    if (s.Failed()) return fail();
    if (main && !main->next) return fail();  // a main character that no display list holds
    r->mainCharacter = main;
    LoadListOf<node>(r->variables, s, hooks.ClassName(LevelObjectKind::kVariable));
    // The frame-rate text is saved with the level's others, as many times as
    // a level has one.
    if (!s.Failed() && CurrentLevel && FrameRateTexts(r->variables) != FrameRateTexts(CurrentLevel->variables))
        return fail();
    LoadListOf<node>(g.sounds, s, hooks.ClassName(LevelObjectKind::kSound));
    LoadListOf<node>(g.streamedSounds, s, hooks.ClassName(LevelObjectKind::kStreamedSound));
    LoadListOf<node>(g.midiFiles, s, hooks.ClassName(LevelObjectKind::kMidiFile));
    LoadListOf<node>(g.particleSystems, s, hooks.ClassName(LevelObjectKind::kParticleSystem));
    if (s.Failed()) return fail();
    g.viewPort.Load(s);
    std::uint8_t hasCursorAgain = 0;
    // The repeated flag doubles as a check that the reader is still in step with the data.
    if (s.Failed() || !ReadFlag(s, &hasCursorAgain) || hasCursorAgain != hasCursor) return fail();
    r->hasCursor = hasCursor != 0;
    if (hasCursor) {
        r->cursor->Load(s);
        std::uint8_t visible = 0;
        if (s.Failed() || !ReadFlag(s, &visible)) return fail();
        r->cursorVisible = visible != 0;
    }
    std::uint32_t level = 0;
    std::uint8_t pending = 0;
    if (!(ReadFlag(s, &g.exitCalled) && s.ReadU32(&level) && ReadFlag(s, &pending))) return fail();
    // The requested level must exist: the next switch goes there.
    if (level > 0x7FFFFFFFu || !FindLevelByNumber(static_cast<std::int32_t>(level))) return fail();
    r->gameCurrentLevel = static_cast<std::int32_t>(level);
    r->gameChangePending = pending != 0;
    r->screenEffects->Load(s);
    if (s.Failed()) return fail();
    r->randomA->Load(s);
    r->randomB->Load(s);
    r->randomText->Load(s);
    r->gameBehavior.Load(s);
    std::uint8_t windowed = 0;
    if (s.Failed() || !ReadFlag(s, &windowed)) return fail();
    r->windowed = windowed != 0;
    r->windowTitle.Load(s);
    std::int32_t gameClass = -1, levelClass = -1;
    node* gameData = nullptr;
    node* levelData = nullptr;
    if (s.Failed() || !s.ReadI32(&gameClass) || !s.ReadObject(&gameData, Stream::kOwned)) return fail();
    // Handed to the record at once, so a failure in any later read frees the object.
    r->gameUserData.reset(gameData);
    if (!s.ReadI32(&levelClass) || !s.ReadObject(&levelData, Stream::kOwned)) return fail();
    r->levelUserData.reset(levelData);
    // Class and object are stored separately, so they are checked against each other before either
    // is used.
    if (!UserDataFits(gameClass, gameData) || !UserDataFits(levelClass, levelData)) return fail();
    r->gameUserDataClass = gameClass;
    r->levelUserDataClass = levelClass;
    // Every object is held by the record: a pointer to one that nothing
    // holds would outlive it.
    if (s.Failed() || !s.EveryObjectOwned()) return fail();
    return r;
}

// Expects a record that passed ReadRecord and a level emptied by ClearContents. It uses the record
// up: lists are moved out and user data is released, so the record cannot be adopted twice.
void GameNode::Adopt(LevelRecord& r) {
    LevelHooks& hooks = GetLevelHooks();
    GameNode& g = *r.contents;
    hooks.OpenLoadingScreen();
    worldWidth = g.worldWidth;
    worldHeight = g.worldHeight;
    behavior = g.behavior;
    nominalFrameRate = g.nominalFrameRate;
    framePeriod = g.framePeriod;
    // Stays valid through the moves below, which relink the sprites without copying them.
    MainCharacter = r.mainCharacter;
    if (r.hasCursor) r.cursor->Apply();
    assetPath = g.assetPath;
    PaletteFileName = assetPath;
    hooks.UpdatePalette();
    // The record does not hold the sprite graphics: the level's OnLoad reads
    // them again from its scene file.
    if (!sceneFileName.IsEmpty()) {
        delete SceneFileStream;
        SceneFileStream = new Stream(sceneFileName.c_str(), 0);
    }
    // Only onLoad runs here, not onStart: the objects come from the record. What onLoad adds to
    // the lists is cleared below before the saved objects move in.
    if (onLoad) onLoad(this);
    hooks.LoadAllFrameSurfaces();
    delete SceneFileStream;
    SceneFileStream = nullptr;
    showViewPortBox = g.showViewPortBox;
    escapeQuits = g.escapeQuits;
    // Set after onLoad, whose additions would otherwise raise the saved numbers.
    counters = g.counters;
    maps.Clear();
    MoveInFront(g.maps, maps);
    for (int k = 0; k < kDisplayListCount; ++k) {
        displayLists[static_cast<std::size_t>(k)].Clear();
        MoveInFront(g.displayLists[static_cast<std::size_t>(k)], displayLists[static_cast<std::size_t>(k)]);
    }
    // The loaded texts, their frame-rate text among them, take the place of
    // the fresh one the clearing made (shown or hidden, showing what it
    // showed, where it stood), so the level saves as it was.
    variables.Clear();
    MoveInFront(r.variables, variables);
    sounds.Clear();
    MoveInFront(g.sounds, sounds);
    streamedSounds.Clear();
    MoveInFront(g.streamedSounds, streamedSounds);
    midiFiles.Clear();
    MoveInFront(g.midiFiles, midiFiles);
    particleSystems.Clear();
    MoveInFront(g.particleSystems, particleSystems);
    // Brings its own copy of the world size, which is why worldWidth and worldHeight could be
    // assigned directly above.
    viewPort = g.viewPort;
    if (r.hasCursor && TheGame) TheGame->SetCursorVisible(r.cursorVisible);
    // After the cursor's visibility, which puts the mouse on the cursor: the
    // mouse is where it was saved.
    r.mouse->Apply();
    exitCalled = g.exitCalled;
    if (TheGame) {
        TheGame->currentLevel = r.gameCurrentLevel;
        TheGame->changePending = r.gameChangePending ? 1 : 0;
    }
    r.screenEffects->Apply();
    // Restored after onLoad and the loading work, so random numbers drawn there do not alter the
    // saved sequences.
    GeneratorA() = *r.randomA;
    GeneratorB() = *r.randomB;
    TextRandom() = *r.randomText;
    if (TheGame) TheGame->behavior = r.gameBehavior;
    // The window mode is switched only when it differs from the saved one, with the loading screen
    // closed first.
    if (r.windowed != hooks.IsWindowed()) {
        hooks.CloseLoadingScreen();
        hooks.SetWindowed(r.windowed);
    }
    hooks.SetWindowTitle(r.windowTitle.c_str());
    hooks.CloseLoadingScreen();
    if (TheGame) {
        TheGame->userDataClass = r.gameUserDataClass;
        TheGame->SetUserData(r.gameUserData.release());
    }
    // Assigned directly, because SetUserDataClass would put a fresh clone of the prototype in
    // place of the loaded object.
    userDataClass = r.levelUserDataClass;
    SetUserData(r.levelUserData.release());
}

void GameNode::Load(Stream& stream) {
    // The whole record is read and checked before anything is cleared, so a bad one leaves the
    // level as it was, with the stream marked failed as the caller's only sign.
    std::unique_ptr<LevelRecord> record = ReadRecord(stream);
    if (!record) return;
    ClearContents();
    Adopt(*record);
}
