/*
 * Reads the run's switches into a RunSwitches, the environment first and the command line second,
 * so an argument overrides its variable. Checking goes on after a refusal, so one run reports each
 * bad switch. The video, headless, windowed and audio variables are only checked here; their
 * values are not stored in the result.
 */
#include "engine/frame/RunSwitches.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

void Refuse(const char* name, const char* value, const char* takes) {
    std::fprintf(stderr, "quorvel: %s=%s is refused: %s takes %s.\n", name, value, name, takes);
}

// A whole number of frames, 1 or more, in decimal digits only.
bool ParseFrames(const char* text, std::int64_t* frames) {
    std::int64_t v = 0;
    if (!*text) return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        // Tested before the multiplication, so v * 10 + 9 still fits in 64 bits whatever digit
        // follows.
        if (v > (INT64_MAX - 9) / 10) return false;
        v = v * 10 + (*c - '0');
    }
    if (v < 1) return false;
    *frames = v;
    // *frames is written only on success, so a refused text leaves the earlier value in place.
    return true;
}

constexpr const char* kFramesTake = "a whole number of frames, 1 or more (the program quits after that many)";

// A switch of two values; true when it is unset or takes one of them.
bool CheckChoice(const char* name, const char* a, const char* b, const char* takes) {
    const char* v = Env(name);
    if (!v || std::strcmp(v, a) == 0 || std::strcmp(v, b) == 0) return true;
    Refuse(name, v, takes);
    return false;
}

}  // namespace

bool ReadRunSwitches(const std::vector<std::string>& arguments, RunSwitches* out) {
    *out = RunSwitches{};
    bool ok = true;
    // &= evaluates its right side even when ok is already false; && would stop at the first
    // refusal.
    ok &= CheckChoice("QUORVEL_VIDEO", "headless", "sdl", "headless (no window) or sdl (a window)");
    ok &= CheckChoice("QUORVEL_HEADLESS", "1", "0", "1 (no window) or 0");
    ok &= CheckChoice("QUORVEL_WINDOWED", "1", "0", "1 (a window) or 0 (full screen)");
    ok &= CheckChoice("QUORVEL_REALTIME", "1", "0", "1 (headless runs keep the real clock) or 0");
    ok &= CheckChoice("QUORVEL_AUDIO", "headless", "sdl", "headless (sound mixed into memory) or sdl (the sound card)");
    if (const char* r = Env("QUORVEL_REALTIME")) out->realTime = std::strcmp(r, "1") == 0;
    if (const char* f = Env("QUORVEL_FRAMES"); f && !ParseFrames(f, &out->frames)) {
        Refuse("QUORVEL_FRAMES", f, kFramesTake);
        ok = false;
    }
    if (const char* p = Env("QUORVEL_PNG")) out->pngPath = p;
    // The last of several equal arguments wins. The offsets 9 and 6 are the lengths of "--frames="
    // and "--png=". Unlike an empty variable, an empty "--frames=" is refused, and an empty
    // "--png=" clears the path.
    for (const std::string& a : arguments) {
        if (a.rfind("--frames=", 0) == 0 && !ParseFrames(a.c_str() + 9, &out->frames)) {
            Refuse("--frames", a.c_str() + 9, kFramesTake);
            ok = false;
        }
        if (a.rfind("--png=", 0) == 0) out->pngPath = a.substr(6);
    }
    return ok;
}
