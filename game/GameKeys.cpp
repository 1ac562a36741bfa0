// The keys that belong to the game rather than to the engine: R goes back
// to the menu with the game variables reset, Q and W save the picture on the
// screen as a JPEG file in the current directory (the game object runs them
// in every level). A picture that cannot be written is told in an error box.
#include <cstdint>
#include <string>

#include "engine/frame/display/Display.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/platform/FileDialogs.h"
#include "engine/platform/KeyCodes.h"
#include "engine/world/KelGame.h"
#include "game/GameTables.h"
#include "game/GameVariables.h"

namespace {

bool KeyWentDown(std::uint32_t code) { return TheKeyboard && TheKeyboard->WasKeyPressed(code); }

// The menu is asked for first, so the reset sees it as the level to come.
void MenuKey(node*) {
    if (!KeyWentDown(platform::keys::R) || !TheGame) return;
    TheGame->RequestLevelChangeByName("Menu");
    ResetGameVariables(GameReset::kMenuReturn, TheGame->GetCurrentLevelIndex());
}

void Screenshot(const char* name) {
    if (SaveScreenshotJpeg(name)) return;
    platform::GetFileDialogs().ShowError("Error", std::string("The picture could not be saved as ") + name + ".jpg.");
}

void FormScreenshotKey(node*) {
    if (KeyWentDown(platform::keys::Q)) Screenshot("YourNameHere-FORM");
}

void HallOfFameScreenshotKey(node*) {
    if (KeyWentDown(platform::keys::W)) Screenshot("YourNameHere-HOF");
}

void Fill() {
    SetBehaviorFunction(100, &MenuKey, BehaviorCarrier::kObject);
    SetBehaviorFunction(105, &FormScreenshotKey, BehaviorCarrier::kObject);
    SetBehaviorFunction(106, &HallOfFameScreenshotKey, BehaviorCarrier::kObject);
}

const GameTableFillerRegistration registration(&Fill);

}  // namespace
