/*
 * Keeps a level's input in three arrays and converts them to and from the replay body. ReadReplay
 * must take the sections in the order WriteReplay puts them: key frames, mouse flags, mouse moves.
 * Each section carries its own count, so a file can hold flags and moves of different lengths.
 */
#include "engine/frame/input/InputRecording.h"

#include <algorithm>

#include "engine/core/Stream.h"

namespace {
// The recording arrays grow by 10 elements at a time.
template <class V>
void GrowForOneMore(V& v) {
    // Reserves only when full, so a vector with 20 of 20 places used gets room for at least 30.
    if (v.size() == v.capacity()) v.reserve(v.capacity() + 10);
}
}  // namespace

// clear alone would keep the old capacity, so shrink_to_fit asks for its release before the small
// reserve.
void InputRecording::Clear() {
    keys.clear();
    mouseFlags.clear();
    mouseMoves.clear();
    keys.shrink_to_fit();
    mouseFlags.shrink_to_fit();
    mouseMoves.shrink_to_fit();
    keys.reserve(10);
    mouseFlags.reserve(10);
    mouseMoves.reserve(10);
}

void InputRecording::AppendKeys(std::vector<std::uint8_t> codes) {
    GrowForOneMore(keys);
    keys.push_back(std::move(codes));
}

// Both arrays take one entry per call, which keeps index i of each on the same frame.
void InputRecording::AppendMouse(std::uint8_t flags, const MouseMoveRecord& move) {
    GrowForOneMore(mouseFlags);
    GrowForOneMore(mouseMoves);
    mouseFlags.push_back(flags);
    mouseMoves.push_back(move);
}

std::uint32_t InputRecording::MouseFrameCount() const {
    // Taking the shorter array keeps every index below the count valid in both.
    return static_cast<std::uint32_t>(std::min(mouseFlags.size(), mouseMoves.size()));
}

void InputRecording::WriteReplay(Stream& stream) const {
    stream.WriteU32(static_cast<std::uint32_t>(keys.size()));
    for (const auto& frame : keys) {
        // A frame without keys still writes its count of 0; leaving it out would shift all later
        // frames.
        stream.WriteU32(static_cast<std::uint32_t>(frame.size()));
        if (!frame.empty()) stream.WriteBytes(frame.data(), static_cast<std::int32_t>(frame.size()));
    }
    stream.WriteU32(static_cast<std::uint32_t>(mouseFlags.size()));
    if (!mouseFlags.empty())
        stream.WriteBytes(mouseFlags.data(), static_cast<std::int32_t>(mouseFlags.size()));
    stream.WriteU32(static_cast<std::uint32_t>(mouseMoves.size()));
    for (const auto& m : mouseMoves) {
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
    // Checked before the caller allocates. The product needs 64 bits: 400,000,000 moves of 12
    // bytes are 4,800,000,000 bytes, which would wrap in 32 bits and could pass the test.
    if (static_cast<std::uint64_t>(n) * minBytesPerItem > stream.Remaining()) {
        stream.MarkFailed();
        return 0;
    }
    return static_cast<std::uint32_t>(n);
}
}  // namespace

bool InputRecording::ReadReplay(Stream& stream) {
    Clear();
    // A key frame takes at least the 4 bytes of its own count, which bounds the number of frames.
    const std::uint32_t frames = ReadSignedCount(stream, 4);
    for (std::uint32_t f = 0; f < frames && !stream.Failed(); ++f) {
        const std::uint32_t n = ReadSignedCount(stream, 1);
        std::vector<std::uint8_t> codes(n);
        if (n && !stream.ReadBytes(codes.data(), static_cast<std::int32_t>(n))) break;
        AppendKeys(std::move(codes));
    }
    // A failed key section makes the following bytes meaningless, so the later sections are read
    // only while the stream is good.
    if (!stream.Failed()) {
        const std::uint32_t m = ReadSignedCount(stream, 1);
        std::vector<std::uint8_t> flags(m);
        if (m && stream.ReadBytes(flags.data(), static_cast<std::int32_t>(m))) {
            mouseFlags.reserve(m);
            mouseFlags.assign(flags.begin(), flags.end());
        }
    }
    if (!stream.Failed()) {
        // A move is three 4-byte values, hence 12 bytes.
        const std::uint32_t r = ReadSignedCount(stream, 12);
        mouseMoves.reserve(r);
        for (std::uint32_t i = 0; i < r && !stream.Failed(); ++i) {
            MouseMoveRecord m;
            if (!stream.ReadI32(&m.x) || !stream.ReadI32(&m.y) || !stream.ReadI32(&m.wheel)) break;
            mouseMoves.push_back(m);
        }
    }
    // Drops whatever was read before the failure, so no partial recording can be replayed.
    if (stream.Failed()) {
        Clear();
        return false;
    }
    return true;
}
