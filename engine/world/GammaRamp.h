#pragma once
// Fades the whole screen in or out through the display's gamma ramp (full
// screen only: in a window the fades are ignored).
#include "engine/core/ClassRegistry.h"
#include "engine/platform/Video.h"

class GammaRamp : public node {
    KEL_DECLARE_CLASS(GammaRamp)
public:
    enum Effect : std::int32_t { kNone = -1, kFilter = 0, kFadeIn = 1, kFadeOut = 2 };

    GammaRamp();

    // From dark to the full ramp over steps frames; ignored without a gamma
    // control or while a fade runs. A length of 0 or less is 0.
    void FadeIn(std::int32_t steps);
    // From the full ramp to dark over steps frames, held hold frames, then the
    // normal ramp again when restore is set.
    void FadeOut(std::int32_t steps, std::int32_t hold, bool restore);
    // Runs the frame-long filter: the effect counts steps frames and sets nothing.
    void Filter(std::int32_t steps);
    void Update();
    bool IsRunning() const { return running != 0; }
    void Stop();

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    static constexpr std::uint32_t kRecordSize = 4 * 4 + 1 + 1536 + 4 + 1;

    std::int32_t effect = kNone;
    std::int32_t step = 0;
    std::int32_t hold = 0;
    std::int32_t steps = 0;
    std::uint8_t running = 0;
    platform::GammaRamp16 normalRamp;
    platform::GammaRamp16 workingRamp;
    float factor = 0;
    std::uint8_t restore = 1;

private:
    void SetScaled(std::int32_t k);
    void Rest();
};

extern GammaRamp* TheGammaRamp;
