#pragma once
// The engine's asset folders as they were when this was made, put back when
// it goes: the program's start-up replaces them, and tests after one that
// starts the program must find scenes as before.
#include <utility>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/String.h"

class SavedAssetFolders {
public:
    SavedAssetFolders() {
        for (String* folder : {&DataRoot, &ArtAssetsRoot, &ActorsFolder, &MapsFolder, &SfxFolder, &MusicFolder,
                               &DataFolder, &BitmapFolder})
            saved_.emplace_back(folder, *folder);
    }
    ~SavedAssetFolders() {
        for (auto& [folder, value] : saved_) *folder = value;
    }
    SavedAssetFolders(const SavedAssetFolders&) = delete;
    SavedAssetFolders& operator=(const SavedAssetFolders&) = delete;

private:
    std::vector<std::pair<String*, String>> saved_;
};
