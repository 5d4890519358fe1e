// The writing cursor shared by every function that builds text: where the
// next character goes and where the buffer ends. Writers never pass `end`:
// they keep room for the terminating NUL, stop when the buffer is full and
// set `truncated`, so a caller can tell a cut text from a whole one.
#pragma once

#include <cstddef>
#include <cstring>

struct OutCursor {
    char* at;         // next character goes here; always on a NUL after a write
    char* end;        // one past the last byte of the buffer
    bool truncated;   // a writer had to stop short
};

// A cursor over a whole buffer of `size` bytes (size >= 1), which it empties.
inline OutCursor OutCursorOf(char* buffer, size_t size) {
    buffer[0] = 0;
    return OutCursor{buffer, buffer + size, false};
}

// Writes one character if there is room for it and the NUL; answers 1 when
// written, else marks the cursor truncated and answers 0.
inline int PutChar(OutCursor& out, char c) {
    if (out.end - out.at < 2) {
        out.truncated = true;
        return 0;
    }
    *out.at++ = c;
    *out.at = 0;
    return 1;
}

// Writes the piece whole (a number, an escape pair, a line end), or nothing and
// marks the cursor truncated. Answers the length written.
inline int PutWhole(OutCursor& out, const char* piece, size_t length) {
    if (out.end - out.at < ptrdiff_t(length) + 1) {
        out.truncated = true;
        if (out.end - out.at >= 1) *out.at = 0;
        return 0;
    }
    std::memcpy(out.at, piece, length);
    out.at += length;
    *out.at = 0;
    return int(length);
}
