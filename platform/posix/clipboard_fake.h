// The native clipboard: what PutClipboardText stored, or what a test puts
// there as another program would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ClipboardFake {
    bool hasText = false;
    std::string text;              // may hold NUL bytes as another program's data can
    std::vector<uint8_t> record;   // empty: no private record
    bool hasBlock = false;
    std::string block;             // the private block format
    bool hasPicture = false;
    std::string picture;           // CF_DIB bytes
    bool refuseText = false;       // PutClipboardText fails, as when another program holds the clipboard
};
ClipboardFake& TheClipboardFake();
