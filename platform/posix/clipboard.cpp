// A process-local clipboard for the native build and its tests.
#include "platform/clipboard.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/clipboard_fake.h"

// Stores, replaces and reads text, blocks and pictures in the one ClipboardFake that
// TheClipboardFake returns, so a test and the code it runs share the same content. A put replaces
// the whole object and so drops earlier formats. The getters leave it unchanged.
const char kBlockTypeFormatName[] = "Merivolde Cut/Paste Block Type";
const char kBlockDataFormatName[] = "Quorvanta Block Data";

ClipboardFake& TheClipboardFake() {
    static ClipboardFake fake;
    return fake;
}

int PutClipboardText(void*, const std::string& text, const uint8_t* record, size_t recordSize) {
    ClipboardFake& c = TheClipboardFake();
    // Tested before the reset, so a refused put keeps the previous content.
    if (c.refuseText) return 0;
    c = ClipboardFake{};
    c.hasText = true;
    c.text = text;
    // A null record gives an empty range, whatever recordSize says.
    c.record.assign(record, record ? record + recordSize : record);
    return 1;
}

int GetClipboardText(void*, std::string* text, uint8_t* record, size_t* recordSize) {
    ClipboardFake& c = TheClipboardFake();
    *recordSize = 0;
    if (!c.hasText) return 0;
    // As CF_TEXT: the text ends at its first NUL.
    *text = std::string(c.text.c_str());
    if (!c.record.empty()) {
        *recordSize = std::min(c.record.size(), kBlockTypeRecordSize);
        // The caller's buffer needs room for kBlockTypeRecordSize bytes: a stored 12-byte record
        // yields 8, a 3-byte one 3.
        std::memcpy(record, c.record.data(), *recordSize);
    }
    return 1;
}

int PutClipboardBlock(void*, const std::string& text) {
    ClipboardFake& c = TheClipboardFake();
    c = ClipboardFake{};
    c.hasText = true;
    c.text = text;
    c.hasBlock = true;
    c.block = text;
    return 1;
}

int GetClipboardBlock(void*, std::string* bytes) {
    ClipboardFake& c = TheClipboardFake();
    // Must precede the text test: PutClipboardBlock sets both, and text would be cut at a NUL.
    if (c.hasBlock) {
        *bytes = c.block;
        return kClipboardBlock;
    }
    if (c.hasPicture) {
        *bytes = c.picture;
        return kClipboardPicture;
    }
    if (c.hasText) {
        *bytes = std::string(c.text.c_str());
        return kClipboardText;
    }
    return kClipboardEmpty;
}

int GetClipboardPicture(void*, std::string* bytes) {
    ClipboardFake& c = TheClipboardFake();
    if (!c.hasPicture) return 0;
    *bytes = c.picture;
    return 1;
}
