/*
 * Compile-time constants without state. The numbers follow the places of the keys on the keyboard,
 * not characters or alphabetical order, so a code is looked up by name and not computed from a
 * letter. Changing a value changes what codes already recorded mean.
 */
#pragma once
// Key codes as the engine, the content, recordings and network messages use
// them: the PC set-1 scan codes, with 0x80 added for the extended keys
// (the numbering DirectInput calls DIK_*). 0 is no key.
#include <cstdint>

namespace platform::dik {

constexpr std::uint8_t Escape = 0x01;
// Digits 1 to 9 are the digit plus 1 (5 gives 0x06), but 0 comes after 9, at 0x0B.
constexpr std::uint8_t Key1 = 0x02, Key2 = 0x03, Key3 = 0x04, Key4 = 0x05, Key5 = 0x06, Key6 = 0x07, Key7 = 0x08,
                       Key8 = 0x09, Key9 = 0x0A, Key0 = 0x0B;
constexpr std::uint8_t Minus = 0x0C, Equals = 0x0D, Back = 0x0E, Tab = 0x0F;
constexpr std::uint8_t Q = 0x10, W = 0x11, E = 0x12, R = 0x13, T = 0x14, Y = 0x15, U = 0x16, I = 0x17, O = 0x18,
                       P = 0x19;
constexpr std::uint8_t LBracket = 0x1A, RBracket = 0x1B, Return = 0x1C, LControl = 0x1D;
constexpr std::uint8_t A = 0x1E, S = 0x1F, D = 0x20, F = 0x21, G = 0x22, H = 0x23, J = 0x24, K = 0x25, L = 0x26;
constexpr std::uint8_t Semicolon = 0x27, Apostrophe = 0x28, Grave = 0x29, LShift = 0x2A, Backslash = 0x2B;
constexpr std::uint8_t Z = 0x2C, X = 0x2D, C = 0x2E, V = 0x2F, B = 0x30, N = 0x31, M = 0x32;
constexpr std::uint8_t Comma = 0x33, Period = 0x34, Slash = 0x35, RShift = 0x36, Multiply = 0x37, LMenu = 0x38,
                       Space = 0x39, Capital = 0x3A;
// The run ends at F10: F1 + 10 is 0x45, which is NumLock and not F11.
constexpr std::uint8_t F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42,
                       F9 = 0x43, F10 = 0x44;
constexpr std::uint8_t NumLock = 0x45, Scroll = 0x46;
// The digits go by rows from the top, with Subtract and Add between them, so Numpad7 + 1 is
// Numpad8 but Numpad9 + 1 is Subtract.
constexpr std::uint8_t Numpad7 = 0x47, Numpad8 = 0x48, Numpad9 = 0x49, Subtract = 0x4A, Numpad4 = 0x4B,
                       Numpad5 = 0x4C, Numpad6 = 0x4D, Add = 0x4E, Numpad1 = 0x4F, Numpad2 = 0x50, Numpad3 = 0x51,
                       Numpad0 = 0x52, Decimal = 0x53;
constexpr std::uint8_t Oem102 = 0x56, F11 = 0x57, F12 = 0x58;
constexpr std::uint8_t F13 = 0x64, F14 = 0x65, F15 = 0x66;
constexpr std::uint8_t Kana = 0x70, AbntC1 = 0x73, Convert = 0x79, NoConvert = 0x7B, Yen = 0x7D, AbntC2 = 0x7E;
constexpr std::uint8_t NumpadEquals = 0x8D, PrevTrack = 0x90, NextTrack = 0x99;
// NumpadEnter is Return with 0x80 added (0x1C to 0x9C), and RControl is LControl likewise (0x1D to
// 0x9D); masking off 0x80 would merge each pair.
constexpr std::uint8_t NumpadEnter = 0x9C, RControl = 0x9D, Mute = 0xA0, Calculator = 0xA1, PlayPause = 0xA2,
                       MediaStop = 0xA4, VolumeDown = 0xAE, VolumeUp = 0xB0, WebHome = 0xB2;
constexpr std::uint8_t NumpadComma = 0xB3, Divide = 0xB5, SysRq = 0xB7, RMenu = 0xB8, Pause = 0xC5;
// These pair with the numeric pad: Numpad7 0x47 gives Home 0xC7, and Decimal 0x53 gives Delete
// 0xD3.
constexpr std::uint8_t Home = 0xC7, Up = 0xC8, Prior = 0xC9, Left = 0xCB, Right = 0xCD, End = 0xCF, Down = 0xD0,
                       Next = 0xD1, Insert = 0xD2, Delete = 0xD3;
constexpr std::uint8_t LWin = 0xDB, RWin = 0xDC, Apps = 0xDD, Power = 0xDE, Sleep = 0xDF, Wake = 0xE3;
constexpr std::uint8_t WebSearch = 0xE5, WebFavorites = 0xE6, WebRefresh = 0xE7, WebStop = 0xE8, WebForward = 0xE9,
                       WebBack = 0xEA, MyComputer = 0xEB, Mail = 0xEC, MediaSelect = 0xED;

}  // namespace platform::dik
