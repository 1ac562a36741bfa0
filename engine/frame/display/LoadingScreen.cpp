#include "engine/frame/display/LoadingScreen.h"

#include "engine/frame/display/Display.h"

namespace {
int openScreens = 0;
}

LoadingScreen::LoadingScreen() {
    ++openScreens;
    LoadingInProgress = 1;
    DrawLoadingText();
    PresentFrame();
}

LoadingScreen::~LoadingScreen() {
    // Screens nest (a restore inside a level switch); the flag goes with the last.
    if (--openScreens <= 0) {
        openScreens = 0;
        LoadingInProgress = 0;
    }
}
