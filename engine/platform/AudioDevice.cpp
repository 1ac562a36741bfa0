#include "engine/platform/AudioDevice.h"

#include <cstdlib>
#include <cstring>

#include "engine/platform/Video.h"
#include "engine/platform/headless/HeadlessAudio.h"
#include "engine/platform/sdl/SdlAudio.h"

namespace platform {
namespace {

// Never destroyed: the level's sounds may let go of their buffers late in
// the process's exit, and the output must still be there for them.
std::unique_ptr<AudioDevice>& Installed() {
    static auto* device = new std::unique_ptr<AudioDevice>();
    return *device;
}

}  // namespace

bool HeadlessAudioRequested() {
    if (const char* v = std::getenv("QUORVEL_AUDIO")) {
        if (std::strcmp(v, "headless") == 0) return true;
        if (std::strcmp(v, "sdl") == 0) return false;
    }
    return HeadlessRequested();
}

AudioDevice& AudioOutput() {
    auto& d = Installed();
    if (!d) {
        if (HeadlessAudioRequested())
            d = std::make_unique<HeadlessAudio>();
        else
            d = std::make_unique<SdlAudio>();
    }
    return *d;
}

void SetAudioDevice(std::unique_ptr<AudioDevice> device) { Installed() = std::move(device); }

AudioDevice* CurrentAudioDevice() { return Installed().get(); }

}  // namespace platform
