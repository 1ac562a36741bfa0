/*
 * Names keys as compile-time numbers from 1 to 0xED, so each one fits the 256-entry state table of
 * InputDevice.
 */
#pragma once
// Key codes as the engine, its data files, recordings and network messages
// use them (the classic PC scan-code numbering).
#include <cstdint>

namespace platform::keys {

constexpr std::uint32_t Escape = 1;
constexpr std::uint32_t Digit1 = 2;  // 1 to 9 are 2 to 10, 0 is 11
// Zero comes after 9, so Digit1 + n - 1 holds for 1 to 9 only; for 0 it would give 1, which is
// Escape.
constexpr std::uint32_t Digit0 = 11;
constexpr std::uint32_t Minus = 12;
constexpr std::uint32_t Equals = 13;
constexpr std::uint32_t Back = 14;
constexpr std::uint32_t Tab = 15;
// Letters are numbered along the keyboard rows, not by alphabet, so a letter can't be reached by
// adding to A: A + 1 is 31, which is S.
constexpr std::uint32_t Q = 16, W = 17, E = 18, R = 19, T = 20, Y = 21, U = 22, I = 23, O = 24, P = 25;
constexpr std::uint32_t LBracket = 26, RBracket = 27;
constexpr std::uint32_t Return = 28;
constexpr std::uint32_t LControl = 29;
constexpr std::uint32_t A = 30, S = 31, D = 32, F = 33, G = 34, H = 35, J = 36, K = 37, L = 38;
constexpr std::uint32_t Semicolon = 39, Apostrophe = 40, Grave = 41;
constexpr std::uint32_t LShift = 42;
constexpr std::uint32_t Backslash = 43;
constexpr std::uint32_t Z = 44, X = 45, C = 46, V = 47, B = 48, N = 49, M = 50;
constexpr std::uint32_t Comma = 51, Period = 52, Slash = 53;
constexpr std::uint32_t RShift = 54;
constexpr std::uint32_t Multiply = 55;
constexpr std::uint32_t LMenu = 56;
constexpr std::uint32_t Space = 57;
constexpr std::uint32_t Capital = 58;
constexpr std::uint32_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr std::uint32_t NumLock = 69, Scroll = 70;
// The numpad also runs by rows from the top, 7 8 9 before 4 5 6, with Subtract and Add between
// them. Numpad0 + 1 is 83, Decimal, so digits need a lookup.
constexpr std::uint32_t Numpad7 = 71, Numpad8 = 72, Numpad9 = 73, Subtract = 74, Numpad4 = 75, Numpad5 = 76,
                        Numpad6 = 77, Add = 78, Numpad1 = 79, Numpad2 = 80, Numpad3 = 81, Numpad0 = 82, Decimal = 83;
// Not next to F10: 68 + 1 is NumLock.
constexpr std::uint32_t F11 = 87, F12 = 88;
// An extended key is its plain partner plus 0x80: Return is 28, and 28 + 128 = 156.
constexpr std::uint32_t NumpadEnter = 156;
constexpr std::uint32_t RControl = 157;
constexpr std::uint32_t Divide = 181;
constexpr std::uint32_t RMenu = 184;
// These share their low seven bits with the numpad: Home is Numpad7, 71 + 128 = 199, and Delete is
// Decimal, 83 + 128 = 211. Masking off 0x80 would merge the two sets.
constexpr std::uint32_t Home = 199, Up = 200, Prior = 201, Left = 203, Right = 205, End = 207, Down = 208,
                        Next = 209, Insert = 210, Delete = 211;

// The rest of a full keyboard (extended keys carry 0x80).
constexpr std::uint32_t Oem102 = 0x56, F13 = 0x64, F14 = 0x65, F15 = 0x66;
constexpr std::uint32_t Kana = 0x70, AbntC1 = 0x73, Convert = 0x79, NoConvert = 0x7B, Yen = 0x7D, AbntC2 = 0x7E;
constexpr std::uint32_t NumpadEquals = 0x8D, PrevTrack = 0x90, NextTrack = 0x99;
constexpr std::uint32_t Mute = 0xA0, Calculator = 0xA1, PlayPause = 0xA2, MediaStop = 0xA4, VolumeDown = 0xAE,
                        VolumeUp = 0xB0, WebHome = 0xB2, NumpadComma = 0xB3, SysRq = 0xB7, Pause = 0xC5;
constexpr std::uint32_t LWin = 0xDB, RWin = 0xDC, Apps = 0xDD, Power = 0xDE, Sleep = 0xDF, Wake = 0xE3;
constexpr std::uint32_t WebSearch = 0xE5, WebFavorites = 0xE6, WebRefresh = 0xE7, WebStop = 0xE8, WebForward = 0xE9,
                        WebBack = 0xEA, MyComputer = 0xEB, Mail = 0xEC, MediaSelect = 0xED;

}  // namespace platform::keys
