// Variable save records from arbitrary bytes: the record either loads (and
// then lays out, steps its effect and copies without reading past its text)
// or fails the stream, never overruns.
#include <cstddef>
#include <cstdint>

#include "engine/core/AudioServices.h"
#include "engine/core/Stream.h"
#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/Surface.h"

namespace {

struct FuzzWorld : TextWorld {
    std::uint8_t mapTag = 0;
    platform::Surface surface{96, 64};
    bool withSurface = false;
    platform::Surface* BackSurface() override { return withSurface ? &surface : nullptr; }
    // Finds names starting with h and no others, so loaded records meet both outcomes. MapName
    // answers "hud", which is found again here.
    Map* FindMapByName(const char* name) override {
        return name && name[0] == 'h' ? reinterpret_cast<Map*>(&mapTag) : nullptr;
    }
    const char* MapName(const Map*) override { return "hud"; }
    std::int32_t MapWidth(const Map*) override { return 640; }
    std::int32_t MapHeight(const Map*) override { return 480; }
    bool IsCursorVisible() override { return true; }
    bool IsMouseButtonDown(std::int32_t) override { return true; }
    bool IsKeyDown(std::uint8_t) override { return true; }
};

// Works like the map lookup, with names starting with k; "key" leads back to the same sound.
struct FuzzAudio : AudioServices {
    node sound;
    node* FindSoundByName(const char* name) override { return name && name[0] == 'k' ? &sound : nullptr; }
    const char* SoundName(const node*) override { return "key"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzWorld world;
    static FuzzAudio audio;
    // Runs once. The world and audio are static because the engine is handed their addresses.
    static const bool installed = [] {
        platform::SetFatalHandler(platform::ThrowingFatalHandler);
        SetTextWorld(&world);
        SetAudioServices(&audio);
        return true;
    }();
    (void)installed;
    if (size > (1u << 20)) return 0;
    // Every fourth input also builds fonts and draws on a back buffer.
    world.withSurface = size > 0 && data[size - 1] % 4 == 0;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    // The handler throws on a fatal report, so a bad record unwinds and frees its objects instead
    // of ending the process.
    try {
        Variable v;
        v.Load(*stream);
        // With no back surface, each character gets a fixed 7 by 9 extent. This follows Load,
        // which supplies the text, and precedes placement, which lays it out.
        if (!world.withSurface)
            for (auto& e : v.charExtents) e = platform::TextSize{7, 9};
        v.PlaceCharacters();
        for (int i = 0; i < 6; ++i) v.StepEffect();
        v.CountLines();
        v.MeasureWidestLine();
        v.MeasureHeightVertical();
        v.ScrollWithMouse();
        v.ScrollHorizontallyWithKeys();
        v.ScrollVerticallyWithKeys();
        v.DrawScrollArrows();
        v.DrawText();
        Variable copy(v);
        copy.StepEffect();
        copy.PlaceCharacters();
        // Built first and then assigned, so that operator= runs over an existing object; an
        // initializer would call the copy constructor again.
        Variable assigned;
        assigned = v;
    } catch (const platform::FatalErrorRaised&) {
    }
    return 0;
}
