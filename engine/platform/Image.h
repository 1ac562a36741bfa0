#pragma once
// Image files: uncompressed Windows bitmaps (DIBs) in and out of Surfaces,
// PNG for the headless backend's output and for test images, JPEG for
// screenshots.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/Surface.h"

namespace platform {

// Decodes an uncompressed bitmap of 8, 24 or 32 bits per pixel (BI_RGB, or
// BI_BITFIELDS for 32 bits), with or without the 14-byte "BM" file header (a
// bitmap resource has none). Anything else, or data that does not hold what
// its headers say, gives nullopt.
std::optional<Surface> DecodeBitmap(const std::uint8_t* data, std::size_t size);

// The bitmap of that name: the BITMAP resource first, then the file at the
// engine path folder + name. nullopt when neither exists or decodes.
std::optional<Surface> LoadBitmapImage(const std::string& name, const std::string& folder);

// Writes a 24-bit bottom-up bitmap file (for tools and tests).
bool WriteBitmapFile(const Surface& surface, const std::string& hostPath);

// PNG, 8-bit RGB. Reading accepts any PNG that libpng reads.
bool WritePng(const Surface& surface, const std::string& hostPath);
std::optional<Surface> ReadPng(const std::string& hostPath);

// JPEG through libjpeg-turbo; quality 1 to 100. Writing goes through a
// temporary file beside the target that replaces it only once it is whole;
// false when the file could not be made. Reading is for checks.
bool WriteJpeg(const Surface& surface, const std::string& hostPath, int quality);
std::optional<Surface> ReadJpeg(const std::string& hostPath);

}  // namespace platform
