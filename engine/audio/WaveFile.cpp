/*
 * Reads RIFF WAVE audio from a file or from bytes in memory through one pair of source functions,
 * so parsing and data reads work the same for both. Opening closes what was open, picks the source
 * and runs Parse, which walks the chunks and records the format and where the data lies; a failure
 * closes again. Later reads turn a data offset into a source offset, clamped first to the data and
 * then to the source. Read and Skip share one position.
 */
#include "engine/audio/WaveFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/Files.h"
#include "engine/platform/ResourcePack.h"

namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters: 44 AC 00 00 (hex)
// gives 44100.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The tail of the PCM sub-format GUID of WAVE_FORMAT_EXTENSIBLE, after its
// leading u16 format tag 1 and two zero bytes.
constexpr std::uint8_t kPcmGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// An empty result means the name is unusable. Folder and name are joined as they are, so the
// folder must bring its own trailing separator.
std::string FilePath(const char* name, const char* folder) {
    if (!name || !*name || !platform::IsPlainFileName(name)) return {};
    return std::string(folder ? folder : "") + name;
}

}  // namespace

WaveFile::~WaveFile() { Close(); }

// Memory bytes are just a view and are let go, not freed; the file handle is owned and closed
// here.
void WaveFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    memory_ = {};
    fileBytes_ = 0;
    open_ = false;
    format_ = platform::PcmFormat{};
    dataStart_ = 0;
    dataBytes_ = 0;
    position_ = 0;
}

bool WaveFile::Open(const char* name, const char* folder) {
    Close();
    if (!name || !*name) return false;
    platform::Resource r;
    // A resource of that name decides the result: if its bytes do not parse, the file is not
    // tried.
    if (platform::FindResource("WAVE", name, &r)) return OpenBytes({r.data, r.size});
    const std::string path = FilePath(name, folder);
    if (path.empty() || !platform::FileExists(path)) return false;
    file_ = std::fopen(platform::ResolvePath(path).c_str(), "rb");
    if (!file_) return false;
    // If the seek or tell fails, the size stays 0 and Parse refuses the file as too short.
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        const long end = std::ftell(file_);
        fileBytes_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    if (!Parse()) {
        Close();
        return false;
    }
    return true;
}

bool WaveFile::OpenBytes(std::span<const std::uint8_t> bytes) {
    Close();
    memory_ = bytes;
    if (!Parse()) {
        Close();
        return false;
    }
    return true;
}

std::uint64_t WaveFile::SourceBytes() const { return file_ ? fileBytes_ : memory_.size(); }

std::uint32_t WaveFile::SourceRead(std::uint64_t at, void* out, std::uint32_t n) const {
    const std::uint64_t size = SourceBytes();
    // Checked before the subtraction below, which would wrap around for an offset past the end.
    if (at >= size) return 0;
    n = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, size - at));
    if (n == 0) return 0;
    if (!file_) {
        std::memcpy(out, memory_.data() + at, n);
        return n;
    }
    // Seeks before each read, so callers can read at any offset without regard to where the last
    // read ended.
    if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0) return 0;
    return static_cast<std::uint32_t>(std::fread(out, 1, n, file_));
}

bool WaveFile::Parse() {
    const std::uint64_t size = SourceBytes();
    std::uint8_t head[12];
    if (size < 12 || SourceRead(0, head, 12) != 12) return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
    // The RIFF chunk as far as the file holds it.
    const std::uint64_t riffEnd = std::min<std::uint64_t>(8ull + Le32(head + 4), size);
    bool haveFormat = false, haveData = false;
    // Kept in locals because "data" may come before "fmt ", and its length can't be cut to whole
    // blocks until the format is known.
    std::uint64_t dataStart = 0, dataBytes = 0;
    std::uint64_t at = 12;
    // Needs a whole 8-byte chunk header, which also keeps `present` below from wrapping under
    // zero.
    while (at + 8 <= riffEnd) {
        std::uint8_t chunk[8];
        if (SourceRead(at, chunk, 8) != 8) return false;
        const std::uint64_t length = Le32(chunk + 4);
        const std::uint64_t body = at + 8;
        const std::uint64_t present = riffEnd - body;
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > present) return false;
            std::uint8_t f[40] = {};
            // A plain header may have just 16 bytes; the rest of f stays zero. Bytes past 40 are
            // skipped.
            const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, 40));
            if (SourceRead(body, f, wanted) != wanted) return false;
            const std::uint16_t tag = Le16(f);
            if (tag == kFormatExtensible) {
                // cbSize covers the valid bits, channel mask and sub-format.
                if (length < 40 || Le16(f + 16) < 22) return false;
                if (Le16(f + 24) != kFormatPcm || f[26] != 0 || f[27] != 0 ||
                    std::memcmp(f + 28, kPcmGuidTail, sizeof kPcmGuidTail) != 0)
                    return false;
            } else if (tag != kFormatPcm) {
                return false;
            }
            // Filled before it is checked as a whole; when Parse fails later, its callers' Close
            // resets it.
            format_.channels = Le16(f + 2);
            format_.samplesPerSecond = Le32(f + 4);
            format_.averageBytesPerSecond = Le32(f + 8);
            format_.blockAlign = Le16(f + 12);
            format_.bitsPerSample = Le16(f + 14);
            haveFormat = true;
        } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
            dataStart = body;
            // A length of 1000 with 600 bytes left gives 600, so a cut-off file still plays what
            // it has.
            dataBytes = std::min(length, present);
            haveData = true;
        }
        // A chunk that runs past what is there is the last one.
        if (length > present) break;
        // Chunks start at even distances: a body of 5 bytes is followed by one pad byte, so the
        // next header is 6 bytes on.
        at = body + length + (length & 1);
    }
    if (!haveFormat || !haveData || !platform::IsPlayablePcm(format_)) return false;
    dataBytes = std::min<std::uint64_t>(dataBytes, kMaxDataBytes);
    // Drops a partial last block: with 4-byte blocks, 1003 bytes become 1000. The format check
    // must come first, as a block size of 0 would divide by zero.
    dataBytes -= dataBytes % format_.blockAlign;
    dataStart_ = dataStart;
    dataBytes_ = static_cast<std::uint32_t>(dataBytes);
    position_ = 0;
    open_ = true;
    return true;
}

std::uint32_t WaveFile::ReadAt(std::uint32_t at, void* out, std::uint32_t n) const {
    if (!open_ || at >= dataBytes_) return 0;
    n = std::min(n, dataBytes_ - at);
    return SourceRead(dataStart_ + at, out, n);
}

std::uint32_t WaveFile::Read(void* out, std::uint32_t n) {
    const std::uint32_t got = ReadAt(position_, out, n);
    // Moves by what was really read, so a short read skips no data.
    position_ += got;
    return got;
}

std::uint32_t WaveFile::Skip(std::uint32_t n) {
    if (!open_) return 0;
    // The position stays at or below dataBytes_, so this subtraction can't wrap.
    const std::uint32_t skipped = std::min(n, dataBytes_ - position_);
    position_ += skipped;
    return skipped;
}

// Looks in the same order as Open but parses nothing, so true does not promise that Open succeeds.
bool WaveExists(const char* name, const char* folder) {
    if (!name || !*name) return false;
    if (platform::HasResource("WAVE", name)) return true;
    const std::string path = FilePath(name, folder);
    return !path.empty() && platform::FileExists(path);
}
