// A process-local clipboard for the native build and its tests.
#include "platform/clipboard.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/clipboard_fake.h"

const char kBlockTypeFormatName[] = "Merivolde Cut/Paste Block Type";

ClipboardFake& TheClipboardFake() {
    static ClipboardFake fake;
    return fake;
}

int PutClipboardText(void*, const std::string& text, const uint8_t* record, size_t recordSize) {
    ClipboardFake& c = TheClipboardFake();
    c.hasText = true;
    c.text = text;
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
        std::memcpy(record, c.record.data(), *recordSize);
    }
    return 1;
}
