#pragma once
// The services the program has installed from before main: the game object
// it makes (the level application game) and the texts' world of the engine.
// A test that starts the program installs them for its lifetime, whatever
// tests before it left, and puts back what it found, with the asset roots and
// folders the start-up sets.
#include <array>

#include "engine/core/EngineGlobals.h"
#include "engine/core/TextWorld.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/LevelApplicationGame.h"
#include "engine/world/EngineTextWorld.h"

class ProgramServices {
public:
    ProgramServices() : factory_(GetApplicationGameFactory()), texts_(&GetTextWorld()) {
        for (std::size_t i = 0; i < kFolders.size(); ++i) folders_[i] = *kFolders[i];
        InstallLevelApplicationGame();
        SetTextWorld(&TheEngineTextWorld());
    }
    ~ProgramServices() {
        for (std::size_t i = 0; i < kFolders.size(); ++i) *kFolders[i] = folders_[i];
        SetTextWorld(texts_);
        SetApplicationGameFactory(factory_);
    }
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

private:
    static inline const std::array<String*, 8> kFolders = {&DataRoot,  &ArtAssetsRoot, &ActorsFolder, &MapsFolder,
                                                           &SfxFolder, &MusicFolder,   &DataFolder,   &BitmapFolder};
    ApplicationGameFactory factory_;
    TextWorld* texts_;
    std::array<String, 8> folders_;
};
