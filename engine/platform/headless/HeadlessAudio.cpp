#include "engine/platform/headless/HeadlessAudio.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/Clock.h"

namespace platform {

namespace {
constexpr std::uint32_t kChunk = 4096;
}

HeadlessAudio::HeadlessAudio() {
    mixer_.SetBeforeUse([this] { Sync(); });
}

bool HeadlessAudio::Open() {
    if (tried_) return open_;
    tried_ = true;
    open_ = !failOpen;
    haveClock_ = false;
    return open_;
}

void HeadlessAudio::Sync() {
    if (!open_) return;
    const std::uint32_t now = Milliseconds();
    if (!haveClock_) {
        haveClock_ = true;
        lastMs_ = now;
        return;
    }
    const std::uint32_t delta = now - lastMs_;
    if (delta == 0) return;
    lastMs_ = now;
    // A clock that went back is another clock: time starts again from it.
    if (delta >= 0x80000000u) return;
    elapsedMs_ += delta;
    const std::uint64_t due = elapsedMs_ * kMixRate / 1000;
    if (due > mixed_) MixFrames(due - mixed_);
}

void HeadlessAudio::MixFrames(std::uint64_t frames) {
    // A jump longer than what is kept is mixed only as far as it is kept; the
    // sounds stand still over the rest, as behind a stalled device.
    if (frames > keepFrames) {
        skipped_ = mixed_ + frames - keepFrames;
        mixed_ = skipped_;
        frames = keepFrames;
    }
    chunk_.resize(2 * kChunk);
    while (frames > 0) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, kChunk));
        mixer_.Render(chunk_.data(), n);
        const std::uint64_t needed = std::min(keepFrames, mixed_ + n);
        if (kept_.size() < 2 * needed) {
            // Room for twice the frames held so far, up to what is kept.
            const std::uint64_t held = kept_.size() / 2;
            kept_.resize(static_cast<std::size_t>(2 * std::min(keepFrames, std::max(needed, 2 * held))));
        }
        // Into the ring of kept frames, in at most two runs.
        const auto at = static_cast<std::size_t>(mixed_ % keepFrames);
        const std::size_t first = std::min<std::size_t>(n, static_cast<std::size_t>(keepFrames) - at);
        std::memcpy(kept_.data() + 2 * at, chunk_.data(), first * 2 * sizeof(std::int16_t));
        std::memcpy(kept_.data(), chunk_.data() + 2 * first, (n - first) * 2 * sizeof(std::int16_t));
        mixed_ += n;
        frames -= n;
    }
}

std::uint64_t HeadlessAudio::FirstKeptFrame() const {
    const std::uint64_t oldest = mixed_ > keepFrames ? mixed_ - keepFrames : 0;
    return std::max(oldest, skipped_);
}

bool HeadlessAudio::Output(std::uint64_t first, std::uint64_t count, std::vector<std::int16_t>* out) const {
    if (first < FirstKeptFrame() || first + count > mixed_) return false;
    out->resize(static_cast<std::size_t>(2 * count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>((first + i) % keepFrames) * 2;
        (*out)[2 * i] = kept_[at];
        (*out)[2 * i + 1] = kept_[at + 1];
    }
    return true;
}

}  // namespace platform
