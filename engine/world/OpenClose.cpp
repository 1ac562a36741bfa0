/*
 * Runs a screen transition that covers or uncovers the back buffer a little further with each
 * update. Start fixes the size of one step from the display size, and Update advances the step
 * counter, draws the cover for it and calls Stop once the effect has run out. Draw computes the
 * whole cover from the counter and the step sizes, without relying on the previous frame. Save and
 * Load carry the same fields in the same order, so a transition can resume midway.
 */
#include "engine/world/OpenClose.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Stream.h"
#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"

KEL_DEFINE_CLASS(OpenClose, "OpenClose")

OpenClose* TheOpenClose = nullptr;

namespace {
std::int32_t Px(float v) { return TruncateToPixel(v); }
}  // namespace

void OpenClose::Start(std::int32_t e, std::int32_t n, std::int32_t h, platform::Colorref c) {
    // An unknown effect is refused before Stop, so one already under way carries on.
    if (e < kLeftRightClose || e > kCircleOpen) return;
    Stop();
    // At least one step, because the sizes below divide by n.
    n = std::max(1, n);
    const float halfW = static_cast<float>(ScreenWidth / 2), halfH = static_cast<float>(ScreenHeight / 2);
    effect = e;
    steps = n;
    hold = std::max(0, h);
    colour = c & 0xFFFFFFu;
    running = 1;
    step = 0;
    // Half the screen's diagonal plus a pixel, so the full circle reaches past the corners: 640 x
    // 480 gives 400 + 1 = 401.
    radius = std::sqrt(halfW * halfW + halfH * halfH) + 1.0f;
    switch (e) {
        case kLeftRightClose:
        case kLeftRightOpen: stepSize = halfW / static_cast<float>(n); break;
        case kTopBottomClose:
        case kTopBottomOpen: stepSize = halfH / static_cast<float>(n); break;
        case kCircleClose:
        case kCircleOpen: stepSize = radius / static_cast<float>(n); break;
        // The rectangle effects use stepX and stepY and leave stepSize at the 0 set by Stop.
        default: break;
    }
    stepX = halfW / static_cast<float>(n);
    stepY = halfH / static_cast<float>(n);
}

void OpenClose::Stop() {
    colour = 0xFFFFFF;
    effect = kNone;
    step = 0;
    steps = 0;
    running = 0;
    stepSize = stepX = stepY = radius = 0;
    hold = 0;
}

void OpenClose::Update() {
    if (effect == kNone) return;
    const bool closing = effect == kLeftRightClose || effect == kTopBottomClose || effect == kTopBottomOpen ||
                         effect == kRectClose || effect == kCircleClose;
    // hold and steps are bounded by the loader, so the sum cannot overflow.
    const std::int64_t limit = closing ? static_cast<std::int64_t>(steps) + hold : steps;
    // Tested before the step advances, so one step past the limit is still drawn. A
    // kLeftRightClose with 20 steps and a hold of 5 has the limit 25: it draws steps 1 to 26, and
    // the 27th update stops it.
    if (limit < step) {
        Stop();
        return;
    }
    // The step advances while the effect runs; the cover is drawn in every
    // update until the effect stops (a loaded effect that is not running
    // keeps its cover where it stands).
    if (running) {
        // The limit is 64 bits wide and can lie above this value, so the counter is stopped before
        // it would overflow.
        if (step == INT32_MAX) {
            Stop();
            return;
        }
        ++step;
    }
    // The step has already advanced, so without a back buffer the effect keeps its timing and
    // still ends.
    if (BackSurface) Draw(*BackSurface);
}

void OpenClose::Draw(platform::Surface& back) const {
    const std::uint32_t pixel = platform::PixelFromColorref(colour);
    const std::int32_t W = static_cast<std::int32_t>(ScreenWidth), H = static_cast<std::int32_t>(ScreenHeight);
    const std::int32_t halfW = W / 2, halfH = H / 2;
    const float s = static_cast<float>(step), d = stepSize;
    // Stays at steps while the counter runs on through the hold, so the bars rest at their final
    // position.
    const float k = static_cast<float>(std::min(step, steps));
    switch (effect) {
        // On a 640 wide display with 20 steps, d is 16: step 5 covers 0 to 80 and 560 to 640, and
        // step 20 makes the bars meet at 320.
        case kLeftRightClose:
            back.FillRect(Rect{0, 0, Px(k * d), H}, pixel);
            back.FillRect(Rect{Px(static_cast<float>(W) - k * d), 0, W, H}, pixel);
            break;
        case kLeftRightOpen:
            back.FillRect(Rect{0, 0, Px(static_cast<float>(halfW) - s * d), H}, pixel);
            back.FillRect(Rect{Px(s * d + static_cast<float>(halfW)), 0, W, H}, pixel);
            break;
        case kTopBottomClose:
            back.FillRect(Rect{0, 0, W, Px(k * d)}, pixel);
            back.FillRect(Rect{0, Px(static_cast<float>(H) - k * d), W, H}, pixel);
            break;
        case kTopBottomOpen:
            back.FillRect(Rect{0, 0, W, Px(static_cast<float>(halfH) - k * d)}, pixel);
            back.FillRect(Rect{0, Px(k * d + static_cast<float>(halfH)), W, H}, pixel);
            break;
        case kRectClose:
            // At the last step the hole has shrunk to nothing; beyond it the edges would cross, so
            // the whole display is filled.
            if (step <= steps)
                back.FillOutsideRect(Rect{Px(s * stepX), Px(s * stepY), Px(static_cast<float>(W) - s * stepX),
                                          Px(static_cast<float>(H) - s * stepY)},
                                     pixel);
            else
                back.FillRect(Rect{0, 0, W, H}, pixel);
            break;
        // The hole grows from the centre and reaches the display's edges when step equals steps.
        case kRectOpen:
            back.FillOutsideRect(Rect{Px(static_cast<float>(halfW) - s * stepX), Px(static_cast<float>(halfH) - s * stepY),
                                      Px(static_cast<float>(halfW) + s * stepX), Px(static_cast<float>(halfH) + s * stepY)},
                                 pixel);
            break;
        case kCircleClose: {
            if (step >= steps) {
                back.FillRect(Rect{0, 0, W, H}, pixel);
                break;
            }
            // How far the full circle's box sticks out past the left and top edges. For 640 x 480
            // with radius 401 these are 81 and 161, so the box starts at -81 to 721 across,
            // centred on 320, and each step moves every side inwards by d.
            const std::int32_t ax = Px(radius - static_cast<float>(halfW)), ay = Px(radius - static_cast<float>(halfH));
            const float r2 = 2.0f * radius;
            // Past the centre the box turns inside out: an empty hole, a full cover.
            back.FillOutsideEllipse(Rect{Px(s * d - static_cast<float>(ax)), Px(s * d - static_cast<float>(ay)),
                                         Px(r2 - static_cast<float>(ax) - s * d), Px(r2 - static_cast<float>(ay) - s * d)},
                                    pixel);
            break;
        }
        // At the last step s * d equals the radius, which is longer than the distance to a corner,
        // so the corners are uncovered too.
        case kCircleOpen:
            back.FillOutsideEllipse(Rect{Px(static_cast<float>(halfW) - s * d), Px(static_cast<float>(halfH) - s * d),
                                         Px(static_cast<float>(halfW) + s * d), Px(static_cast<float>(halfH) + s * d)},
                                    pixel);
            break;
        default: break;
    }
}

// The order and widths are the record format that Load reads: 16 + 1 + 16 + 4 = 37 bytes, the same
// as kRecordSize.
void OpenClose::Save(Stream& s) const {
    s.WriteU32(colour);
    s.WriteI32(effect);
    s.WriteI32(step);
    s.WriteI32(steps);
    s.WriteU8(running);
    s.WriteF32(stepSize);
    s.WriteF32(stepX);
    s.WriteF32(stepY);
    s.WriteF32(radius);
    s.WriteI32(hold);
}

void OpenClose::Load(Stream& s) {
    std::uint32_t c;
    std::int32_t e, st, n, h;
    std::uint8_t run;
    float sz, sx, sy, r;
    // Everything is read into locals first, so a short or refused record leaves the object as it
    // was.
    if (!s.ReadU32(&c) || !s.ReadI32(&e) || !s.ReadI32(&st) || !s.ReadI32(&n) || !s.ReadU8(&run) || !s.ReadF32(&sz) ||
        !s.ReadF32(&sx) || !s.ReadF32(&sy) || !s.ReadF32(&r) || !s.ReadI32(&h))
        return;
    // Zero steps is accepted here, unlike in Start, because the step sizes come from the record
    // and nothing is divided by it. Finite sizes keep NaN and infinity out of the pixel positions
    // Draw computes.
    if (e < kNone || e > kCircleOpen || st < 0 || n < 0 || h < 0 || run > 1 || !std::isfinite(sz) ||
        !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(r)) {
        s.MarkFailed();
        return;
    }
    colour = c;
    effect = e;
    step = st;
    steps = n;
    running = run;
    stepSize = sz;
    stepX = sx;
    stepY = sy;
    radius = r;
    hold = h;
}
