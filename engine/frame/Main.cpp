// The program's entry: the game stores its callbacks, then the engine runs.
#include <string>
#include <vector>

#include "engine/frame/Application.h"
#include "engine/frame/GameEntry.h"

// Replaced by the game's own definition when the game is linked in.
__attribute__((weak)) void InstallGameCallbacks(GameCallbackSlots&) {}

int main(int argc, char** argv) {
    InstallGameCallbacks(GameCallbacks);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunApplication(arguments);
}
