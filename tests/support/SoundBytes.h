#pragma once
// Sound files made by the tests themselves: RIFF WAVE files of any chunks
// (well formed or not) and small Standard MIDI Files.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline void PutLe(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutBe(Bytes& b, std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A "fmt " body of 16 bytes (plus any extra bytes).
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                        Bytes extra = {}) {
    Bytes b;
    const std::uint16_t block = static_cast<std::uint16_t>(channels * (bits / 8));
    PutLe(b, tag, 2);
    PutLe(b, channels, 2);
    PutLe(b, rate, 4);
    PutLe(b, rate * block, 4);
    PutLe(b, block, 2);
    PutLe(b, bits, 2);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

struct Chunk {
    std::string id;
    Bytes body;
    // The size the chunk's header says (the body's own when negative).
    std::int64_t declaredSize = -1;
};

// "RIFF" size "WAVE" and the chunks, each padded to an even size.
inline Bytes Riff(const std::vector<Chunk>& chunks, const char* form = "WAVE", const char* riff = "RIFF") {
    Bytes body;
    for (const Chunk& c : chunks) {
        PutTag(body, c.id.c_str());
        PutLe(body, c.declaredSize >= 0 ? static_cast<std::uint32_t>(c.declaredSize) : static_cast<std::uint32_t>(c.body.size()), 4);
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() & 1) body.push_back(0);
    }
    Bytes out;
    PutTag(out, riff);
    PutLe(out, static_cast<std::uint32_t>(4 + body.size()), 4);
    PutTag(out, form);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A plain PCM WAVE of the samples (8-bit mono 22,050 Hz unless told).
inline Bytes Wave(const Bytes& data, std::uint16_t channels = 1, std::uint32_t rate = 22050, std::uint16_t bits = 8) {
    return Riff({{"fmt ", FormatBody(1, channels, rate, bits)}, {"data", data}});
}

// n bytes of a recognisable 8-bit signal: byte i is 128 + ((i * 7) % 101) - 50,
// never silence for long.
inline Bytes Signal(std::size_t n, std::uint32_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(128 + static_cast<int>((i * 7 + seed) % 101) - 50);
    return b;
}

// ---- Standard MIDI Files ----

inline void PutVarLen(Bytes& b, std::uint32_t v) {
    std::uint8_t g[5];
    int n = 0;
    g[n++] = v & 0x7F;
    while (v >>= 7) g[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n) b.push_back(g[--n]);
}

// A track's events: delta time then the event's bytes.
struct MidiTrack {
    Bytes bytes;
    MidiTrack& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> e) {
        PutVarLen(bytes, delta);
        bytes.insert(bytes.end(), e);
        return *this;
    }
    MidiTrack& End(std::uint32_t delta = 0) { return Event(delta, {0xFF, 0x2F, 0x00}); }
};

inline Bytes Smf(const std::vector<MidiTrack>& tracks, std::uint16_t format = 1, std::uint16_t division = 480) {
    Bytes b;
    PutTag(b, "MThd");
    PutBe(b, 6, 4);
    PutBe(b, format, 2);
    PutBe(b, static_cast<std::uint32_t>(tracks.size()), 2);
    PutBe(b, division, 2);
    for (const MidiTrack& t : tracks) {
        PutTag(b, "MTrk");
        PutBe(b, static_cast<std::uint32_t>(t.bytes.size()), 4);
        b.insert(b.end(), t.bytes.begin(), t.bytes.end());
    }
    return b;
}

// A piece of `notes` quarter notes on a piano at 120 beats a minute (half a
// second each), each sounding for `held` ticks of its 480.
inline Bytes Melody(int notes, std::uint32_t held = 240) {
    MidiTrack t;
    t.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500,000 us a quarter note
    t.Event(0, {0xC0, 0});
    for (int i = 0; i < notes; ++i) {
        const auto pitch = static_cast<std::uint8_t>(60 + (i % 12));
        t.Event(i == 0 ? 0 : 480 - held, {0x90, pitch, 100});
        t.Event(held, {0x80, pitch, 0});
    }
    t.End(480 - held);
    return Smf({t}, 0);
}

}  // namespace testsupport
