#pragma once
// Covers or uncovers the back buffer with bars, a rectangle or a circle in one
// colour, one step per frame.
#include "engine/core/ClassRegistry.h"
#include "engine/platform/Surface.h"

class OpenClose : public node {
    KEL_DECLARE_CLASS(OpenClose)
public:
    enum Effect : std::int32_t {
        kNone = -1,
        kLeftRightClose = 0,
        kLeftRightOpen = 1,
        kTopBottomClose = 2,
        kTopBottomOpen = 3,
        kRectClose = 4,
        kRectOpen = 5,
        kCircleClose = 6,
        kCircleOpen = 7,
    };

    OpenClose() = default;

    // Starts an effect over steps frames (at least 1) in the colour, holding
    // the full cover hold frames after a closing effect; the per-step sizes
    // are made to cover the display exactly in that time.
    void Start(std::int32_t effect, std::int32_t steps, std::int32_t hold, platform::Colorref colour);
    void Update();
    bool IsRunning() const { return running != 0; }
    void Stop();

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    static constexpr std::uint32_t kRecordSize = 4 * 4 + 1 + 4 * 4 + 4;

    platform::Colorref colour = 0xFFFFFF;
    std::int32_t effect = kNone;
    std::int32_t step = 0;
    std::int32_t steps = 0;
    std::uint8_t running = 0;
    float stepSize = 0;
    float stepX = 0;
    float stepY = 0;
    float radius = 0;
    std::int32_t hold = 0;

private:
    void Draw(platform::Surface& back) const;
};

extern OpenClose* TheOpenClose;
