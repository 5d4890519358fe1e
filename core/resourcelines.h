// Lines of a text the program carries as a resource, which a file may
// replace: one reader over the lines of an open file or over a resource's
// bytes (platform/resource.h gives them).
#pragma once

#include <cstddef>

#include "core/bufferedfile.h"

constexpr int kResourceLineLimit = 255;   // characters of a line taken from resource bytes

// Where lines come from: the open file when `file` is set (its lines as
// ReadFileLine gives them, whole), else the bytes from `at` on, `left` of
// them. The line read last is `text`.
struct ResourceLineReader {
    BufferedFile* file;
    const char* at;
    size_t left;
    const char* text;
    char line[kResourceLineLimit + 1];
};

// Reads the next line: from resource bytes up to CR, LF, the end of the
// bytes or kResourceLineLimit characters, then passes over one CR LF, CR or
// LF; a NUL byte is kept out of the line. 1 while a line was read (an empty
// line too), 0 at the end or when there is nothing to read from.
int NextResourceLine(ResourceLineReader* reader);

// A reader over resource bytes.
ResourceLineReader ResourceBytesReader(const char* bytes, size_t size);
