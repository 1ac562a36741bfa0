#pragma once
// The engine's byte string: one owned, zero-terminated heap buffer that is
// never null. Copies never share buffers. On a Stream a String is a counted
// string: u32 length, then the bytes, without terminator.
#include <cstdint>
#include <string>

class Stream;

class String {
public:
    String();
    String(const char* text);  // NOLINT(google-explicit-constructor): the engine passes texts freely
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);
    String& operator+=(const String& other);

    // Same bytes, with case; false for a null pointer.
    bool Equals(const char* text) const;
    bool operator==(const String& other) const { return Equals(other.c_str()); }

    void Clear() { buffer_[0] = 0; }
    bool IsEmpty() const { return buffer_[0] == 0; }
    // The first min(n, length of text) characters of text; null empties.
    void AssignN(const char* text, std::uint32_t n);
    std::uint32_t Length() const;

    const char* c_str() const { return buffer_; }
    std::string str() const { return std::string(buffer_); }

    void Save(Stream& stream) const;
    // Reads a counted string. A length of 0 leaves the String as it was; a
    // length that runs past the end reads the bytes that remain and marks the
    // stream failed.
    void Load(Stream& stream);

private:
    void Replace(char* buffer);
    char* buffer_;
};

String operator+(const String& a, const String& b);

// Puts the process's current directory into out; false (out unchanged) when
// it cannot be had.
bool GetCurrentDirectoryString(String& out);

// A wide (UTF-16) copy of a Windows-1252 byte string, for file names that the
// platform wants wide.
class WString {
public:
    explicit WString(const char* text);
    const char16_t* c_str() const { return text_.c_str(); }
    const std::u16string& str() const { return text_; }

private:
    std::u16string text_;
};
