/*
 * Moves bytes between typed values and one of three backings: a file, read-only memory (a resource
 * or a copied block), or a growing memory buffer. Typed reads pass through ReadBytes, which checks
 * the size and then uses ReadAvailable; typed writes end in WriteBytes. All of them share
 * position_ and size_, which must stay in step with the file's own offset. Read and write failures
 * are kept in separate flags that are not cleared here, so a caller can do many operations and
 * test once at the end.
 */
#include "engine/core/Stream.h"

#include <cstring>

#include "engine/core/EngineMessages.h"
#include "engine/core/FatalError.h"
#include "engine/platform/Files.h"
#include "engine/platform/ResourcePack.h"

Stream::Stream() = default;

Stream::Stream(const char* name, int writing) {
    if (!Open(name, writing))
        FatalError(EngineMessage(writing ? kMsgCannotOpenForWriting : kMsgCannotOpenForReading),
                   name ? name : "");
}

std::unique_ptr<Stream> Stream::TryOpen(const char* name, int writing) {
    // The default constructor is private, which std::make_unique could not call.
    std::unique_ptr<Stream> s(new Stream());
    if (!s->Open(name, writing)) return nullptr;
    return s;
}

std::unique_ptr<Stream> Stream::FromMemory(const void* data, std::uint32_t size) {
    std::unique_ptr<Stream> s(new Stream());
    s->reading_ = true;
    // Marked as a resource so that reads copy from base_. That pointer stays valid because writes
    // to a reading stream are refused, so owned_ is not resized.
    s->resource_ = true;
    s->owned_.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    s->base_ = s->owned_.data();
    s->size_ = size;
    return s;
}

std::unique_ptr<Stream> Stream::ToMemory() {
    std::unique_ptr<Stream> s(new Stream());
    s->reading_ = false;
    s->memoryWriter_ = true;
    return s;
}

bool Stream::Open(const char* name, int writing) {
    if (!name) return false;
    if (!writing) {
        platform::Resource res;
        // A resource too large for 32-bit offsets is passed over and the file is tried instead.
        if (platform::FindResource("RCDATA", name, &res) && res.size <= 0xFFFFFFFFu) {
            reading_ = true;
            resource_ = true;
            base_ = res.data;
            size_ = static_cast<std::uint32_t>(res.size);
            return true;
        }
    }
    const std::string path = platform::ResolvePath(name, writing != 0);
    // A folder or a device in place of a file is no file to read.
    if (!writing && !platform::IsRegularFile(path)) return false;
    file_ = std::fopen(path.c_str(), writing ? "wb" : "rb");
    if (!file_) return false;
    reading_ = !writing;
    // The size is found by seeking to the end. If that fails, or the file is too large, it stays 0
    // and every read of a positive count finds nothing.
    if (reading_) {
        if (std::fseek(file_, 0, SEEK_END) == 0) {
            const long end = std::ftell(file_);
            // Files beyond the 32-bit offsets of the format are not ours.
            size_ = end > 0 && static_cast<unsigned long>(end) <= 0xFFFFFFFFul ? static_cast<std::uint32_t>(end) : 0;
        }
        std::fseek(file_, 0, SEEK_SET);
    }
    return true;
}

Stream::~Stream() {
    Close();
    // Objects that no owner took during reading would otherwise leak.
    DeleteUnowned();
}

bool Stream::Close() {
    if (file_) {
        // Buffered bytes may reach the disk only here, so a full disk can first show up in the
        // flush or the close. Errors on closing a file opened for reading lose no data and are
        // ignored.
        if (!reading_ && std::fflush(file_) != 0) writeFailed_ = true;
        if (std::fclose(file_) != 0 && !reading_) writeFailed_ = true;
        // Cleared so that a second Close, such as the destructor's, only repeats the result.
        file_ = nullptr;
    }
    return !writeFailed_;
}

std::uint32_t Stream::Remaining() const {
    if (!reading_) return 0;
    // Compared before subtracting, since an unsigned difference below zero would wrap to a huge
    // count.
    return position_ < size_ ? size_ - position_ : 0;
}

void Stream::Seek(std::uint32_t offset) {
    if (offset > size_) offset = size_;
    position_ = offset;
    // The file's own offset must follow position_, or the next read or write would happen
    // elsewhere.
    if (file_) std::fseek(file_, static_cast<long>(offset), SEEK_SET);
}

std::uint32_t Stream::ReadAvailable(void* data, std::uint32_t count) {
    if (!reading_ || count == 0) return 0;
    const std::uint32_t n = count < Remaining() ? count : Remaining();
    if (n == 0) return 0;
    if (resource_) {
        std::memcpy(data, base_ + position_, n);
        position_ += n;
        return n;
    }
    if (!file_) return 0;
    const std::size_t got = std::fread(data, 1, n, file_);
    position_ += static_cast<std::uint32_t>(got);
    return static_cast<std::uint32_t>(got);
}

bool Stream::ReadBytes(void* data, std::int32_t count) {
    if (count <= 0) return true;
    const auto n = static_cast<std::uint32_t>(count);
    // Checked before anything is consumed: asking for 8 bytes with 5 left fails and leaves the
    // position where it was.
    if (Remaining() < n) {
        failed_ = true;
        return false;
    }
    if (resource_) return ReadAvailable(data, n) == n;
    // Read through a scratch buffer so that a short file read leaves the
    // destination untouched; the many small reads of a record need no heap.
    std::uint8_t small[64];
    std::vector<std::uint8_t> large;
    std::uint8_t* scratch = small;
    if (n > sizeof small) {
        large.resize(n);
        scratch = large.data();
    }
    // A file can still fall short here, for instance on a disk error; the position then has moved
    // by the bytes that were read.
    const std::uint32_t got = ReadAvailable(scratch, n);
    if (got != n) {
        failed_ = true;
        return false;
    }
    std::memcpy(data, scratch, n);
    return true;
}

namespace {
template <std::size_t N>
void StoreLe(std::uint8_t (&b)[N], std::uint64_t v) {
    // The lowest byte goes first whatever the machine's byte order: 0x12345678 is stored as 78 56
    // 34 12.
    for (std::size_t i = 0; i < N; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
template <std::size_t N>
std::uint64_t LoadLe(const std::uint8_t (&b)[N]) {
    std::uint64_t v = 0;
    // Widened to 64 bits before the shift, since shifting a 32-bit value by 32 or more is
    // undefined.
    for (std::size_t i = 0; i < N; ++i) v |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    return v;
}
}  // namespace

bool Stream::ReadU8(std::uint8_t* v) {
    std::uint8_t b[1];
    if (!ReadBytes(b, 1)) return false;
    *v = b[0];
    return true;
}

bool Stream::ReadU32(std::uint32_t* v) {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    *v = static_cast<std::uint32_t>(LoadLe(b));
    return true;
}

bool Stream::ReadI32(std::int32_t* v) {
    std::uint32_t u;
    if (!ReadU32(&u)) return false;
    *v = static_cast<std::int32_t>(u);
    return true;
}

bool Stream::ReadF32(float* v) {
    std::uint32_t u;
    if (!ReadU32(&u)) return false;
    // Copies the bit pattern; reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(v, &u, 4);
    return true;
}

bool Stream::ReadDouble(double* v) {
    std::uint8_t b[8];
    if (!ReadBytes(b, 8)) return false;
    const std::uint64_t u = LoadLe(b);
    std::memcpy(v, &u, 8);
    return true;
}

bool Stream::ReadRect(Rect* r) {
    std::uint8_t b[16];
    // Read as one block, so a rectangle cut short leaves the destination untouched instead of half
    // filled.
    if (!ReadBytes(b, 16)) return false;
    std::int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t u = static_cast<std::uint32_t>(b[4 * i]) | static_cast<std::uint32_t>(b[4 * i + 1]) << 8 |
                                static_cast<std::uint32_t>(b[4 * i + 2]) << 16 |
                                static_cast<std::uint32_t>(b[4 * i + 3]) << 24;
        v[i] = static_cast<std::int32_t>(u);
    }
    *r = Rect{v[0], v[1], v[2], v[3]};
    return true;
}

bool Stream::ReadBool(bool* v) {
    std::uint8_t b = 0;
    if (!ReadU8(&b)) return false;
    if (b > 1) {
        failed_ = true;
        return false;
    }
    *v = b != 0;
    return true;
}

std::uint32_t Stream::ReadCount(std::uint32_t minBytesPerItem) {
    std::uint32_t n = 0;
    if (!ReadU32(&n)) return 0;
    // Multiplied in 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and pass the
    // check. A minimum of 0 is taken as 1.
    const std::uint64_t need = static_cast<std::uint64_t>(n) * (minBytesPerItem ? minBytesPerItem : 1);
    if (need > Remaining()) {
        failed_ = true;
        // A stored count of 0 gives the same result, so only Failed() tells the two apart.
        return 0;
    }
    return n;
}

void Stream::WriteBytes(const void* data, std::int32_t count) {
    if (count <= 0) return;
    if (memoryWriter_) {
        const std::size_t end = static_cast<std::size_t>(position_) + static_cast<std::size_t>(count);
        // A write that would pass the 32-bit limit is refused whole, leaving the buffer and
        // position unchanged.
        if (end > 0xFFFFFFFFu) {
            writeFailed_ = true;
            return;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (position_ == owned_.size()) {
            // The usual case, at the end: appended without filling first.
            owned_.insert(owned_.end(), bytes, bytes + count);
        } else {
            // Reached after a Seek back. With 10 bytes held and 8 written at offset 6, the buffer
            // grows to 14 and bytes 6 to 13 are replaced.
            if (end > owned_.size()) owned_.resize(end);
            std::memcpy(owned_.data() + position_, bytes, static_cast<std::size_t>(count));
        }
        position_ = static_cast<std::uint32_t>(end);
        if (position_ > size_) size_ = position_;
        return;
    }
    if (reading_ || !file_) {
        writeFailed_ = true;
        return;
    }
    const std::size_t put = std::fwrite(data, 1, static_cast<std::size_t>(count), file_);
    if (put != static_cast<std::size_t>(count)) writeFailed_ = true;
    position_ += static_cast<std::uint32_t>(put);
    // The size is the furthest point written, so overwriting earlier bytes does not shrink it.
    if (position_ > size_) size_ = position_;
}

void Stream::WriteU8(std::uint8_t v) { WriteBytes(&v, 1); }

void Stream::WriteU32(std::uint32_t v) {
    std::uint8_t b[4];
    StoreLe(b, v);
    WriteBytes(b, 4);
}

void Stream::WriteF32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    WriteU32(u);
}

void Stream::WriteDouble(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    std::uint8_t b[8];
    StoreLe(b, u);
    WriteBytes(b, 8);
}

void Stream::WriteRect(const Rect& r) {
    // The field order must match the one ReadRect expects.
    WriteU32(static_cast<std::uint32_t>(r.left));
    WriteU32(static_cast<std::uint32_t>(r.top));
    WriteU32(static_cast<std::uint32_t>(r.right));
    WriteU32(static_cast<std::uint32_t>(r.bottom));
}
