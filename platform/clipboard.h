// The system clipboard for text: the text itself (CF_TEXT on Windows) and,
// beside it, a small record in a private format of ours that says how the
// text was cut from a text view. Natively the clipboard is a process-local
// fake (posix/clipboard_fake.h) that tests fill and read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Name of the private format, registered on first use.
extern const char kBlockTypeFormatName[];
constexpr size_t kBlockTypeRecordSize = 8;

// Empties the clipboard (opened on the owner window, null for none) and puts
// the text and, when `record` is not null, the record. 1 when the text is
// on the clipboard.
int PutClipboardText(void* owner, const std::string& text, const uint8_t* record, size_t recordSize);

// The clipboard's text (cut at its first NUL, as CF_TEXT is) and the private
// record when there is one (`recordSize` 0 when not). 0 when the clipboard
// holds no text.
int GetClipboardText(void* owner, std::string* text, uint8_t* record, size_t* recordSize);
