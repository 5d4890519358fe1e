// ASCII character classes for the readers, the command line and the editors.
// Texts are Windows-1252 bytes: only '0' to '9' are digits and only A to Z
// and a to z are letters, whatever the C library's locale says; an accented
// letter or a negative plain char is neither. Case folding and the
// case-insensitive compares are core/casefold.h.
#pragma once

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(int c) { return IsUpper(c) || IsLower(c); }
constexpr bool IsLetterOrDigit(int c) { return IsLetter(c) || IsDigit(c); }
constexpr bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
