/*
 * Keeps each string in its own heap buffer and rebuilds or reuses that buffer on assignment,
 * joining and loading. No capacity is stored, so the length of the current text is the only room
 * known to exist, and a longer text gets a new buffer. Replace frees the old buffer, so new
 * contents must be built before it is called.
 */
#include "engine/core/String.h"

#include <cstring>
#include <utility>

#include "engine/core/Stream.h"
#include "engine/platform/Files.h"
#include "engine/platform/TextEncoding.h"

namespace {
// Only the first byte is set; a caller that fills the buffer must write the terminator itself.
char* NewBuffer(std::size_t length) {
    char* b = new char[length + 1];
    b[0] = 0;
    return b;
}
char* Duplicate(const char* text) {
    const std::size_t n = text ? std::strlen(text) : 0;
    char* b = new char[n + 1];
    if (n) std::memcpy(b, text, n);
    b[n] = 0;
    return b;
}
}  // namespace

String::String() : buffer_(NewBuffer(0)) {}
String::String(const char* text) : buffer_(Duplicate(text)) {}
String::String(const String& other) : buffer_(Duplicate(other.buffer_)) {}
// The source receives a fresh empty buffer, so it stays usable.
String::String(String&& other) noexcept : buffer_(std::exchange(other.buffer_, NewBuffer(0))) {}
String::~String() { delete[] buffer_; }

void String::Replace(char* buffer) {
    delete[] buffer_;
    buffer_ = buffer;
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    return *this = other.buffer_;
}

String& String::operator=(String&& other) noexcept {
    // Swapping needs no allocation; the source is left with this string's old text.
    if (this != &other) std::swap(buffer_, other.buffer_);
    return *this;
}

String& String::operator=(const char* text) {
    if (!text) {
        Clear();
        return *this;
    }
    if (text == buffer_) return *this;
    const std::size_t n = std::strlen(text);
    if (std::strlen(buffer_) >= n) {
        // The text may be a tail of this same buffer, so the ranges can overlap and memcpy would
        // not do.
        std::memmove(buffer_, text, n);
        buffer_[n] = 0;
    } else {
        Replace(Duplicate(text));
    }
    return *this;
}

String& String::operator+=(const String& other) {
    const std::size_t b = std::strlen(other.buffer_);
    if (b == 0) return *this;
    const std::size_t a = std::strlen(buffer_);
    char* joined = NewBuffer(a + b);
    std::memcpy(joined, buffer_, a);
    std::memcpy(joined + a, other.buffer_, b);
    joined[a + b] = 0;
    // Freed only after both parts are copied, which makes appending a string to itself work: "ab"
    // becomes "abab".
    Replace(joined);
    return *this;
}

String operator+(const String& a, const String& b) {
    String out(a);
    out += b;
    return out;
}

bool String::Equals(const char* text) const { return text && std::strcmp(buffer_, text) == 0; }

void String::AssignN(const char* text, std::uint32_t n) {
    if (!text) {
        Clear();
        return;
    }
    // Looks at no more than n characters, so the text needs no terminator within them.
    const std::size_t len = strnlen(text, n);
    char* b = NewBuffer(len);
    std::memcpy(b, text, len);
    b[len] = 0;
    Replace(b);
}

std::uint32_t String::Length() const { return static_cast<std::uint32_t>(std::strlen(buffer_)); }

void String::Save(Stream& stream) const {
    const std::uint32_t n = Length();
    stream.WriteU32(n);
    if (n) stream.WriteBytes(buffer_, static_cast<std::int32_t>(n));
}

void String::Load(Stream& stream) {
    std::uint32_t n = 0;
    stream.ReadU32(&n);
    // Also taken when the length itself could not be read, since n is then still 0.
    if (n == 0) return;
    // The length comes from the data: never allocate more than the data holds.
    const std::uint32_t remaining = stream.Remaining();
    std::uint32_t take = n;
    // A length of 10 with 4 bytes left takes those 4 and marks the failure.
    if (take > remaining) {
        take = remaining;
        stream.MarkFailed();
    }
    if (Length() < take) Replace(NewBuffer(take));
    // The read may return fewer bytes than asked, so the terminator goes after those received.
    const std::uint32_t got = stream.ReadAvailable(buffer_, take);
    buffer_[got] = 0;
    // A text ends at its first zero byte: one inside the count could not be
    // written back as it was read.
    if (std::memchr(buffer_, 0, got)) stream.MarkFailed();
}

bool GetCurrentDirectoryString(String& out) {
    auto dir = platform::CurrentDirectory();
    if (!dir || dir->empty()) return false;
    out = dir->c_str();
    return true;
}

WString::WString(const char* text) : text_(platform::Cp1252ToUtf16(text)) {}
