/*
 * Turns the down state of keys and buttons into press edges and frame counters, and packs event
 * lists to bytes and back. The caller sets down, runs Update once per poll, and only then tests
 * for double clicks, since that test reads pressed.
 */
#include "engine/frame/input/InputRecords.h"

void KeyRecord::Update() {
    if (down) {
        ++framesHeld;
        framesUp = 0;
        // Only the first update of a hold counts as a press: three updates with the key down give
        // pressed 1, 0, 0 and framesHeld 1, 2, 3.
        if (!latched) {
            pressed = 1;
            latched = 1;
        } else {
            pressed = 0;
        }
    } else {
        ++framesUp;
        // Unlike framesUp, this total survives a press; only Clear resets it.
        ++framesUpTotal;
        framesHeld = 0;
        latched = 0;
        pressed = 0;
    }
}

void UpdateKeyRecords(KeyRecord* records, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) records[i].Update();
}

std::vector<std::uint8_t> EncodeKeyEvents(const KeyEvent* events, std::uint32_t n) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n) * kKeyEventBytes);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Key code 65 going down is 321, sent as the bytes 65 and 1.
        out[2 * i] = static_cast<std::uint8_t>(events[i] & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(events[i] >> 8);
    }
    return out;
}

std::vector<std::uint8_t> EncodeMouseEvents(const MouseEvent* events, std::uint32_t n) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n) * kMouseEventBytes);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t* p = out.data() + 8 * static_cast<std::size_t>(i);
        p[0] = events[i].kind;
        p[1] = events[i].value;
        p[2] = static_cast<std::uint8_t>(events[i].zero & 0xFF);
        p[3] = static_cast<std::uint8_t>(events[i].zero >> 8);
        // Shifted as unsigned, so a negative position keeps its bit pattern: -2 becomes FE FF FF
        // FF.
        const auto w = static_cast<std::uint32_t>(events[i].world);
        for (int b = 0; b < 4; ++b) p[4 + b] = static_cast<std::uint8_t>(w >> (8 * b));
    }
    return out;
}

KeyEvent DecodeKeyEvent(const std::uint8_t* bytes) {
    return static_cast<KeyEvent>(bytes[0] | (bytes[1] << 8));
}

MouseEvent DecodeMouseEvent(const std::uint8_t* p) {
    MouseEvent e;
    e.kind = p[0];
    e.value = p[1];
    e.zero = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    std::uint32_t w = 0;
    for (int b = 0; b < 4; ++b) w |= static_cast<std::uint32_t>(p[4 + b]) << (8 * b);
    e.world = static_cast<std::int32_t>(w);
    return e;
}

void TestDoubleClicks(const KeyRecord* buttons, std::uint32_t* firstClickFrame, std::uint8_t* doubleClicked,
                      std::uint32_t now, std::uint32_t minGap, std::uint32_t maxGap) {
    for (int b = 0; b < 3; ++b) {
        if (!buttons[b].pressed) continue;
        // 0 stands for no first press waiting.
        if (firstClickFrame[b] != 0) {
            // Unsigned subtraction gives the right gap even when the clock wraps between the
            // presses.
            const std::uint32_t gap = now - firstClickFrame[b];
            if (gap >= minGap && gap <= maxGap) doubleClicked[b] = 1;
            // Cleared even when the gap does not fit. With gaps of 2 to 10 allowed, presses at
            // 100, 120 and 125 set no flag: 120 ends the wait and 125 starts a new one.
            firstClickFrame[b] = 0;
        } else {
            firstClickFrame[b] = now;
        }
    }
}
