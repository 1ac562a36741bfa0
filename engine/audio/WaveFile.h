#pragma once
// A RIFF WAVE opened for reading: its PCM format and its "data" chunk, over
// the bytes of a "WAVE" resource or a file, with a read position in the
// data. Everything is bounded by what is there: chunk sizes by their parent
// and the file (odd chunks padded), the data clamped to the bytes present,
// to whole blocks and to kMaxDataBytes. Only what the mixer plays opens:
// PCM (plain, or extensible with the PCM sub-format), 1 or 2 channels, 8 or
// 16 bits, 100 to 200,000 samples a second, consistent block and byte rates.
#include <cstdint>
#include <cstdio>
#include <span>

#include "engine/core/String.h"
#include "engine/platform/PcmFormat.h"

class WaveFile {
public:
    static constexpr std::uint32_t kMaxDataBytes = 64u << 20;

    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // The resource "WAVE" of that name, else the file folder + name (a plain
    // file name only: no folders, no ".."). False when neither is there or it
    // is not a WAVE as above.
    bool Open(const char* name, const char* folder);
    // Over bytes in memory, which must outlive the WaveFile.
    bool OpenBytes(std::span<const std::uint8_t> bytes);
    void Close();
    bool IsOpen() const { return open_; }

    const platform::PcmFormat& Format() const { return format_; }
    std::uint32_t DataBytes() const { return dataBytes_; }

    // The read position back to the start of the data.
    void Rewind() { position_ = 0; }
    // Reads up to n bytes from the read position on (fewer at the end).
    std::uint32_t Read(void* out, std::uint32_t n);
    std::uint32_t Skip(std::uint32_t n);
    std::uint32_t Position() const { return position_; }
    // Reads up to n data bytes from data offset `at`, leaving the position.
    std::uint32_t ReadAt(std::uint32_t at, void* out, std::uint32_t n) const;

private:
    bool Parse();
    std::uint64_t SourceBytes() const;
    std::uint32_t SourceRead(std::uint64_t at, void* out, std::uint32_t n) const;

    bool open_ = false;
    std::span<const std::uint8_t> memory_;
    std::FILE* file_ = nullptr;
    std::uint64_t fileBytes_ = 0;
    platform::PcmFormat format_;
    std::uint64_t dataStart_ = 0;
    std::uint32_t dataBytes_ = 0;
    std::uint32_t position_ = 0;
};

// Whether a sound of that file name can be had: a "WAVE" resource, else the
// file folder + name.
bool WaveExists(const char* name, const char* folder);
