#pragma once
// A level's recorded input: per frame the codes of the keys held (ascending),
// a mouse flags byte and the mouse's summed movement. The polls append one
// entry of each while the game records and read one per frame while it
// replays; the replay file holds the three arrays.
#include <cstdint>
#include <vector>

class Stream;

// Mouse flag bits of a recorded frame.
constexpr std::uint8_t kRecordButton0 = 1;
constexpr std::uint8_t kRecordButton1 = 2;
constexpr std::uint8_t kRecordMovedX = 4;
constexpr std::uint8_t kRecordMovedY = 8;
constexpr std::uint8_t kRecordWheel = 16;
constexpr std::uint8_t kRecordButton2 = 32;

struct MouseMoveRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t wheel = 0;
};

class InputRecording {
public:
    // Empties the three arrays (room for 10 each).
    void Clear();

    void AppendKeys(std::vector<std::uint8_t> codes);
    void AppendMouse(std::uint8_t flags, const MouseMoveRecord& move);

    // Frames of held keys.
    std::uint32_t KeyFrameCount() const { return static_cast<std::uint32_t>(keys.size()); }
    // Frames the mouse can replay: both of its arrays must hold the frame.
    std::uint32_t MouseFrameCount() const;
    const std::vector<std::uint8_t>& KeyFrame(std::uint32_t i) const { return keys[i]; }
    std::uint8_t MouseFlags(std::uint32_t i) const { return mouseFlags[i]; }
    const MouseMoveRecord& MouseMove(std::uint32_t i) const { return mouseMoves[i]; }

    const std::vector<std::vector<std::uint8_t>>& Keys() const { return keys; }
    const std::vector<std::uint8_t>& MouseFlagsArray() const { return mouseFlags; }
    const std::vector<MouseMoveRecord>& MouseMoves() const { return mouseMoves; }

    // The replay file's body after its tag: F key frames (u32 n, n codes),
    // M flag bytes, R move records of three i32.
    void WriteReplay(Stream& stream) const;
    // Reads that body in place of what is held. A count of 0 or less (as a
    // signed value) reads nothing; counts larger than the data can hold, or
    // data that end early, fail the stream and leave the recording empty.
    bool ReadReplay(Stream& stream);

    // The three arrays, in the replay file's order (the devices append and
    // read them through InputHost).
    std::vector<std::vector<std::uint8_t>> keys;
    std::vector<std::uint8_t> mouseFlags;
    std::vector<MouseMoveRecord> mouseMoves;
};
