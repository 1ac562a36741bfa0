#pragma once
// The running game the save, replay and scene targets feed: the program's
// own start-up, headless on a fake clock in a 64 x 48 window, with the game's
// function tables, level callbacks and save block, over three levels read
// from one small scene (sprite graphics, a master and a standard map with an
// alarm, sprites, texts on a map and on the screen, plain variables, a
// particle system and the engine cursor). It is built once per process;
// each input is carried out as the frame's first step does it, and what an
// input changed is put back before the next.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/display/WindowState.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/FileDialogs.h"
#include "engine/platform/Files.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/headless/ScriptedFileDialogs.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/ScreenEffects.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"
#include "game/Hpdata.h"
#include "game/LevelCallbacks.h"
#include "fuzz/support/FlagDefaults.h"
#include "tools/formats/SceneFileCodec.h"

namespace fuzz_game {

inline std::string folder;
inline platform::ScriptedFileDialogs dialogs;
inline platform::FakeClock clock;
// The save of level 1 as it started, which every input's changes go back to,
// and the hash of that state.
inline std::vector<std::uint8_t> baseSave;
inline std::uint64_t baseHash = 0;

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
    auto bytes = platform::ReadFileBytes(path, 1u << 30);
    return bytes ? *bytes : std::vector<std::uint8_t>();
}

// A 24-bit bitmap of one colour with a lighter square in it.
inline std::vector<std::uint8_t> BitmapBytes(std::int32_t w, std::int32_t h, std::uint32_t rgb) {
    const std::uint32_t stride = ((static_cast<std::uint32_t>(w) * 24 + 31) / 32) * 4;
    std::vector<std::uint8_t> b(54 + stride * static_cast<std::uint32_t>(h), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const bool inner = x > w / 4 && x < w - w / 4 && y > h / 4 && y < h - h / 4;
            const std::uint32_t c = inner ? rgb | 0x00404040u : rgb;
            std::uint8_t* p = &b[54 + stride * static_cast<std::uint32_t>(y) + 3 * static_cast<std::uint32_t>(x)];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    return b;
}

// The level every fuzzed file lands in.
inline kelc::SceneFile FuzzScene() {
    kelc::SceneFile s;
    auto frame = [](const char* bitmap, std::int32_t size) {
        kelc::FrameRecord f;
        f.bitmap = bitmap;
        f.width = f.height = size;
        f.collisionRect = {0, 0, size - 1, size - 1};
        f.delay = 2;
        f.hotSpotX = f.hotSpotY = static_cast<float>(size / 2);
        kelc::CollisionShape shape;
        shape.x2 = static_cast<float>(size);
        f.shapes.push_back(shape);
        return f;
    };
    kelc::SpriteDataEntry walker;
    walker.index = 0;
    kelc::AnimationRecord walk;
    walk.frames = {frame("FZ_SPRITE0", 8), frame("FZ_SPRITE1", 8)};
    walker.animations = {walk, walk};
    kelc::SpriteDataEntry pointer;
    pointer.index = 1;
    kelc::AnimationRecord point;
    point.frames = {frame("FZ_CURSOR", 4)};
    pointer.animations = {point};
    s.spriteData = {walker, pointer};

    kelc::LevelHeader& h = s.header;
    h.worldWidth = 128;
    h.worldHeight = 96;
    h.scrollBox = {0, 0, 128, 96};
    h.viewWidth = 64;
    h.viewHeight = 48;
    h.edgeLimits = {0, 0, 128, 96};
    h.behavior = {{kelc::kBehaviorFunction, 0, 1, {}}};

    kelc::MapRecord master;
    master.kind = kelc::kMasterMap;
    master.name = "fzmap";
    master.bitmap = "FZ_MAP";
    master.cellSize = 32;
    kelc::AlarmRecord zone;
    zone.name = "zone";
    kelc::CollisionShape edge;
    edge.x1 = 10;
    edge.y1 = 10;
    edge.x2 = 50;
    edge.y2 = 10;
    zone.shapes = {edge};
    master.alarms = {zone};
    master.shapes = {edge};
    kelc::MapRecord panel;
    panel.kind = kelc::kStandardMap;
    panel.name = "fzpanel";
    panel.bitmap = "FZ_PANEL";
    panel.priority = 1;
    panel.displayRect = {0, 0, 32, 16};
    panel.parallaxX = panel.parallaxY = 1;
    panel.transparent = 1;
    s.maps = {master, panel};

    kelc::SpriteRecord hero;
    hero.name = "hero";
    hero.map = "fzmap";
    hero.x = 20;
    hero.y = 20;
    hero.displayList = 2;
    hero.mainCharacter = 1;
    hero.collidable = hero.collidesWithSprites = hero.collidesWithMap = 1;
    hero.speed = 1;
    hero.dx = 1;
    hero.variableCount = 1;
    hero.alarms = {"zone"};
    hero.behavior = {{kelc::kBehaviorFunction, 0, 1, {}}};
    kelc::SpriteRecord other = hero;
    other.name = "other";
    other.mainCharacter = 0;
    other.x = 40;
    other.animation = 1;
    other.displayList = 3;
    other.variableCount = 0;
    other.trajectory = 1;
    other.gravityPercent = 10;
    s.sprites = {hero, other};

    kelc::TextRecord onMap;
    onMap.name = "score";
    onMap.hasMap = 1;
    onMap.map = "fzmap";
    onMap.frame = {2, 2, 60, 30};
    onMap.stringValue = "Score 12";
    onMap.fontHeight = 8;
    kelc::TextRecord onScreen;
    onScreen.name = "title";
    onScreen.frame = {0, 30, 64, 48};
    onScreen.valueIsString = 0;
    onScreen.numberValue = 7;
    onScreen.integerDisplay = 1;
    onScreen.fontHeight = 8;
    onScreen.effect = 1;
    onScreen.effectTiming[0] = 2;
    onScreen.effectTiming[1] = 3;
    s.texts = {onMap, onScreen};
    kelc::PlainVariableRecord counter;
    counter.name = "counter";
    counter.numberValue = 3;
    s.variables = {counter};
    kelc::ParticleSystemRecord burst;
    burst.particleCount = 3;
    burst.initFunction = 111;
    burst.updateFunction = 112;
    burst.name = "burst";
    burst.map = "fzmap";
    burst.x = 30;
    burst.y = 30;
    s.particleSystems = {burst};
    s.cursor.present = 1;
    s.cursor.spriteData = 1;
    return s;
}

// The game's callbacks, with the game file's part played by the level above:
// a small window, the game's own tables and level callbacks, three levels.
inline void ReadHeader() {
    SetDisplayMode(64, 48, 32);
    Windowed = 1;
}

inline void RegisterTables() {
    StateMachineFunctionTable = AllocateFunctionTable<AnyFunction>(kStateMachineFunctionCount);
    LevelCallbackTable = AllocateFunctionTable<LevelCallback>(kLevelCallbackCount);
    FillLevelCallbackTable();
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(kBehaviorFunctionCount);
    BehaviorFunctionLastIndex = static_cast<std::int32_t>(kBehaviorFunctionCount) - 1;
    UserDataClassTable = AllocateFunctionTable<node*>(kUserDataClassCount);
    UserDataClassTable[0] = CreateHpdata();
    UserDataClassLastIndex = 0;
    RunGameTableFillers();
}

inline void MakeLevels() {
    for (std::uint32_t n = 3; n >= 1; --n) {
        auto* level = new GameNode();
        level->number = n;
        level->name = n == 1 ? "One" : n == 2 ? "Two" : "Three";
        level->sceneFileName = "FUZZSCENE";
        // A level's callbacks as the game gives them to every level but the opening.
        const std::int32_t slot = 4 * static_cast<std::int32_t>(n);
        level->onLoad = LevelCallbackTable[slot];
        level->onStart = LevelCallbackTable[slot + 1];
        level->onExit = LevelCallbackTable[slot + 2];
        level->onUnload = LevelCallbackTable[slot + 3];
        AddLevel(level);
    }
}

inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz game: %s\n", what);
    for (const auto& [title, text] : dialogs.Errors()) std::fprintf(stderr, "  box: %s: %s\n", title.c_str(), text.c_str());
    std::abort();
}

// The main loop's level switches while one is due.
inline void RunDueSwitches() {
    for (int chained = 0; chained < 8 && TheApplicationGame->IsLevelChangePending() && !AnyScreenEffectRunning();
         ++chained)
        SwitchApplicationLevel(false);
}

inline bool Load(const std::string& path) {
    const std::size_t boxes = dialogs.Errors().size();
    TheGame->SetLoadRequest(path.c_str());
    TheGame->RunPendingRequests();
    return dialogs.Errors().size() == boxes;
}

inline std::vector<std::uint8_t> Save() {
    const std::string path = folder + "/again.sat";
    TheGame->SetSaveRequest(path.c_str());
    TheGame->RunPendingRequests();
    return ReadFile(path);
}

// Frames as the main loop runs them: the due switches, then a frame.
inline void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
        RunDueSwitches();
        TheApplicationGame->RunFrame();
    }
}

// Where in a save an offset lies: the object records that start before it.
inline void DescribePlace(const std::vector<std::uint8_t>& b, std::size_t at) {
    int shown = 0;
    for (std::size_t p = at; p-- > 7 && shown < 3;) {
        if (p + 36 > b.size()) continue;
        const char* name = reinterpret_cast<const char*>(&b[p]);
        const std::size_t len = strnlen(name, 32);
        if (len < 3 || len == 32 || (p > 0 && b[p - 1] >= 'A' && b[p - 1] <= 'z')) continue;
        bool zeros = true, letters = true;
        for (std::size_t i = len; i < 32; ++i) zeros = zeros && name[i] == 0;
        for (std::size_t i = 0; i < len; ++i) letters = letters && ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'));
        if (!zeros || !letters) continue;
        std::uint32_t id = 0;
        std::memcpy(&id, &b[p + 32], 4);
        std::fprintf(stderr, "  %zu bytes into the record of %s %u (at %zu)\n", at - (p + 36), std::string(name, len).c_str(), id, p);
        ++shown;
    }
}

// Fails when the game is not level 1 as it started, saying where it differs.
inline void ExpectBase(const char* what) {
    if (TheGame->StateHash() == baseHash) return;
    const std::vector<std::uint8_t> now = Save();
    std::size_t at = 0;
    while (at < now.size() && at < baseSave.size() && now[at] == baseSave[at]) ++at;
    std::fprintf(stderr, "the state differs from the base at %zu of %zu (base %zu)\n", at, now.size(), baseSave.size());
    DescribePlace(now, at);
    Fail(what);
}

// Back to level 1 as it started.
inline void Reset() {
    if (!Load(folder + "/base.sat")) Fail("the base save no longer loads");
    dialogs.ClearLog();
}

// libFuzzer's entropic schedule, after each input, looks up every feature the
// input reached in its list of rare features: an input that starts a level
// reaches thousands, the list holds thousands early in a run, and the look-ups
// took two thirds of the time of these targets. They take the plain schedule
// unless the command line asks for it (-entropic=1); every check stays.
inline void PlainSchedule(int* argc, char*** argv) { fuzz_support::DefaultFlag(argc, argv, "entropic", "0"); }

inline void Start() {
    static bool started = false;
    if (started) return;
    started = true;
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    // In memory where the system has it: the saves are written for each input.
    char pattern[] = "/dev/shm/quorvel-fuzz-XXXXXX";
    char fallback[] = "/tmp/quorvel-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : ::mkdtemp(fallback) ? fallback : "/tmp";
    ::setenv("QUORVEL_LOCK_DIR", folder.c_str(), 1);
    ::setenv("QUORVEL_VIDEO", "headless", 1);
    ::unsetenv("QUORVEL_WINDOWED");
    StartupDirectory = folder.c_str();
    platform::SetClock(&clock);
    platform::SetFileDialogs(&dialogs);
    platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
    // A folder where a bitmap of that name would be: files that name it must
    // come to no harm.
    std::string error;
    const std::string scene = folder + "/fuzz.scn";
    if (!kelc::WriteSceneFile(FuzzScene(), scene, &error)) Fail(error.c_str());
    platform::RegisterResource("RCDATA", "FUZZSCENE", ReadFile(scene));
    platform::RegisterResource("BITMAP", "FZ_MAP", BitmapBytes(64, 48, 0x203040));
    platform::RegisterResource("BITMAP", "FZ_PANEL", BitmapBytes(32, 16, 0x405020));
    platform::RegisterResource("BITMAP", "FZ_SPRITE0", BitmapBytes(8, 8, 0x802020));
    platform::RegisterResource("BITMAP", "FZ_SPRITE1", BitmapBytes(8, 8, 0x208020));
    platform::RegisterResource("BITMAP", "FZ_CURSOR", BitmapBytes(4, 4, 0xE0E0E0));
    GameCallbacks = GameCallbackSlots{};
    GameCallbacks.ReadGameHeader = &ReadHeader;
    GameCallbacks.RegisterFunctionTables = &RegisterTables;
    GameCallbacks.LoadGameDefinition = &MakeLevels;
    GameCallbacks.SaveGameVariables = &SaveGameVariables;
    GameCallbacks.LoadGameVariables = &LoadGameVariables;
    int exitCode = 0;
    try {
        if (!StartApplication({}, &exitCode)) Fail("the start-up ended");
        SwitchApplicationLevel(true);
        std::filesystem::create_directories(platform::ToHostPath((MapsFolder + "FOLDER").str()));
        baseSave = Save();
        baseHash = TheGame->StateHash();
        WriteFile(folder + "/base.sat", baseSave.data(), baseSave.size());
        if (std::getenv("QUORVEL_FUZZ_WRITE_SEED")) {
            const std::string seed = std::getenv("QUORVEL_FUZZ_WRITE_SEED");
            WriteFile(seed, baseSave.data(), baseSave.size());
        }
    } catch (const platform::FatalErrorRaised&) {
        Fail("the start-up ended in a fatal error");
    }
    // Shut down before the pools the levels' objects come from go.
    std::atexit([] { ShutdownApplication(); });
}

// The bytes as a save the user loads: refused whole, or taken whole, when
// saving again gives the same bytes back and a frame is drawn; then the game
// goes back to where it was.
inline void LoadSave(const std::uint8_t* data, std::size_t size) {
    // The file the user chose, as the loader opens it (a resource of that
    // name is read the way a file is).
    const char* path = "FUZZINPUT";
    platform::RegisterResource("RCDATA", path, std::span<const std::uint8_t>(data, size));
    try {
        if (Load(path)) {
            const std::vector<std::uint8_t> again = Save();
            // The tag of the user's own saves differs; the rest may not.
            if (again.size() != size || (size > 7 && std::memcmp(again.data() + 7, data + 7, size - 7) != 0)) {
                std::size_t at = 7;
                while (at < size && at < again.size() && again[at] == data[at]) ++at;
                std::fprintf(stderr, "the loaded file saves back otherwise: %zu bytes, then %zu, first apart at %zu\n",
                             size, again.size(), at);
                for (std::size_t i = at >= 24 ? at - 24 : 0; i < at + 24 && i < size; ++i)
                    std::fprintf(stderr, "%s%02x", i == at ? " [" : " ", data[i]);
                std::fputs("\n", stderr);
                for (std::size_t i = at >= 24 ? at - 24 : 0; i < at + 24 && i < again.size(); ++i)
                    std::fprintf(stderr, "%s%02x", i == at ? " [" : " ", again[i]);
                std::fputs("\n", stderr);
                DescribePlace(again, at);
                std::abort();
            }
            TheApplicationGame->RunFrame();
            RunDueSwitches();
            TheApplicationGame->RunFrame();
            Reset();
        }
        dialogs.ClearLog();
    } catch (const platform::FatalErrorRaised&) {
        Fail("a user's file ended the program");
    }
    platform::UnregisterResource("RCDATA", path);
}

}  // namespace fuzz_game
