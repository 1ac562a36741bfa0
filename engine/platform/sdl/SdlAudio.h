#pragma once
// The sdl sound output: SDL2's default audio device at 44,100 Hz, 16-bit
// stereo, whose audio thread asks the mixer for every block it plays.
#include <cstdint>

#include "engine/platform/AudioDevice.h"

namespace platform {

class SdlAudio final : public AudioDevice {
public:
    ~SdlAudio() override;
    const char* BackendName() const override { return "sdl"; }
    bool Open() override;
    bool IsOpen() const override { return device_ != 0; }
    void Close() override;

private:
    static void Feed(void* self, std::uint8_t* stream, int length);

    bool tried_ = false;
    bool started_ = false;
    std::uint32_t device_ = 0;
};

}  // namespace platform
