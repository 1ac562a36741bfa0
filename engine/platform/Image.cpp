/*
 * Converts pictures between files and Surface, whose pixels are kept as 0x00RRGGBB words, top row
 * first. Bitmaps are read and written by hand, PNG through libpng's simplified interface and JPEG
 * through TurboJPEG. The readers check the dimensions before they allocate the surface, and fill
 * it whole before returning it. Failures give nullopt or false, and the writers refuse an empty
 * surface.
 */
#include "engine/platform/Image.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/ResourcePack.h"

namespace platform {
namespace {

// Built byte by byte, so neither the alignment of p nor the machine's byte order matters.
std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Also keeps width times height within 32 bits: 16384 x 16384 is 268435456.
constexpr std::int64_t kMaxDimension = 16384;
// An image file larger than the largest picture it could hold is no image.
constexpr std::size_t kMaxImageFileBytes = 16384u * 16384u * 4u + 4096u;

// The number of zero bits below the mask, so 0x00FF0000 gives 16. The test for a zero mask is
// needed to end the loop.
int ShiftOf(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

std::uint32_t ExtractChannel(std::uint32_t value, std::uint32_t mask) {
    if (!mask) return 0;
    const int shift = ShiftOf(mask);
    std::uint32_t v = (value & mask) >> shift;
    std::uint32_t max = mask >> shift;
    // Scales the channel to 0 to 255, rounded to nearest. With the mask 0x7C00 the largest value
    // is 31, so 16 gives (16 x 255 + 15) / 31 = 132.
    return max ? (v * 255u + max / 2) / max : 0;
}

}  // namespace

// Takes a whole bitmap file or, when "BM" is missing, the same data starting at its info header.
// Only 8, 24 and 32 bits without compression and 32 bits with channel masks are decoded. Each
// offset is checked against size before data is read there.
std::optional<Surface> DecodeBitmap(const std::uint8_t* data, std::size_t size) {
    if (!data) return std::nullopt;
    std::size_t infoAt = 0;
    std::size_t bitsAt = 0;  // 0: right after the colour table
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (size < 14) return std::nullopt;
        infoAt = 14;
        bitsAt = Le32(data + 10);
    }
    if (size < infoAt + 40) return std::nullopt;
    const std::uint8_t* info = data + infoAt;
    const std::uint32_t headerSize = Le32(info);
    // The check above has shown that size is at least infoAt + 40, so the subtraction cannot wrap.
    if (headerSize < 40 || headerSize > size - infoAt) return std::nullopt;
    const std::int32_t width = static_cast<std::int32_t>(Le32(info + 4));
    const std::int32_t rawHeight = static_cast<std::int32_t>(Le32(info + 8));
    const std::uint32_t bitCount = Le16(info + 14);
    const std::uint32_t compression = Le32(info + 16);
    std::uint32_t colorsUsed = Le32(info + 32);
    // INT32_MIN has no positive counterpart, so it must go before the height is negated below.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return std::nullopt;
    // A negative height marks rows stored from the top down; otherwise the bottom row comes first.
    const bool topDown = rawHeight < 0;
    const std::int32_t height = topDown ? -rawHeight : rawHeight;
    if (width > kMaxDimension || height > kMaxDimension) return std::nullopt;
    if (bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
    const bool bitfields = compression == 3 && bitCount == 32;
    if (compression != 0 && !bitfields) return std::nullopt;

    std::size_t tableAt = infoAt + headerSize;
    std::uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (bitfields) {
        // The three masks follow a 40-byte header, or sit inside a larger one.
        const std::size_t maskAt = headerSize == 40 ? tableAt : infoAt + 40;
        if (size < maskAt + 12) return std::nullopt;
        for (int i = 0; i < 3; ++i) masks[i] = Le32(data + maskAt + 4 * i);
        // Masks that follow the header push back whatever comes next, so the default start of the
        // pixels moves with them.
        if (headerSize == 40) tableAt += 12;
    }
    // The colour table: only as many entries as the data holds and an 8-bit
    // pixel can name.
    std::vector<std::uint32_t> palette;
    if (bitCount == 8) {
        // Zero stands for the full table of 256.
        if (colorsUsed == 0 || colorsUsed > 256) colorsUsed = 256;
        if (tableAt > size) return std::nullopt;
        const std::size_t available = (size - tableAt) / 4;
        const std::size_t n = std::min<std::size_t>(colorsUsed, available);
        // Always 256 entries, so that any pixel byte is a valid index; those the data does not
        // hold stay black.
        palette.resize(256, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* e = data + tableAt + 4 * i;
            palette[i] = (static_cast<std::uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
        }
        // Counted from the declared entries, not from those present. A table cut short thus puts
        // the pixels past the data, and the check below refuses it.
        if (bitsAt == 0) bitsAt = tableAt + 4 * static_cast<std::size_t>(colorsUsed);
    } else if (bitsAt == 0) {
        bitsAt = tableAt + 4 * static_cast<std::size_t>(std::min<std::uint32_t>(colorsUsed, 256));
    }
    // Rows are padded to whole 4-byte words: 5 pixels of 24 bits are 15 bytes and take 16.
    const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    // Dividing the bytes left by the stride avoids a product that could overflow. The stride is at
    // least 4, as the width is at least 1.
    if (bitsAt > size || (size - bitsAt) / stride < static_cast<std::size_t>(height)) return std::nullopt;

    // Every pixel is written below.
    Surface out(width, height, Surface::Uninitialized{});
    std::uint32_t* const pixels = out.Pixels();
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* src = data + bitsAt + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        std::uint32_t* dst = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        // One loop per format, so that each is a tight one.
        if (bitCount == 8) {
            for (std::int32_t x = 0; x < width; ++x) dst[x] = palette[src[x]];
        } else if (bitCount == 24) {
            // Blue, green, red read as one little-endian word are the pixel
            // with one byte too many; the last pixel of a row is read byte by
            // byte, as its fourth byte may lie past the data.
            const std::int32_t last = width - 1;
            for (std::int32_t x = 0; x < last; ++x) dst[x] = Le32(src + 3 * static_cast<std::size_t>(x)) & 0xFFFFFFu;
            const std::uint8_t* p = src + 3 * static_cast<std::size_t>(last);
            dst[last] = (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
        } else if (!bitfields) {
            // The fourth byte is dropped, which keeps the top byte of each pixel zero.
            for (std::int32_t x = 0; x < width; ++x) dst[x] = Le32(src + 4 * x) & 0xFFFFFFu;
        } else {
            for (std::int32_t x = 0; x < width; ++x) {
                const std::uint32_t v = Le32(src + 4 * x);
                dst[x] = (ExtractChannel(v, masks[0]) << 16) | (ExtractChannel(v, masks[1]) << 8) |
                         ExtractChannel(v, masks[2]);
            }
        }
    }
    return out;
}

// A resource of that name comes first, and one that does not decode falls through to the file. The
// folder and name are joined as they are, so the folder must bring its own trailing separator.
std::optional<Surface> LoadBitmapImage(const std::string& name, const std::string& folder) {
    Resource r;
    if (FindResource("BITMAP", name.c_str(), &r)) {
        if (auto s = DecodeBitmap(r.data, r.size)) return s;
    }
    // A missing or unreadable file, or a folder of that name, is no bitmap.
    const auto bytes = ReadFileBytes(ResolvePath(folder + name), kMaxImageFileBytes);
    if (!bytes) return std::nullopt;
    return DecodeBitmap(bytes->data(), bytes->size());
}

// Writes 24-bit rows, bottom row first, behind a 14-byte file header and a 40-byte info header,
// which is where the 54 comes from. DecodeBitmap reads this form back.
bool WriteBitmapFile(const Surface& surface, const std::string& hostPath) {
    if (surface.IsEmpty()) return false;
    const std::size_t stride = ((static_cast<std::size_t>(surface.Width()) * 24 + 31) / 32) * 4;
    const std::size_t bits = stride * surface.Height();
    // Zero-filled, so the row padding and the header fields not set below need no writing.
    std::vector<std::uint8_t> b(54 + bits, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(surface.Width()));
    put32(22, static_cast<std::uint32_t>(surface.Height()));
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<std::uint32_t>(bits));
    for (std::int32_t y = 0; y < surface.Height(); ++y) {
        // The surface's top row goes last in the file, matching the positive height in the header.
        std::uint8_t* row = b.data() + 54 + stride * (surface.Height() - 1 - y);
        for (std::int32_t x = 0; x < surface.Width(); ++x) {
            const std::uint32_t p = surface.Row(y)[x];
            row[3 * x] = p & 0xFF;
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
    }
    std::FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // The file is closed even after a failed write, and the close counts too, since buffered bytes
    // may only be written then.
    return std::fclose(f) == 0 && ok;
}

bool WritePng(const Surface& surface, const std::string& hostPath) {
    if (surface.IsEmpty()) return false;
    png_image image;
    // libpng expects the structure zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.Width());
    image.height = static_cast<png_uint_32>(surface.Height());
    image.format = PNG_FORMAT_RGB;
    // Rows are packed without padding, which is what the row stride of 0 in the write call stands
    // for.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(surface.Width()) * surface.Height() * 3);
    for (std::int32_t y = 0; y < surface.Height(); ++y)
        for (std::int32_t x = 0; x < surface.Width(); ++x) {
            const std::uint32_t p = surface.Row(y)[x];
            std::uint8_t* d = rgb.data() + (static_cast<std::size_t>(y) * surface.Width() + x) * 3;
            d[0] = (p >> 16) & 0xFF;
            d[1] = (p >> 8) & 0xFF;
            d[2] = p & 0xFF;
        }
    const int ok = png_image_write_to_file(&image, hostPath.c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&image);
    return ok != 0;
}

std::optional<Surface> ReadPng(const std::string& hostPath) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, hostPath.c_str())) return std::nullopt;
    // Checked before the buffer is sized from these numbers. Leaving early must free what libpng
    // holds for the open image.
    if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Set after the header is read: it asks libpng to convert the file's own format to 8-bit red,
    // green and blue, so one loop serves all of them.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Surface out(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                Surface::Uninitialized{});
    for (std::int32_t y = 0; y < out.Height(); ++y)
        for (std::int32_t x = 0; x < out.Width(); ++x) {
            const std::uint8_t* s = rgb.data() + (static_cast<std::size_t>(y) * out.Width() + x) * 3;
            out.Row(y)[x] = (static_cast<std::uint32_t>(s[0]) << 16) | (s[1] << 8) | s[2];
        }
    png_image_free(&image);
    return out;
}

bool WriteJpeg(const Surface& surface, const std::string& hostPath, int quality) {
    if (surface.IsEmpty()) return false;
    tjhandle h = tjInitCompress();
    if (!h) return false;
    // Left null so that TurboJPEG allocates the output itself; it must then be released with
    // tjFree, which also accepts null.
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    // XRGB words in memory on a little-endian machine are B, G, R, X bytes.
    const int rc = tjCompress2(h, reinterpret_cast<const unsigned char*>(surface.Pixels()), surface.Width(),
                               surface.Pitch() * 4, surface.Height(), TJPF_BGRX, &jpeg, &jpegSize, TJSAMP_444,
                               quality, TJFLAG_ACCURATEDCT);
    // The file is written beside its place and takes it only when whole, so
    // a failed write leaves the picture saved before untouched.
    bool ok = false;
    const std::string temporary = hostPath + ".tmp";
    if (rc == 0) {
        if (std::FILE* f = std::fopen(temporary.c_str(), "wb")) {
            ok = std::fwrite(jpeg, 1, jpegSize, f) == jpegSize;
            // The close stands first so that it runs even when the write failed.
            ok = (std::fclose(f) == 0) && ok;
            ok = ok && std::rename(temporary.c_str(), hostPath.c_str()) == 0;
            if (!ok) std::remove(temporary.c_str());
        }
    }
    tjFree(jpeg);
    tjDestroy(h);
    return ok;
}

std::optional<Surface> ReadJpeg(const std::string& hostPath) {
    const auto read = ReadFileBytes(hostPath, kMaxImageFileBytes);
    if (!read) return std::nullopt;
    // A copy, because the bytes read are const and this one can be passed as a plain pointer.
    std::vector<unsigned char> bytes = *read;
    tjhandle h = tjInitDecompress();
    if (!h) return std::nullopt;
    int w = 0, hgt = 0, sub = 0, cs = 0;
    std::optional<Surface> out;
    // The header alone gives the size, so an oversized picture is refused before its surface is
    // allocated.
    if (tjDecompressHeader3(h, bytes.data(), bytes.size(), &w, &hgt, &sub, &cs) == 0 && w > 0 && hgt > 0 &&
        w <= kMaxDimension && hgt <= kMaxDimension) {
        // Kept only when the decoder wrote every pixel.
        Surface s(w, hgt, Surface::Uninitialized{});
        if (tjDecompress2(h, bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(s.Pixels()), w, w * 4, hgt,
                          TJPF_BGRX, TJFLAG_ACCURATEDCT) == 0) {
            // The decoder does not promise a value for the unused fourth byte, so it is cleared to
            // keep the pixels in 0x00RRGGBB form.
            for (std::int32_t i = 0; i < w * hgt; ++i) s.Pixels()[i] &= 0xFFFFFFu;
            out = std::move(s);
        }
    }
    tjDestroy(h);
    return out;
}

}  // namespace platform
