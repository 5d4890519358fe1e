// The clipboard on Windows: CF_TEXT in a movable global block and the block
// type record in a registered format of its own.
#include "platform/clipboard.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

const char kBlockTypeFormatName[] = "Merivolde Cut/Paste Block Type";
const char kBlockDataFormatName[] = "Quorvanta Block Data";

namespace {

// Registered on the first call and kept for the process; 0 means registration failed, and callers
// then leave the format out.
UINT BlockTypeFormat() {
    static UINT format = RegisterClipboardFormatA(kBlockTypeFormatName);
    return format;
}

// Copies into a movable block, which SetClipboardData requires, and appends `zeros` NUL bytes: a
// 3-byte text with zeros 1 asks for 4 bytes. The caller owns the block until the clipboard accepts
// it.
HGLOBAL GlobalCopy(const void* data, size_t size, size_t zeros) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size + zeros);
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    if (size) std::memcpy(p, data, size);
    std::memset(static_cast<char*>(p) + size, 0, zeros);
    GlobalUnlock(block);
    return block;
}

UINT BlockDataFormat() {
    static UINT format = RegisterClipboardFormatA(kBlockDataFormatName);
    return format;
}

// The bytes of one format, bounded by the size the system gives its data.
bool ReadFormat(UINT format, std::string* bytes, bool text) {
    HANDLE block = GetClipboardData(format);
    if (!block) return false;
    size_t size = GlobalSize(block);
    const char* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return false;
    // The handle stays the clipboard's, so the bytes are copied out before it closes and the block
    // is not freed here. Text ends at its first NUL, or at the block's size if it has none.
    bytes->assign(p, text ? strnlen(p, size) : size);
    GlobalUnlock(block);
    return true;
}

}  // namespace

// The answer follows the text alone: a record that cannot be placed is dropped silently and the
// call still gives 1.
int PutClipboardText(void* owner, const std::string& text, const uint8_t* record, size_t recordSize) {
    if (!OpenClipboard(static_cast<HWND>(owner))) return 0;
    // Has to precede SetClipboardData, as it makes `owner` the clipboard's owner. The old contents
    // are gone even if placing the new text then fails.
    EmptyClipboard();
    int done = 0;
    if (HGLOBAL block = GlobalCopy(text.data(), text.size(), 1)) {
        // On success the system owns the block and it must not be freed; on refusal it is still
        // ours.
        if (SetClipboardData(CF_TEXT, block)) done = 1;
        else GlobalFree(block);
    }
    if (record && BlockTypeFormat()) {
        if (HGLOBAL block = GlobalCopy(record, recordSize, 0))
            if (!SetClipboardData(BlockTypeFormat(), block)) GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

int GetClipboardText(void* owner, std::string* text, uint8_t* record, size_t* recordSize) {
    *recordSize = 0;
    if (!OpenClipboard(static_cast<HWND>(owner))) return 0;
    int done = 0;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        // Bounded by the block's size: a text without its NUL is not read past.
        size_t size = GlobalSize(block);
        if (const char* p = static_cast<const char*>(GlobalLock(block))) {
            text->assign(p, strnlen(p, size));
            GlobalUnlock(block);
            done = 1;
        }
    }
    if (done && BlockTypeFormat()) {
        if (HANDLE block = GetClipboardData(BlockTypeFormat())) {
            // GlobalSize may exceed what was asked for, so the copy is capped; `record` must have
            // room for kBlockTypeRecordSize bytes.
            size_t size = std::min(GlobalSize(block), kBlockTypeRecordSize);
            if (const void* p = GlobalLock(block)) {
                std::memcpy(record, p, size);
                *recordSize = size;
                GlobalUnlock(block);
            }
        }
    }
    CloseClipboard();
    return done;
}

int PutClipboardBlock(void* owner, const std::string& text) {
    if (!OpenClipboard(static_cast<HWND>(owner))) return 0;
    EmptyClipboard();
    int done = 0;
    if (HGLOBAL block = GlobalCopy(text.data(), text.size(), 1)) {
        if (SetClipboardData(CF_TEXT, block)) done = 1;
        else GlobalFree(block);
    }
    if (BlockDataFormat()) {
        // Ended by a NUL like the text: the system may round the block's size up.
        if (HGLOBAL block = GlobalCopy(text.data(), text.size(), 1))
            if (!SetClipboardData(BlockDataFormat(), block)) GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

// A clipboard that cannot be opened is reported as empty.
int GetClipboardBlock(void* owner, std::string* bytes) {
    if (!OpenClipboard(static_cast<HWND>(owner))) return kClipboardEmpty;
    int found = kClipboardEmpty;
    // Own format first: PutClipboardBlock places CF_TEXT beside it, so testing text earlier would
    // hide the block. A picture also wins over text.
    if (BlockDataFormat() && ReadFormat(BlockDataFormat(), bytes, true)) found = kClipboardBlock;
    else if (ReadFormat(CF_DIB, bytes, false)) found = kClipboardPicture;
    else if (ReadFormat(CF_TEXT, bytes, true)) found = kClipboardText;
    CloseClipboard();
    return found;
}

int GetClipboardPicture(void* owner, std::string* bytes) {
    if (!OpenClipboard(static_cast<HWND>(owner))) return 0;
    int found = ReadFormat(CF_DIB, bytes, false) ? 1 : 0;
    CloseClipboard();
    return found;
}
