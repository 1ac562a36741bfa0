/*
 * Defines the window flags and sizes, all zero until set; a quit request raises a flag, while a
 * title goes straight to the video device.
 */
#include "engine/frame/display/WindowState.h"

#include "engine/platform/Video.h"

std::uint8_t Inactive = 0;
std::uint8_t QuitRequested = 0;
std::uint8_t NetworkFrozen = 0;
std::uint8_t PausedWhenMinimized = 0;
std::uint8_t ScreenSaverMode = 0;
std::int32_t WindowWidth = 0, WindowHeight = 0, DesktopWidth = 0, DesktopHeight = 0;

void RequestApplicationQuit() { QuitRequested = 1; }

void SetMainWindowTitle(const char* title) {
    // Without a device the title is dropped.
    if (platform::VideoDevice* video = platform::CurrentVideoDevice()) video->SetWindowTitle(title ? title : "");
}
