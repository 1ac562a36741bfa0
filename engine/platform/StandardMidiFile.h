#pragma once
// The check a Standard MIDI File passes before a synthesiser sees it: the
// bytes are read through once, bounded everywhere, and only a file that reads
// whole is played.
#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct MidiFileInfo {
    std::uint16_t format = 0;    // 0 or 1
    std::uint16_t tracks = 0;    // 1 to kMaxMidiTracks
    std::uint16_t division = 0;  // ticks per quarter note
    std::uint32_t lastTick = 0;  // the latest end of track
    std::uint32_t events = 0;
};

inline constexpr std::uint32_t kMaxMidiFileBytes = 4u << 20;
inline constexpr std::uint16_t kMaxMidiTracks = 255;
inline constexpr std::uint32_t kMaxMidiTick = 0x7FFFFFFF;

// True for a file of format 0 or 1 with ticks-per-quarter timing whose
// header says 6 bytes; every "MTrk" chunk lies within the file and ends with
// its end-of-track event; every event is complete within its track (running
// status only after a channel message; data bytes below 128; the tempo, SMPTE
// offset, time and key signature meta events of their fixed lengths, tempo
// not 0); chunks of other kinds between tracks are skipped. Otherwise false
// with the reason in *why.
bool CheckStandardMidiFile(std::span<const std::uint8_t> bytes, MidiFileInfo* info, std::string* why);

}  // namespace platform
