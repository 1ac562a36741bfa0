/*
 * Keeps recorded input as one list of key codes per frame beside two parallel arrays of mouse
 * flags and mouse moves, and carries them through a Stream. A stream holds three blocks in fixed
 * order, each led by a 32-bit count: key frames, flags, moves. Writing and reading must change
 * together, since nothing in the stream marks its layout.
 */
#include "engine/frame/InputRecording.h"

#include <algorithm>

#include "engine/core/Stream.h"

namespace {
// The recording arrays grow by 10 elements at a time.
template <class V>
void GrowForOneMore(V& v) {
    if (v.size() == v.capacity()) v.reserve(v.capacity() + 10);
}
}  // namespace

// clear alone keeps the old capacity, so the memory of a long recording is given up first and each
// array then starts again with room for 10.
void InputRecording::Clear() {
    keys_.clear();
    mouseFlags_.clear();
    mouseMoves_.clear();
    keys_.shrink_to_fit();
    mouseFlags_.shrink_to_fit();
    mouseMoves_.shrink_to_fit();
    keys_.reserve(10);
    mouseFlags_.reserve(10);
    mouseMoves_.reserve(10);
}

void InputRecording::AppendKeys(std::vector<std::uint8_t> codes) {
    GrowForOneMore(keys_);
    keys_.push_back(std::move(codes));
}

void InputRecording::AppendMouse(std::uint8_t flags, const MouseMoveRecord& move) {
    GrowForOneMore(mouseFlags_);
    GrowForOneMore(mouseMoves_);
    mouseFlags_.push_back(flags);
    mouseMoves_.push_back(move);
}

// The two mouse arrays have separate counts in a stream and may differ in length after ReadReplay.
// Indexes below the smaller count are valid in both: 5 flags and 3 moves give 3.
std::uint32_t InputRecording::MouseFrameCount() const {
    return static_cast<std::uint32_t>(std::min(mouseFlags_.size(), mouseMoves_.size()));
}

void InputRecording::WriteReplay(Stream& stream) const {
    stream.WriteU32(static_cast<std::uint32_t>(keys_.size()));
    for (const auto& frame : keys_) {
        stream.WriteU32(static_cast<std::uint32_t>(frame.size()));
        // An empty frame is still written as a count of 0, so later frames keep their positions.
        if (!frame.empty()) stream.WriteBytes(frame.data(), static_cast<std::int32_t>(frame.size()));
    }
    stream.WriteU32(static_cast<std::uint32_t>(mouseFlags_.size()));
    if (!mouseFlags_.empty())
        stream.WriteBytes(mouseFlags_.data(), static_cast<std::int32_t>(mouseFlags_.size()));
    stream.WriteU32(static_cast<std::uint32_t>(mouseMoves_.size()));
    for (const auto& m : mouseMoves_) {
        stream.WriteI32(m.x);
        stream.WriteI32(m.y);
        stream.WriteI32(m.wheel);
    }
}

namespace {
// A signed count: 0 or less reads as none; otherwise bounded by the data.
std::uint32_t ReadSignedCount(Stream& stream, std::uint32_t minBytesPerItem) {
    std::int32_t n = 0;
    if (!stream.ReadI32(&n) || n <= 0) return 0;
    // The product is taken in 64 bits so that it cannot wrap, and before the caller allocates.
    // With 100 bytes left and 12 per item, 8 items (96) pass and 9 (108) fail the stream.
    if (static_cast<std::uint64_t>(n) * minBytesPerItem > stream.Remaining()) {
        stream.MarkFailed();
        return 0;
    }
    return static_cast<std::uint32_t>(n);
}
}  // namespace

bool InputRecording::ReadReplay(Stream& stream) {
    Clear();
    // Even an empty frame takes 4 bytes, its own count.
    const std::uint32_t frames = ReadSignedCount(stream, 4);
    for (std::uint32_t f = 0; f < frames && !stream.Failed(); ++f) {
        const std::uint32_t n = ReadSignedCount(stream, 1);
        std::vector<std::uint8_t> codes(n);
        if (n && !stream.ReadBytes(codes.data(), static_cast<std::int32_t>(n))) break;
        AppendKeys(std::move(codes));
    }
    if (!stream.Failed()) {
        const std::uint32_t m = ReadSignedCount(stream, 1);
        std::vector<std::uint8_t> flags(m);
        if (m && stream.ReadBytes(flags.data(), static_cast<std::int32_t>(m))) {
            mouseFlags_.reserve(m);
            mouseFlags_.assign(flags.begin(), flags.end());
        }
    }
    if (!stream.Failed()) {
        const std::uint32_t r = ReadSignedCount(stream, 12);
        mouseMoves_.reserve(r);
        for (std::uint32_t i = 0; i < r && !stream.Failed(); ++i) {
            MouseMoveRecord m;
            if (!stream.ReadI32(&m.x) || !stream.ReadI32(&m.y) || !stream.ReadI32(&m.wheel)) break;
            mouseMoves_.push_back(m);
        }
    }
    // All or nothing: a stream that fails partway leaves an empty recording, not the frames read
    // so far.
    if (stream.Failed()) {
        Clear();
        return false;
    }
    return true;
}
