/*
 * Builds SDL events in zeroed structs and queues them, reporting success only when SDL accepted
 * them.
 */
#include "engine/platform/sdl/SdlEventInjector.h"

#include <SDL.h>

#include <cstring>

namespace platform::sdl {

bool PushKeyPress(SyntheticKey key) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.key.keysym.sym = key == SyntheticKey::Escape ? SDLK_ESCAPE : SDLK_RETURN;
    e.key.keysym.scancode = key == SyntheticKey::Escape ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_RETURN;
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    // When the press is filtered out or fails, no release is sent.
    if (SDL_PushEvent(&e) != 1) return false;
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return SDL_PushEvent(&e) == 1;
}

bool PushTextInput(const std::string& text) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    // The last byte stays zero as terminator: 31 bytes fit the 32-byte buffer, 32 do not.
    if (text.size() >= sizeof e.text.text) return false;
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, text.data(), text.size());
    return SDL_PushEvent(&e) == 1;
}

}  // namespace platform::sdl
