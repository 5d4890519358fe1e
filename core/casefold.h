// ASCII case folding and the case-insensitive compares built on it: keywords
// and field names of the file formats, settings keys, key names, command-line
// words. Texts are Windows-1252 bytes; only the letters A to Z and a to z
// fold, every other byte (an accented letter included) compares as written,
// whatever the C library's locale says. Inline: the file readers call these
// for every field of every line.
#pragma once

#include <cstddef>
#include <string_view>

// The upper-case form of an ASCII letter; any other value unchanged, so a
// plain char whose high bit is set (negative) passes through as it is.
constexpr int FoldCase(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// The lower-case form of an ASCII letter; any other value unchanged.
constexpr int LowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The NUL-terminated texts are equal but for the case of their letters.
inline bool EqualNoCase(const char* a, const char* b) {
    for (;; a++, b++) {
        if (FoldCase(*a) != FoldCase(*b)) return false;
        if (!*a) return true;
    }
}

// The texts have the same length and are equal but for the case of their
// letters (a NUL is a character like any other here).
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// The first `length` characters of the texts are equal but for case; a NUL
// in both before then ends the comparison with true.
inline bool EqualNoCase(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
        if (!a[i]) return true;
    }
    return true;
}

// The NUL-terminated text begins with the prefix, case aside; the text is
// not read beyond the first character that differs.
inline bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++)
        if (FoldCase(*text) != FoldCase(*prefix)) return false;
    return true;
}

// StartsWithNoCase and its mirror for counted texts.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}
inline bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The word of `length` characters (not NUL-terminated: a name in the middle
// of a line) equals the NUL-terminated name, case aside.
inline bool WordEqualsNoCase(const char* word, size_t length, const char* name) {
    // One pass, stopping where the name ends; a character written as the
    // name spells it needs no folding.
    for (size_t i = 0; i < length; i++)
        if (!name[i] || (word[i] != name[i] && FoldCase(word[i]) != FoldCase(name[i]))) return false;
    return !name[length];
}
