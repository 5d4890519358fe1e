// The system clipboard for text: the text itself (CF_TEXT on Windows) and,
// beside it, a small record in a private format of ours that says how the
// text was cut from a text view; and for the graphic editors' blocks: their
// text, kept also in a private format of ours, and pictures. Natively the clipboard is a process-local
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

// ---- Blocks of the graphic editors

// Name of the private format that holds a block's text whole.
extern const char kBlockDataFormatName[];

// Empties the clipboard and puts the block text as text and, byte for byte,
// under the private block format. 1 when the text is on the clipboard.
int PutClipboardBlock(void* owner, const std::string& text);

// What GetClipboardBlock found.
constexpr int kClipboardEmpty = 0;     // nothing a graphic paste can use
constexpr int kClipboardBlock = 1;     // the private block format
constexpr int kClipboardPicture = 2;   // a device-independent bitmap (CF_DIB)
constexpr int kClipboardText = 3;      // plain text, cut at its first NUL

// The clipboard's content for a graphic paste, looked for in the order
// above; `bytes` receives exactly the bytes the clipboard holds in that
// format (the system's size of the data, never more).
int GetClipboardBlock(void* owner, std::string* bytes);

// The clipboard's picture alone (CF_DIB), whatever else it holds: 1 with
// `bytes` holding exactly its data, 0 when there is none.
int GetClipboardPicture(void* owner, std::string* bytes);
