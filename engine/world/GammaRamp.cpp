/*
 * Scales the display's gamma ramp one step at a time to fade the screen. FadeIn, FadeOut or Filter
 * starts an effect, each Update moves it one step, and Stop ends it through Rest. The fades do not
 * reset step themselves, so they count on Rest having zeroed it. workingRamp holds the last
 * computed ramp, normalRamp the identity that Stop puts back.
 */
#include "engine/world/GammaRamp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"

KEL_DEFINE_CLASS(GammaRamp, "GammaRamp")

GammaRamp* TheGammaRamp = nullptr;

GammaRamp::GammaRamp() : normalRamp(platform::GammaRamp16::Identity()), workingRamp(normalRamp) {}

void GammaRamp::SetScaled(std::int32_t k) {
    // Entry i := k x i x factor, truncated, and never past full intensity (a
    // loaded count may be large: the product is taken wide).
    for (int i = 0; i < 256; ++i) {
        // With n = 4 the factor is 63.75, so entry 255 is 16256 for k = 1 and 65025 for k = 4.
        const float v = static_cast<float>(static_cast<std::int64_t>(k) * i) * factor;
        const std::uint16_t e = v <= 0.0f ? 0 : v >= 65535.0f ? 65535 : static_cast<std::uint16_t>(v);
        workingRamp.red[i] = workingRamp.green[i] = workingRamp.blue[i] = e;
    }
    SetDisplayGammaRamp(workingRamp);
}

void GammaRamp::Rest() {
    effect = kNone;
    step = 0;
    steps = 0;
    hold = 0;
    factor = 0;
    running = 0;
    restore = 1;
}

void GammaRamp::FadeIn(std::int32_t n) {
    if (!HasGammaControl() || running) return;
    n = std::max(0, n);
    // The test on n avoids a division by zero; a length of 0 ends at the first Update, since -1 <
    // 0.
    factor = n > 0 ? 255.0f / static_cast<float>(n) : 0.0f;
    SetScaled(1);  // entry i := i x factor: 1/N of the identity (all 0 for N = 0)
    steps = n;
    running = 1;
    effect = kFadeIn;
}

void GammaRamp::FadeOut(std::int32_t n, std::int32_t h, bool r) {
    if (!HasGammaControl() || running) return;
    n = std::max(0, n);
    factor = n > 0 ? 255.0f / static_cast<float>(n) : 0.0f;
    workingRamp = normalRamp;
    SetDisplayGammaRamp(workingRamp);
    steps = n;
    running = 1;
    effect = kFadeOut;
    hold = std::max(0, h);
    restore = r ? 1 : 0;
}

void GammaRamp::Filter(std::int32_t n) {
    if (running) return;
    // Rest clears a leftover step and factor; it must come before the new values are set.
    Rest();
    steps = std::max(0, n);
    running = 1;
    effect = kFilter;
}

void GammaRamp::Stop() {
    // A fade-out without restore leaves its dark ramp on screen. Rest then forgets that choice, so
    // a second Stop does bring the normal ramp back.
    if (HasGammaControl() && !(effect == kFadeOut && restore == 0)) SetDisplayGammaRamp(normalRamp);
    Rest();
}

void GammaRamp::Update() {
    // Without gamma control an effect is dropped at once, so IsRunning does not stay true.
    if (!HasGammaControl()) {
        Rest();
        return;
    }
    // Counts from a loaded record may be large: compare without overflow and
    // never count past the largest step.
    if (running && step == INT32_MAX) {
        Stop();
        return;
    }
    const std::int64_t n = steps, s = step, h = hold;
    switch (effect) {
        // For steps = 4, updates one to four set k = 1 to 4 and the fifth stops, replacing the
        // scaled ramp by normalRamp.
        case kFadeIn:
            if (n - 1 < s) {
                Stop();
            } else if (running) {
                ++step;
                SetScaled(step);
            }
            break;
        case kFadeOut:
            if (n + h < s) {
                Stop();
            } else if (running) {
                ++step;
                // For steps = 4 and hold = 2, k goes 3, 2, 1; from step 4 the last ramp stays
                // until the eighth Update finds 6 < 7 and stops.
                if (step < steps) SetScaled(steps - step);
            }
            break;
        case kFilter:
            if (n < s)
                Stop();
            else if (running)
                ++step;
            break;
        default: break;
    }
}

void GammaRamp::Save(Stream& s) const {
    s.WriteI32(effect);
    s.WriteI32(step);
    s.WriteI32(hold);
    s.WriteI32(steps);
    s.WriteU8(running);
    // The three channels in one write rather than 768 small ones.
    std::uint8_t ramp[3 * 256 * 2];
    std::uint8_t* at = ramp;
    for (const std::uint16_t* channel : {workingRamp.red, workingRamp.green, workingRamp.blue})
        for (int i = 0; i < 256; ++i) {
            *at++ = static_cast<std::uint8_t>(channel[i]);
            *at++ = static_cast<std::uint8_t>(channel[i] >> 8);
        }
    s.WriteBytes(ramp, sizeof ramp);
    s.WriteF32(factor);
    s.WriteU8(restore);
}

void GammaRamp::Load(Stream& s) {
    std::int32_t e, st, h, n;
    std::uint8_t run, rest;
    std::uint8_t ramp[1536];
    float f;
    // Everything is read into locals in the order Save writes it, so a short stream leaves the
    // object as it was.
    if (!s.ReadI32(&e) || !s.ReadI32(&st) || !s.ReadI32(&h) || !s.ReadI32(&n) || !s.ReadU8(&run) ||
        !s.ReadBytes(ramp, sizeof ramp) || !s.ReadF32(&f) || !s.ReadU8(&rest))
        return;
    // A record the fades cannot have written changes nothing.
    if (e < kNone || e > kFadeOut || st < 0 || h < 0 || n < 0 || run > 1 || rest > 1 || !std::isfinite(f) || f < 0 ||
        f > 255.0f) {
        s.MarkFailed();
        return;
    }
    effect = e;
    step = st;
    hold = h;
    steps = n;
    running = run;
    // Low byte first, 512 bytes a channel: green entry 3 is at bytes 518 and 519. The display is
    // not touched here.
    std::uint16_t* channels[3] = {workingRamp.red, workingRamp.green, workingRamp.blue};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            channels[c][i] = static_cast<std::uint16_t>(ramp[512 * c + 2 * i] | (ramp[512 * c + 2 * i + 1] << 8));
    factor = f;
    restore = rest;
}
