// The line reader over an open file or a resource's bytes.
#include "core/resourcelines.h"

// Hands out text one line per call from an open file or from resource bytes, with the reader
// keeping the position between calls.
ResourceLineReader ResourceBytesReader(const char* bytes, size_t size) {
    ResourceLineReader reader = {};
    reader.at = bytes;
    reader.left = bytes ? size : 0;
    return reader;
}

int NextResourceLine(ResourceLineReader* reader) {
    if (!reader) return 0;
    if (reader->file) {
        if (ReadFileLine(reader->file) <= 0) return 0;
        reader->text = reader->file->line;
        return 1;
    }
    if (!reader->at || reader->left == 0) return 0;
    const char* at = reader->at;
    const char* end = at + reader->left;
    int length = 0;
    // An overlong line is split, not cut: of 300 characters this call gives 255 and the next the
    // remaining 45.
    while (at < end && *at != '\r' && *at != '\n' && length < kResourceLineLimit) {
        if (*at) reader->line[length++] = *at;
        at++;
    }
    reader->line[length] = 0;
    if (at < end && *at == '\r') {
        at++;
        if (at < end && *at == '\n') at++;
    } else if (at < end && *at == '\n') {
        at++;
    }
    reader->left -= size_t(at - reader->at);
    reader->at = at;
    // Points into the reader itself, so the next call overwrites the text and a copied reader
    // still points at the original's line.
    reader->text = reader->line;
    return 1;
}
