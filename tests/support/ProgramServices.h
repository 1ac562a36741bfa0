#pragma once
// The services the program has installed from before main: the game object
// it makes (the level application game) and the texts' world of the engine.
// A test that starts the program installs them for its lifetime, whatever
// tests before it left, and puts back what it found.
#include "engine/core/TextWorld.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/world/EngineTextWorld.h"
#include "engine/frame/LevelApplicationGame.h"

class ProgramServices {
public:
    ProgramServices() : factory_(GetApplicationGameFactory()), texts_(&GetTextWorld()) {
        InstallLevelApplicationGame();
        SetTextWorld(&TheEngineTextWorld());
    }
    ~ProgramServices() {
        SetTextWorld(texts_);
        SetApplicationGameFactory(factory_);
    }
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

private:
    ApplicationGameFactory factory_;
    TextWorld* texts_;
};
