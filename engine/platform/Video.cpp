/*
 * Holds the program's one video device and turns 16-bit gamma ramps into 8-bit channel levels.
 * Video() makes the device when none is installed, choosing the backend from the environment,
 * while SetVideoDevice puts another in the same slot.
 */
#include "engine/platform/Video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/platform/sdl/SdlVideo.h"

namespace platform {
namespace {

std::unique_ptr<VideoDevice>& Installed() {
    static std::unique_ptr<VideoDevice> device;
    return device;
}

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

}  // namespace

GammaRamp16 GammaRamp16::Identity() {
    GammaRamp16 r;
    for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = static_cast<std::uint16_t>(i * 255);
    return r;
}

bool HeadlessRequested() {
    // A known value here wins over QUORVEL_HEADLESS; any other value falls through to it.
    if (const char* v = std::getenv("QUORVEL_VIDEO")) {
        if (std::strcmp(v, "headless") == 0) return true;
        if (std::strcmp(v, "sdl") == 0) return false;
    }
    return EnvIs("QUORVEL_HEADLESS", "1");
}

VideoDevice& Video() {
    auto& d = Installed();
    if (!d) {
        if (HeadlessRequested())
            d = std::make_unique<HeadlessVideo>();
        else
            d = std::make_unique<SdlVideo>();
    }
    return *d;
}

// The device held before is destroyed here, so references taken from Video() end with it. After a
// null, the next Video() call reads the environment again and makes a new device.
void SetVideoDevice(std::unique_ptr<VideoDevice> device) { Installed() = std::move(device); }

VideoDevice* CurrentVideoDevice() { return Installed().get(); }

namespace {
// Full intensity is 255 x 255, so the identity ramp leaves every pixel as it is.
std::uint32_t Level(std::uint32_t v) { return std::min<std::uint32_t>(255, v / 255); }
}  // namespace

GammaTable::GammaTable(const GammaRamp16& ramp) {
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Level caps the result so that it fits a byte: a ramp entry of 65535 gives 257 and is
        // stored as 255.
        red_[i] = static_cast<std::uint8_t>(Level(ramp.red[i]));
        green_[i] = static_cast<std::uint8_t>(Level(ramp.green[i]));
        blue_[i] = static_cast<std::uint8_t>(Level(ramp.blue[i]));
        // One differing entry in one channel clears the flag for good.
        identity_ = identity_ && red_[i] == i && green_[i] == i && blue_[i] == i;
    }
}

std::uint32_t ApplyGamma(const GammaRamp16& ramp, std::uint32_t pixel) {
    auto level = [](std::uint32_t v) { return Level(v); };
    const std::uint32_t r = level(ramp.red[(pixel >> 16) & 0xFF]);
    const std::uint32_t g = level(ramp.green[(pixel >> 8) & 0xFF]);
    const std::uint32_t b = level(ramp.blue[pixel & 0xFF]);
    return (r << 16) | (g << 8) | b;
}

}  // namespace platform
