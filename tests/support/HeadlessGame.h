#pragma once
// The real game started headless as the program starts it: everything the
// content build made embedded as resources (a test may put scenes of its own
// in place of built ones), the game's callbacks installed as the program's
// entry installs them, a fake clock, the headless video and sound output,
// and passes of the program's own main loop. Keys and mouse input go in
// through the system input the backends feed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/Application.h"
#include "engine/frame/ApplicationGame.h"
#include "engine/frame/GameEntry.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/BufferedInput.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/headless/HeadlessAudio.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/ScreenEffects.h"
#include "support/TempDir.h"

namespace testsupport {

// Every resource the build made (game file, scenes, bitmaps, sounds, music),
// registered as the game's executable embeds them; what was registered.
inline std::vector<std::pair<std::string, std::string>> RegisterBuiltContent() {
    std::vector<std::pair<std::string, std::string>> registered;
    std::ifstream manifest(std::string(QUORVEL_CONTENT_DIR) + "/content.manifest");
    std::string type, name, path;
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (!(fields >> type >> name) || !std::getline(fields >> std::ws, path)) continue;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        platform::RegisterResource(type.c_str(), name.c_str(), bytes);
        registered.emplace_back(type, name);
    }
    return registered;
}

class HeadlessGame {
public:
    HeadlessGame() {
        ::setenv("QUORVEL_LOCK_DIR", lockDir_.path().c_str(), 1);
        ::setenv("QUORVEL_VIDEO", "headless", 1);
        ::unsetenv("QUORVEL_WINDOWED");
        platform::SetClock(&clock);
        auto v = std::make_unique<platform::HeadlessVideo>();
        video = v.get();
        platform::SetVideoDevice(std::move(v));
        auto a = std::make_unique<platform::HeadlessAudio>();
        audio = a.get();
        platform::SetAudioDevice(std::move(a));
        resources_ = RegisterBuiltContent();
        savedSlots_ = GameCallbacks;
        GameCallbacks = GameCallbackSlots{};
        // As the program's entry does before it runs the engine.
        InstallGameCallbacks(GameCallbacks);
    }
    ~HeadlessGame() {
        if (started_) ShutdownApplication();
        GameCallbacks = savedSlots_;
        for (const auto& [type, name] : resources_) platform::UnregisterResource(type.c_str(), name.c_str());
        platform::SetAudioDevice(nullptr);
        platform::SetVideoDevice(nullptr);
        platform::SetClock(nullptr);
        ::unsetenv("QUORVEL_LOCK_DIR");
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // A resource of the test's own (a scene in place of a built one, say),
    // registered before the start-up.
    void Replace(const char* type, const char* name, const std::vector<std::uint8_t>& bytes) {
        platform::RegisterResource(type, name, bytes);
        resources_.emplace_back(type, name);
    }

    ::testing::AssertionResult Start() {
        int exitCode = -1;
        if (!StartApplication({}, &exitCode))
            return ::testing::AssertionFailure() << "the start-up ended with " << exitCode;
        started_ = true;
        return ::testing::AssertionSuccess();
    }

    // Passes of the program's main loop; false once the window is gone.
    bool Pass(int passes = 1) {
        for (int i = 0; i < passes; ++i)
            if (!RunApplicationPass()) return false;
        return true;
    }

    // Requests the level by index and runs passes until it is current and
    // no screen effect runs (or at most maxPasses).
    ::testing::AssertionResult GoTo(std::int32_t index, int maxPasses = 400) {
        if (TheGame && index != TheGame->GetCurrentLevelIndex()) TheGame->RequestLevelChange(index);
        for (int pass = 0; pass < maxPasses; ++pass) {
            Pass();
            if (TheApplicationGame && !TheApplicationGame->IsLevelChangePending() && !AnyScreenEffectRunning() &&
                CurrentLevel && CurrentLevel == FindLevelByNumber(index))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "level " << index << " not shown after " << maxPasses << " passes";
    }

    // A key pressed in this pass and let go in the next.
    void PressKey(std::uint32_t key) {
        platform::SystemInput().PushKey(key, true);
        Pass();
        platform::SystemInput().PushKey(key, false);
        Pass();
    }

    platform::FakeClock clock;
    platform::HeadlessVideo* video = nullptr;
    platform::HeadlessAudio* audio = nullptr;

private:
    TempDir lockDir_;
    GameCallbackSlots savedSlots_;
    std::vector<std::pair<std::string, std::string>> resources_;
    bool started_ = false;
};

}  // namespace testsupport
