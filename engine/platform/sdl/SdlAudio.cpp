/*
 * Plays the mixer's sound through SDL, whose audio thread pulls each block through Feed. Only the
 * first Open tries to start the device; later calls just report whether it is open. Close undoes
 * what Open got done, so it can be repeated and the destructor relies on it.
 */
#include "engine/platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open() {
    if (tried_) return device_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sdl audio: %s\n", SDL_GetError());
        return false;
    }
    started_ = true;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::Feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our format to the card's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "sdl audio: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
        return false;
    }
    // SDL opens a device paused; no block is asked for until here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
    }
}

void SdlAudio::Feed(void* self, std::uint8_t* stream, int length) {
    auto* audio = static_cast<SdlAudio*>(self);
    // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes are 1024 frames.
    audio->mixer_.Render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::uint32_t>(length) / 4);
}

}  // namespace platform
