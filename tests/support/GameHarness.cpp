/*
 * Runs the real game headless for tests: the constructor swaps in the global devices, clock,
 * callbacks, content and sound log, and the destructor takes them out again. After a successful
 * Start, RunPass is the single step on which the frame, level and click helpers are built; it
 * hands over the input queued so far and then runs one main loop pass. Input calls by themselves
 * only fill that queue. The functions at the end read the engine's live globals, so their answers
 * hold just until the next pass.
 */
#include "support/GameHarness.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/Bnode.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachineTraverser.h"
#include "engine/core/Variable.h"
#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/frame/input/Mouse.h"
#include "engine/world/ScreenEffects.h"
#include "engine/platform/BufferedInput.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "game/GameVariables.h"
#include "support/BuiltContent.h"
#include "tools/kelc/ContentBuild.h"

namespace {

// The stand-in for a sound the audio service lacks.
class NamedSound final : public node {
public:
    explicit NamedSound(std::string n) : name(std::move(n)) {}
    std::string name;
};

// "Monster7" -> 7, "RMonster10" -> 10; 0 for other names.
int MonsterNumber(const std::string& name) {
    const std::size_t at = name.find("Monster");
    if (at == std::string::npos) return 0;
    // "Monster" has seven letters, so in "RMonster10", found at 1, the number starts at 8. No
    // digits give 0, and 11 is refused: callers index with k - 1, from 0 to 9.
    const int k = std::atoi(name.c_str() + at + 7);
    return k >= 1 && k <= 10 ? k : 0;
}

}  // namespace

// ---- SoundLog ----

SoundLog::SoundLog() : inner_(Audio()) { SetAudioServices(this); }

SoundLog::~SoundLog() {
    // Restores the inner service only if this log is still the installed one, so a service set
    // later stays in place.
    if (&Audio() == this) SetAudioServices(&inner_);
}

node* SoundLog::FindSoundByName(const char* name) {
    if (node* real = inner_.FindSoundByName(name)) return real;
    if (!name) return nullptr;
    for (const auto& s : standIns_)
        if (static_cast<NamedSound*>(s.get())->name == name) return s.get();
    standIns_.push_back(std::make_unique<NamedSound>(name));
    return standIns_.back().get();
}

void SoundLog::PlaySound(node* sound) {
    if (!sound) return;
    played_.push_back(SoundName(sound));
    if (!dynamic_cast<NamedSound*>(sound)) inner_.PlaySound(sound);
}

void SoundLog::StopSound(node* sound) {
    if (!sound) return;
    // The prefix keeps stops apart from plays: Count("Hit") gives the plays and Count("stop:Hit")
    // the stops.
    played_.push_back(std::string("stop:") + SoundName(sound));
    if (!dynamic_cast<NamedSound*>(sound)) inner_.StopSound(sound);
}

const char* SoundLog::SoundName(const node* sound) {
    if (auto* s = dynamic_cast<const NamedSound*>(sound)) return s->name.c_str();
    return inner_.SoundName(sound);
}

void SoundLog::PlayStreamedSound(const char* name) {
    // Streamed and MIDI music share one prefix, so the log does not tell them apart. A null name
    // is logged as "music:" and passed on as null.
    played_.push_back(std::string("music:") + (name ? name : ""));
    inner_.PlayStreamedSound(name);
}

void SoundLog::PlayMidiFile(const char* name) {
    played_.push_back(std::string("music:") + (name ? name : ""));
    inner_.PlayMidiFile(name);
}

std::size_t SoundLog::Count(const std::string& name) const {
    std::size_t n = 0;
    for (const std::string& p : played_) n += p == name;
    return n;
}

// ---- GameHarness ----

GameHarness::GameHarness(Options options) : options_(options) {
    ::setenv("QUORVEL_LOCK_DIR", lockDir_.path().c_str(), 1);
    ::setenv("QUORVEL_VIDEO", "headless", 1);
    ::setenv("QUORVEL_WINDOWED", options_.windowed ? "1" : "0", 1);
    auto video = std::make_unique<platform::HeadlessVideo>();
    // The raw pointer is kept before the move gives the device away; Picture reads through it
    // later.
    video_ = video.get();
    platform::SetVideoDevice(std::move(video));
    platform::SetClock(&clock_);
    registered_ = RegisterBuiltContent();
    // A run of the program starts from these.
    SetInitialGameVariables();
    savedSlots_ = GameCallbacks;
    GameCallbacks = GameCallbackSlots{};
    // As the program's entry does before it runs the engine.
    InstallGameCallbacks(GameCallbacks);
    // The log wraps whichever audio service is current at this moment.
    sounds_ = std::make_unique<SoundLog>();
}

GameHarness::~GameHarness() {
    // Shutdown comes first, while the callbacks, resources, clock and video device it may use are
    // still in place. The sound log goes after it, so sounds stopped during shutdown still reach a
    // live object.
    if (started_) ShutdownApplication();
    sounds_.reset();
    GameCallbacks = savedSlots_;
    UnregisterBuiltContent(registered_);
    platform::SetClock(nullptr);
    platform::SetVideoDevice(nullptr);
    ::unsetenv("QUORVEL_LOCK_DIR");
    ::unsetenv("QUORVEL_WINDOWED");
    // The game variables are global; resetting them keeps one test's values out of the next.
    SetInitialGameVariables();
}

::testing::AssertionResult GameHarness::UseSceneSource(const std::string& level, const std::string& source) {
    if (started_) return ::testing::AssertionFailure() << "the game is already started";
    TempDir dir;
    {
        // The inner block closes the file, so its text is written out before the compiler reads
        // it.
        std::ofstream out(dir / "scene.yaml");
        out << source;
    }
    std::string report;
    if (!kelc::CompileSceneFile(std::string(QUORVEL_SOURCE_DIR) + "/content/game.yaml", dir / "scene.yaml",
                                dir / "scene", &report))
        return ::testing::AssertionFailure() << "the scene of " << level << " does not compile:\n" << report;
    const std::vector<unsigned char> bytes = dir.Read("scene");
    // Removed with the built content at the end.
    platform::RegisterResource("RCDATA", kelc::SceneResourceName(level).c_str(), bytes);
    return ::testing::AssertionSuccess();
}

// Gives the YAML text of a level, which a test can alter and pass to UseSceneSource; the result is
// empty if the file can't be opened.
std::string GameHarness::BuiltSceneSource(const std::string& level) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/content/levels/" + level + ".yaml");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

::testing::AssertionResult GameHarness::Start() {
    if (started_) return ::testing::AssertionFailure() << "the game is already started";
    if (!GameCallbacks.LoadGameDefinition) return ::testing::AssertionFailure() << "the game registered no callbacks";
    int exitCode = -1;
    if (!StartApplication({}, &exitCode)) return ::testing::AssertionFailure() << "start-up ended with " << exitCode;
    // Set only after success: without it RunPass refuses to run and the destructor skips the
    // shutdown.
    started_ = true;
    return ::testing::AssertionSuccess();
}

// False means that the game was not started or has quit, and a quit is final. A true result does
// not promise a frame: look at frames_ for that. While a fade runs before a pending level change,
// input is still posted; it is held back only once the fade is over.
bool GameHarness::RunPass() {
    if (!started_ || ended_) return false;
    // A switch due in this pass drops what the devices hold: the input waits
    // for a pass that runs the frame of a level already in place.
    if (!(TheApplicationGame->IsLevelChangePending() && !AnyScreenEffectRunning())) PostQueuedInput();
    bool ranFrame = false;
    if (!RunMainLoopPass(&ranFrame)) {
        ended_ = true;
        return false;
    }
    if (ranFrame) ++frames_;
    return true;
}

bool GameHarness::RunFrames(int n) {
    // Counts frames, not passes: from frame 120 with n = 3 it runs until frames_ is 123, however
    // many passes that takes. Zero or less returns true at once.
    for (const std::int64_t until = frames_ + n; frames_ < until;)
        if (!RunPass()) return false;
    return true;
}

::testing::AssertionResult GameHarness::RunUntil(const std::function<bool()>& condition, int maxFrames,
                                                 const std::string& what) {
    const std::int64_t first = frames_;
    while (!condition()) {
        // The condition is tested before this limit, so it gets a last look after the final frame:
        // a limit of 2 tests it at 0, 1 and 2 frames. A condition that already holds runs no pass.
        if (frames_ - first >= maxFrames)
            return ::testing::AssertionFailure() << "not " << what << " after " << maxFrames << " frames (level "
                                                 << CurrentLevelName() << ")";
        if (!RunPass()) return ::testing::AssertionFailure() << "the program quit before " << what;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult GameHarness::GoToLevel(const std::string& name, int maxFrames) {
    if (!started_) return ::testing::AssertionFailure() << "the game is not started";
    if (!FindLevelByName(name.c_str())) return ::testing::AssertionFailure() << "no level " << name;
    // This only asks for the change; the passes run below carry it out.
    TheGame->RequestLevelChangeByName(name.c_str());
    return RunUntilLevelShown(name, maxFrames);
}

::testing::AssertionResult GameHarness::RunUntilLevelShown(const std::string& name, int maxFrames) {
    GameNode* level = FindLevelByName(name.c_str());
    if (!level) return ::testing::AssertionFailure() << "no level " << name;
    return RunUntil(
        [&] {
            if (TheApplicationGame->IsLevelChangePending() || CurrentLevel != level) return false;
            // A network level counts as shown once it is current, even with a screen effect
            // running; the others wait for the effect to end.
            return level->networkLevel || !AnyScreenEffectRunning();
        },
        maxFrames, name + " shown");
}

// ---- input ----

void GameHarness::MoveMouseTo(std::int32_t x, std::int32_t y) {
    // The input queue takes relative motion, so each target becomes a difference from the last
    // known position. With the mouse at (100, 100), moves to (150, 120) and (160, 120) queue (50,
    // 20) and (10, 0): the second starts from the first one's target, as the mouse itself has not
    // moved yet.
    if (!pointerKnown_ && TheMouse) {
        pointerX_ = TheMouse->x;
        pointerY_ = TheMouse->y;
    }
    queued_.push_back({QueuedInput::kMotion, x - pointerX_, y - pointerY_});
    pointerX_ = x;
    pointerY_ = y;
    pointerKnown_ = true;
}

void GameHarness::PressButton(std::uint32_t button) {
    queued_.push_back({QueuedInput::kButton, static_cast<std::int32_t>(button), 1});
}

void GameHarness::ReleaseButton(std::uint32_t button) {
    queued_.push_back({QueuedInput::kButton, static_cast<std::int32_t>(button), 0});
}

// Press and release fall in separate frames, so the game sees the button down for one. With
// settleFrames 0 the move and the press are posted together, in that order.
bool GameHarness::Click(std::int32_t x, std::int32_t y, int settleFrames) {
    MoveMouseTo(x, y);
    if (!RunFrames(settleFrames)) return false;
    PressButton(0);
    if (!RunFrames(1)) return false;
    ReleaseButton(0);
    return RunFrames(1);
}

void GameHarness::PressKey(std::uint32_t code) {
    queued_.push_back({QueuedInput::kKey, static_cast<std::int32_t>(code), 1});
}

void GameHarness::ReleaseKey(std::uint32_t code) {
    queued_.push_back({QueuedInput::kKey, static_cast<std::int32_t>(code), 0});
}

bool GameHarness::TapKey(std::uint32_t code) {
    PressKey(code);
    if (!RunFrames(1)) return false;
    // The release is only queued and goes out with a later pass, so the key stays down until the
    // caller runs one.
    ReleaseKey(code);
    return true;
}

void GameHarness::PostQueuedInput() {
    platform::InputQueue& input = platform::SystemInput();
    for (const QueuedInput& q : queued_) {
        // For motion a and b are the x and y differences; for buttons and keys a is the code and b
        // is 1 for down, 0 for up.
        switch (q.kind) {
            case QueuedInput::kMotion: input.PushMouseMotion(q.a, q.b); break;
            case QueuedInput::kButton: input.PushButton(static_cast<std::uint32_t>(q.a), q.b != 0); break;
            case QueuedInput::kKey: input.PushKey(static_cast<std::uint32_t>(q.a), q.b != 0); break;
        }
    }
    queued_.clear();
    // The mouse keeps itself inside the window: from here on its own
    // position is where the next move starts.
    pointerKnown_ = false;
}

// ---- reading back ----

std::string GameHarness::CurrentLevelName() const { return CurrentLevel ? CurrentLevel->name.str() : std::string(); }

GameNode* GameHarness::Level() const { return CurrentLevel; }

Sprite* GameHarness::FindSprite(const std::string& name) const {
    return CurrentLevel ? FindSpriteByName(name.c_str()) : nullptr;
}

std::vector<Sprite*> GameHarness::FindSprites(const std::string& name) const {
    std::vector<Sprite*> found;
    if (!CurrentLevel) return found;
    for (std::int32_t k = 0; k < GameNode::kDisplayListCount; ++k) {
        NodeList& list = CurrentLevel->DisplayList(k);
        // The list ends in a marker node rather than null, hence the IsEnd test. Nodes that are
        // not sprites are passed over.
        for (node* n = list.First(); !n->IsEnd(); n = n->Next())
            if (auto* s = dynamic_cast<Sprite*>(n); s && name == s->GetName()) found.push_back(s);
    }
    return found;
}

Variable* GameHarness::LocalVariable(const std::string& sprite, std::int32_t i) const {
    Sprite* s = FindSprite(sprite);
    return s ? s->GetVariable(i) : nullptr;
}

std::int32_t GameHarness::MachineState(const std::string& sprite, std::int32_t machine) const {
    Sprite* s = FindSprite(sprite);
    if (!s) return -1;
    Bnode* entry = s->GetBehavior().FindEntry(Bnode::kStateMachine, machine);
    // -1 stands for a missing sprite, a missing machine or one without a traverser.
    return entry && entry->GetTraverser() ? entry->GetTraverser()->GetCurrentState() : -1;
}

// Hit points live in three places: a variable of the sprite on the network level, and one of two
// global arrays elsewhere. "RMonster10" reads index 9 of an array, but on the network level it is
// looked up by its full name. An unknown name or a variable that holds no number gives 0, the same
// as no hit points left.
float GameHarness::MonsterHitPoints(const std::string& monster) const {
    const int k = MonsterNumber(monster);
    if (k == 0) return 0;
    const std::string level = CurrentLevelName();
    if (level == "Network") {
        Variable* v = LocalVariable(monster, 3);
        return v && v->valueKind == kNumberValue ? static_cast<float>(v->number) : 0;
    }
    return level == "Survival_Mode" ? GameVariables::SurvivalHp[k - 1] : GameVariables::MonsterHp[k - 1];
}

Variable* GameHarness::Text(const std::string& name) const { return CurrentLevel ? FindVariable(name.c_str()) : nullptr; }

std::vector<ParticleSystem*> GameHarness::ParticleSystems(const std::string& name) const {
    std::vector<ParticleSystem*> found;
    if (!CurrentLevel) return found;
    for (node* n = CurrentLevel->particleSystems.First(); !n->IsEnd(); n = n->Next())
        if (auto* p = dynamic_cast<ParticleSystem*>(n); p && p->GetName().str() == name) found.push_back(p);
    return found;
}

// The picture belongs to the video device, so it must not be used after the harness is gone.
const platform::Surface* GameHarness::Picture() const { return video_->LastPresentedImage(); }
