/*
 * Walks a MIDI file once from front to back without changing it: first the header, then chunk by
 * chunk, each track being read event by event through a bounded reader. The first broken rule ends
 * the walk with false and a reason. One result record collects the event count and latest end over
 * all the tracks, and it reaches the caller only when everything has passed.
 */
#include "engine/platform/StandardMidiFile.h"

#include <cstring>

namespace platform {
namespace {

// Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int.
std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

class TrackReader {
public:
    TrackReader(const std::uint8_t* begin, const std::uint8_t* end) : p_(begin), end_(end) {}

    // Looks without advancing, so that under running status the byte is still there to be read as
    // data.
    bool Peek(std::uint8_t* b) const {
        if (p_ >= end_) return false;
        *b = *p_;
        return true;
    }
    bool Byte(std::uint8_t* b) {
        if (p_ >= end_) return false;
        *b = *p_++;
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool VarLen(std::uint32_t* v) {
        // Seven bits come from each byte, highest first, and a clear top bit ends the number: 0x81
        // 0x48 gives 1 * 128 + 72 = 200. A fourth byte with its top bit still set is refused.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(&b)) return false;
            value = (value << 7) | (b & 0x7Fu);
            if (!(b & 0x80)) {
                *v = value;
                return true;
            }
        }
        return false;
    }
    bool Skip(std::uint32_t n) {
        // The count is compared with what is left before the pointer moves, so the pointer never
        // passes the end; skipping exactly the rest is allowed.
        if (n > static_cast<std::uint32_t>(end_ - p_)) return false;
        p_ += n;
        return true;
    }
    const std::uint8_t* At() const { return p_; }
    bool AtEnd() const { return p_ == end_; }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Returns false so that a caller can give the reason and leave in one statement; a null why drops
// the text.
bool Fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// The fixed lengths of the meta events a synthesiser interprets.
int MetaLength(std::uint8_t type) {
    switch (type) {
        case 0x2F: return 0;  // end of track
        case 0x51: return 3;  // tempo
        case 0x54: return 5;  // SMPTE offset
        case 0x58: return 4;  // time signature
        case 0x59: return 2;  // key signature
        // No fixed length: the caller then accepts whatever length the event states.
        default: return -1;
    }
}

bool CheckTrack(const std::uint8_t* begin, const std::uint8_t* end, MidiFileInfo* info, std::string* why) {
    TrackReader r(begin, end);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!r.AtEnd()) {
        std::uint32_t delta = 0;
        if (!r.VarLen(&delta)) return Fail(why, "an event's delta time runs past its track");
        tick += delta;
        // The sum is 64 bits wide, so it is tested before it could wrap. Eight of the largest
        // deltas, 268435455 each, make 2147483640 and pass; a ninth does not.
        if (tick > kMaxMidiTick) return Fail(why, "a track runs too long");
        std::uint8_t status = 0;
        if (!r.Peek(&status)) return Fail(why, "an event runs past its track");
        if (status < 0x80) {
            // Running status: the byte is the first data byte.
            if (!running) return Fail(why, "running status without a channel message before it");
            status = running;
        } else {
            r.Skip(1);
        }
        // The count carries over from track to track, so the limit holds for the whole file.
        if (++info->events > 4'000'000u) return Fail(why, "too many events");
        if (status < 0xF0) {
            running = status;
            // Messages 0xC0 to 0xDF carry one data byte, the other channel messages two: 0xC5
            // takes one, 0x93 takes two.
            const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            for (int i = 0; i < data; ++i) {
                std::uint8_t b = 0;
                if (!r.Byte(&b)) return Fail(why, "a channel message runs past its track");
                if (b & 0x80) return Fail(why, "a channel message's data byte is above 127");
            }
            continue;
        }
        // Any other event ends running status, so a data byte straight after a meta event is
        // refused.
        running = 0;
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!r.VarLen(&length) || !r.Skip(length)) return Fail(why, "a system-exclusive event runs past its track");
            continue;
        }
        if (status != 0xFF) return Fail(why, "a system message that files do not hold");
        std::uint8_t type = 0;
        std::uint32_t length = 0;
        if (!r.Byte(&type) || type >= 0x80) return Fail(why, "a meta event without its type");
        if (!r.VarLen(&length)) return Fail(why, "a meta event runs past its track");
        const int fixed = MetaLength(type);
        // The sign is tested first: -1 converted to unsigned would refuse nearly every length.
        if (fixed >= 0 && length != static_cast<std::uint32_t>(fixed)) return Fail(why, "a meta event of the wrong length");
        const std::uint8_t* body = r.At();
        if (!r.Skip(length)) return Fail(why, "a meta event runs past its track");
        // The three bytes may be read here because the length check and the skip have both passed.
        if (type == 0x51 && (body[0] | body[1] | body[2]) == 0) return Fail(why, "a tempo of 0");
        if (type == 0x2F) {
            if (!r.AtEnd()) return Fail(why, "bytes after the end of a track");
            if (tick > info->lastTick) info->lastTick = static_cast<std::uint32_t>(tick);
            return true;
        }
    }
    // An empty track ends here too, as the loop never runs for it.
    return Fail(why, "a track without its end-of-track event");
}

}  // namespace

bool CheckStandardMidiFile(std::span<const std::uint8_t> bytes, MidiFileInfo* info, std::string* why) {
    MidiFileInfo result;
    const std::size_t size = bytes.size();
    const std::uint8_t* d = bytes.data();
    if (size > kMaxMidiFileBytes) return Fail(why, "the file is too large");
    // The size is tested first, so the comparison and the header reads below have their 14 bytes:
    // 8 of chunk header and 6 of body.
    if (size < 14 || std::memcmp(d, "MThd", 4) != 0) return Fail(why, "no MThd header");
    if (Be32(d + 4) != 6) return Fail(why, "a header that is not 6 bytes long");
    result.format = Be16(d + 8);
    result.tracks = Be16(d + 10);
    result.division = Be16(d + 12);
    if (result.format > 1) return Fail(why, "a format other than 0 and 1");
    if (result.tracks == 0 || result.tracks > kMaxMidiTracks) return Fail(why, "a track count out of range");
    if (result.format == 0 && result.tracks != 1) return Fail(why, "a format 0 file with more than one track");
    if (result.division == 0 || (result.division & 0x8000)) return Fail(why, "timing other than ticks per quarter note");
    std::size_t at = 14;
    std::uint16_t found = 0;
    while (found < result.tracks) {
        // The offset never exceeds the size, so this subtraction cannot wrap: it starts at 14, and
        // each chunk is checked to fit before the offset moves past it.
        if (size - at < 8) return Fail(why, "fewer tracks than the header says");
        const std::uint32_t length = Be32(d + at + 4);
        const std::size_t body = at + 8;
        if (length > size - body) return Fail(why, "a chunk runs past the end of the file");
        if (std::memcmp(d + at, "MTrk", 4) == 0) {
            if (!CheckTrack(d + body, d + body + length, &result, why)) return false;
            ++found;
        }
        // Chunks of other kinds move the offset but not the count. The loop ends with the last
        // announced track, so bytes after it are not looked at.
        at = body + length;
    }
    if (info) *info = result;
    return true;
}

}  // namespace platform
