#pragma once
// The process's window state that every floor reads: the focus and pause
// flags, the network freeze, the quit request, the screen-saver mode, the
// window title and the window and desktop sizes. The application sets them;
// the display, the world and the frame only read them (the quit request and
// the title are the world's two ways to act on the window).
#include <cstdint>

// Set while the window lacks the focus or the game is paused (F10).
extern std::uint8_t Inactive;
// Set by RequestApplicationQuit: the next pass destroys the window.
extern std::uint8_t QuitRequested;
// Set while a network level waits for its players or after it failed.
extern std::uint8_t NetworkFrozen;
// Set when the window is minimised while Inactive: the next focus gain keeps the pause.
extern std::uint8_t PausedWhenMinimized;
// The game file header's screen-saver flag (the game-file reader sets it).
extern std::uint8_t ScreenSaverMode;
// Outer window size and desktop size, read when the main window is made.
extern std::int32_t WindowWidth, WindowHeight, DesktopWidth, DesktopHeight;

// Sets QuitRequested: the main loop destroys the window at its next pass.
void RequestApplicationQuit();
// The main window's title (Windows-1252).
void SetMainWindowTitle(const char* title);
