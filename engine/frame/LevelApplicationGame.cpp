/*
 * Turns the application's calls into calls on TheGame, CurrentLevel and LevelList, which are
 * globals; the class itself adds no state. Because of that, only one instance may exist at a time.
 * The constructor installs the level services before it makes TheGame, and the destructor removes
 * them after TheGame is gone. Calls on the current level do nothing when there is none.
 */
#include "engine/frame/LevelApplicationGame.h"

#include <algorithm>
#include <utility>

#include "engine/core/DefinitionTables.h"
#include "engine/core/Variable.h"
#include "engine/frame/Frame.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/Map.h"
#include "engine/world/WorldLevelHooks.h"

namespace {
// Static, so the pointers handed out by the constructor stay valid until the destructor withdraws
// them.
WorldLevelHooks worldHooks;
LevelSpriteWorld levelSpriteWorld;
CurrentLevelMapServices levelMapServices;
}  // namespace

LevelApplicationGame::LevelApplicationGame() {
    SetLevelHooks(&worldHooks);
    SetSpriteWorld(&levelSpriteWorld);
    SetMapServices(&levelMapServices);
    delete TheGame;
    TheGame = new KelGame();
}

LevelApplicationGame::~LevelApplicationGame() {
    delete TheGame;
    TheGame = nullptr;
    SetMapServices(nullptr);
    SetSpriteWorld(nullptr);
    SetLevelHooks(nullptr);
}

void LevelApplicationGame::SelectFirstLevel() { CurrentLevel = FindLevelByNumber(0); }

// Level numbers start at 1 and TheGame counts from 0, so level number 3 becomes index 2. The upper
// bound keeps the conversion to a signed 32-bit index in range. On failure neither TheGame nor
// CurrentLevel is changed.
bool LevelApplicationGame::SelectStartLevel(const std::string& name) {
    GameNode* level = FindLevelByName(name.c_str());
    if (!level || level->number < 1 || level->number > 0x7FFFFFFFu || !TheGame) return false;
    // The first switch goes there, as it would go to index 0: no OnExit runs.
    TheGame->currentLevel = static_cast<std::int32_t>(level->number - 1);
    CurrentLevel = level;
    return true;
}

std::vector<std::string> LevelApplicationGame::LevelNames() const {
    std::vector<std::pair<std::uint32_t, std::string>> levels;
    for (node* n = LevelList.First(); n != LevelList.End(); n = n->next) {
        const auto* level = static_cast<const GameNode*>(n);
        levels.emplace_back(level->number, level->name.str());
    }
    // Pairs compare by number first, so the names come out in level order whatever the list's
    // order; equal numbers fall back to the name.
    std::sort(levels.begin(), levels.end());
    std::vector<std::string> names;
    for (auto& [number, name] : levels) names.push_back(std::move(name));
    return names;
}
bool LevelApplicationGame::IsLevelChangePending() const { return TheGame && TheGame->IsChangePending(); }
// From here to SetCursorVisible the methods use TheGame without a test, so they may run only while
// it exists.
void LevelApplicationGame::UnloadCurrentLevel() { TheGame->UnloadCurrentLevel(); }
void LevelApplicationGame::StopRecording() { TheGame->StopRecording(); }
void LevelApplicationGame::ClearCurrentLevel() { TheGame->ClearCurrentLevel(); }
void LevelApplicationGame::ClearLevelChangePending() { TheGame->changePending = 0; }
void LevelApplicationGame::UpdateLevelHistory() { TheGame->UpdateHistoryForSwitch(); }
bool LevelApplicationGame::SelectRequestedLevel() { return TheGame->SelectRequestedLevel(); }
void LevelApplicationGame::SetCursorVisible(bool visible) { TheGame->SetCursorVisible(visible); }

void LevelApplicationGame::StartCurrentLevel() {
    if (CurrentLevel) CurrentLevel->Start();
}

bool LevelApplicationGame::IsNetworkLevel() const { return CurrentLevel && CurrentLevel->networkLevel; }

// The leading :: picks the free function of the same name; without it the method would call itself
// without end. RunFrame and FreeDefinitionTables need it for the same reason.
void LevelApplicationGame::RegisterTextsWithMaps() { ::RegisterTextsWithMaps(); }

void LevelApplicationGame::BeginFrameTime() {
    if (CurrentLevel) CurrentLevel->BeginFrameTime();
}

void LevelApplicationGame::RunFrame() { ::RunFrame(); }

void LevelApplicationGame::ReleaseMapBitmaps() {
    if (!CurrentLevel) return;
    // Nodes in the list that are not a Map are passed over by the cast.
    for (node* n = CurrentLevel->maps.First(); n != CurrentLevel->maps.End(); n = n->next)
        if (auto* m = dynamic_cast<Map*>(n)) m->ReleaseBitmap();
}

void LevelApplicationGame::AcquireMapBitmaps() {
    if (!CurrentLevel) return;
    for (node* n = CurrentLevel->maps.First(); n != CurrentLevel->maps.End(); n = n->next)
        if (auto* m = dynamic_cast<Map*>(n)) m->AcquireBitmap();
}

// Both pointers must be valid, as both are written even without a level, then with 0.
void LevelApplicationGame::GetViewportPosition(float* x, float* y) const {
    *x = CurrentLevel ? CurrentLevel->viewPort.GetX() : 0.0f;
    *y = CurrentLevel ? CurrentLevel->viewPort.GetY() : 0.0f;
}

void LevelApplicationGame::EndFrameTime() {
    if (CurrentLevel) CurrentLevel->EndFrameTime();
}

void LevelApplicationGame::LimitFrameRate() {
    if (CurrentLevel) CurrentLevel->LimitFrameRate();
}

bool LevelApplicationGame::HasCurrentLevel() const { return CurrentLevel != nullptr; }

// The two pointers are cleared before the list, so code that runs while the list empties finds no
// current level or main character.
void LevelApplicationGame::ClearLevels() {
    CurrentLevel = nullptr;
    MainCharacter = nullptr;
    LevelList.Clear();
}

void LevelApplicationGame::FreeDefinitionTables() { ::FreeDefinitionTables(); }

std::unique_ptr<ApplicationGame> CreateLevelApplicationGame() { return std::make_unique<LevelApplicationGame>(); }

// The constant at the end of the file calls this during static initialisation; the comma
// expression is there only to give that constant a value.
void InstallLevelApplicationGame() { SetApplicationGameFactory(&CreateLevelApplicationGame); }

namespace {
// The program makes the game object and its levels from the start.
[[maybe_unused]] const bool registered = (InstallLevelApplicationGame(), true);
}  // namespace
