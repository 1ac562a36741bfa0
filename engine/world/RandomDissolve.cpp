/*
 * Covers the screen piece by piece: random cells of a grid are marked, and the marked cells are
 * painted over the back buffer on each running update. Start clears the old state and sets how
 * many marks a step may make, Update marks, paints and counts steps, and Stop is both the reset
 * and the normal end. Settings, grid and random generator are saved together, so a loaded dissolve
 * carries on from the middle.
 */
#include "engine/world/RandomDissolve.h"

#include <algorithm>

#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/display/ScreenPixels.h"

KEL_DEFINE_CLASS(RandomDissolve, "RandomDissolve")

RandomDissolve* TheRandomDissolve = nullptr;

// The division drops the remainder: a width of 1366 pixels gives 273 columns and leaves one pixel
// uncovered. The grid's size comes from columns and rows, so they must stay declared before it.
RandomDissolve::RandomDissolve()
    : columns(static_cast<std::int32_t>(ScreenWidth / kCellSize)),
      rows(static_cast<std::int32_t>(ScreenHeight / kCellSize)),
      grid(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0) {}

bool RandomDissolve::IsMarked(std::int32_t c, std::int32_t r) const {
    if (c < 0 || r < 0 || c >= columns || r >= rows) return false;
    return grid[static_cast<std::size_t>(c) * rows + r] != 0;
}

void RandomDissolve::Start(std::int32_t m, std::int32_t n, std::int32_t h, platform::Colorref c) {
    if (m < kOneColor || m > kBlackAndWhite) return;
    // Stop zeroes the fields set below, so it has to come first.
    Stop();
    n = std::max(1, n);
    const std::int64_t cells = static_cast<std::int64_t>(columns) * rows;
    // Rounded up, so that the steps together have room for the whole grid: 128 x 96 = 12288 cells
    // in 50 steps give 246 a step, 12300 in all.
    cellsPerStep = static_cast<std::int32_t>((cells + n - 1) / n);
    mode = m;
    steps = n;
    hold = std::max(0, h);
    colour = c;
    running = 1;
}

void RandomDissolve::Stop() {
    std::fill(grid.begin(), grid.end(), 0);
    cellsPerStep = 0;
    colour = 0;
    step = 0;
    steps = 0;
    hold = 0;
    running = 0;
    mode = kNone;
}

void RandomDissolve::Update() {
    // With 10 steps and a hold of 5, updates paint until step has reached 16, and the next one
    // stops. The sum is made in 64 bits, and the INT32_MAX test keeps ++step from overflowing.
    if (static_cast<std::int64_t>(steps) + hold < step || (running && step == INT32_MAX)) {
        Stop();
        return;
    }
    if (!running) return;
    ++step;
    ScreenPixels* pixels = TheScreenPixels;
    if (pixels) pixels->Lock();
    for (std::int32_t n = 0; n < cellsPerStep; ++n) {
        for (int t = 0; t < kTries; ++t) {
            const std::int32_t c = random.NextInt(columns + 2);
            const std::int32_t r = random.NextInt(rows + 2);
            // A draw outside the grid or on a marked cell costs one of the kTries, so a step can
            // mark fewer cells than its budget.
            if (c >= columns || r >= rows) continue;
            std::uint8_t& cell = grid[static_cast<std::size_t>(c) * rows + r];
            if (cell) continue;
            cell = 1;
            break;
        }
    }
    for (std::int32_t c = 0; c < columns; ++c)
        for (std::int32_t r = 0; r < rows; ++r) {
            if (!grid[static_cast<std::size_t>(c) * rows + r]) continue;
            platform::Colorref cellColour;
            if (mode == kOneColor) {
                cellColour = colour;
            } else if (mode == kMultiColor) {
                // Colours are not kept per cell: they are drawn again on each update. Red is the
                // low byte, so red 255, green 128 and blue 0 make 0x0080FF.
                const std::uint32_t red = static_cast<std::uint32_t>(random.NextInt(256));
                const std::uint32_t green = static_cast<std::uint32_t>(random.NextInt(256));
                const std::uint32_t blue = static_cast<std::uint32_t>(random.NextInt(256));
                cellColour = red | (green << 8) | (blue << 16);
            } else {
                const std::uint32_t grey = static_cast<std::uint32_t>(random.NextInt(256));
                cellColour = grey | (grey << 8) | (grey << 16);
            }
            if (pixels) pixels->FillRect(c * kCellSize, r * kCellSize, kCellSize, kCellSize, cellColour);
        }
    if (pixels) pixels->Unlock();
}

void RandomDissolve::Save(Stream& s) const {
    s.WriteI32(columns);
    s.WriteI32(rows);
    s.WriteI32(cellsPerStep);
    if (!grid.empty()) s.WriteBytes(grid.data(), static_cast<std::int32_t>(grid.size()));
    s.WriteU32(colour);
    s.WriteI32(step);
    s.WriteI32(steps);
    s.WriteI32(hold);
    s.WriteU8(running);
    s.WriteI32(mode);
    random.Save(s);
}

// Fields come in the order Save writes them. They go into locals and are assigned after the last
// check, so an early return leaves the dissolve as it was.
void RandomDissolve::Load(Stream& s) {
    std::int32_t c, r, perStep;
    if (!s.ReadI32(&c) || !s.ReadI32(&r) || !s.ReadI32(&perStep)) return;
    // The grid must be this display's: its cells are written without further
    // checks into the back buffer.
    const auto wantColumns = static_cast<std::int32_t>(ScreenWidth / kCellSize);
    const auto wantRows = static_cast<std::int32_t>(ScreenHeight / kCellSize);
    const std::int64_t cells = static_cast<std::int64_t>(wantColumns) * wantRows;
    if (c != wantColumns || r != wantRows || perStep < 0 || perStep > cells || s.Remaining() < cells) {
        s.MarkFailed();
        return;
    }
    std::vector<std::uint8_t> g(static_cast<std::size_t>(cells));
    if (!g.empty() && !s.ReadBytes(g.data(), static_cast<std::int32_t>(g.size()))) return;
    for (std::uint8_t b : g)
        if (b > 1) {
            s.MarkFailed();
            return;
        }
    std::uint32_t col;
    std::int32_t st, n, h, m;
    std::uint8_t run;
    if (!s.ReadU32(&col) || !s.ReadI32(&st) || !s.ReadI32(&n) || !s.ReadI32(&h) || !s.ReadU8(&run) || !s.ReadI32(&m))
        return;
    if (st < 0 || n < 0 || h < 0 || run > 1 || m < kNone || m > kBlackAndWhite) {
        s.MarkFailed();
        return;
    }
    // Loaded into a copy, so that a failed read does not disturb the generator in use.
    Random loaded = random;
    loaded.Load(s);
    if (s.Failed()) return;
    columns = c;
    rows = r;
    cellsPerStep = perStep;
    grid = std::move(g);
    colour = col;
    step = st;
    steps = n;
    hold = h;
    running = run;
    mode = m;
    random = loaded;
}
