#include "game/GameTables.h"

#include <vector>

namespace {
std::vector<GameTableFiller>& Fillers() {
    static std::vector<GameTableFiller> fillers;
    return fillers;
}
}  // namespace

GameTableFillerRegistration::GameTableFillerRegistration(GameTableFiller filler) {
    if (filler) Fillers().push_back(filler);
}

void RunGameTableFillers() {
    for (GameTableFiller f : Fillers()) f();
}
