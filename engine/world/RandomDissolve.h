#pragma once
// Fills random 5 x 5-pixel cells of the back buffer in one colour, random
// colours or greys, more cells each frame.
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/platform/Surface.h"

class RandomDissolve : public node {
    KEL_DECLARE_CLASS(RandomDissolve)
public:
    enum Mode : std::int32_t { kNone = -1, kOneColor = 0, kMultiColor = 1, kBlackAndWhite = 2 };
    static constexpr std::int32_t kCellSize = 5;
    static constexpr int kTries = 50;

    // The grid is sized from the display (ScreenWidth / 5 by ScreenHeight / 5).
    RandomDissolve();

    // Starts a dissolve that marks every cell within steps frames (at least 1),
    // then holds hold frames.
    void Start(std::int32_t mode, std::int32_t steps, std::int32_t hold, platform::Colorref colour);
    void Update();
    bool IsRunning() const { return running != 0; }
    void Stop();
    bool IsMarked(std::int32_t column, std::int32_t row) const;

    // The record must match this display's grid: a save from another display
    // size, or a damaged one, changes nothing.
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    std::int32_t columns;
    std::int32_t rows;
    std::int32_t cellsPerStep = 0;
    std::vector<std::uint8_t> grid;  // column by column
    platform::Colorref colour = 0;
    std::int32_t step = 0;
    std::int32_t steps = 0;
    std::int32_t hold = 0;
    std::uint8_t running = 0;
    std::int32_t mode = kNone;
    Random random;
};

extern RandomDissolve* TheRandomDissolve;
