// The program's entry: the game stores its callbacks, then the engine runs.
#include <string>
#include <vector>

#include "engine/frame/Application.h"
#include "engine/frame/GameEntry.h"

int main(int argc, char** argv) {
    InstallGameCallbacks(GameCallbacks);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunApplication(arguments);
}
