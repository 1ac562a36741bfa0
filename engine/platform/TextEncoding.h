#pragma once
// The engine's text bytes are Windows-1252 (its content and saves are written in that code page).
#include <cstdint>
#include <string>

namespace platform {

// The Unicode code point of one Windows-1252 byte (undefined bytes map to U+FFFD).
char32_t Cp1252ToCodePoint(unsigned char c);

std::u16string Cp1252ToUtf16(const char* text);
std::string Cp1252ToUtf8(const char* text);

}  // namespace platform
