/*
 * Turns zero-terminated Windows-1252 text into UTF-16 or UTF-8 one byte at a time. Both converters
 * take each byte's code point from Cp1252ToCodePoint, and a null text gives an empty string.
 */
#include "engine/platform/TextEncoding.h"

namespace platform {
namespace {
// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
}  // namespace

char32_t Cp1252ToCodePoint(unsigned char c) {
    if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
    return c;
}

std::u16string Cp1252ToUtf16(const char* text) {
    std::u16string out;
    if (!text) return out;
    // Read as unsigned: where char is signed, bytes from 0x80 up would turn negative and miss the
    // table. One char16_t per byte is enough, as no code point here needs a surrogate pair.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out.push_back(static_cast<char16_t>(Cp1252ToCodePoint(*p)));
    return out;
}

std::string Cp1252ToUtf8(const char* text) {
    std::string out;
    if (!text) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        char32_t cp = Cp1252ToCodePoint(*p);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // Three bytes are the longest form needed, since no table entry exceeds 0xFFFD. Byte
            // 0x80 is U+20AC and comes out as E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace platform
