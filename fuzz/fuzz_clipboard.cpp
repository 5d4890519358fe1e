// Fuzz target for what a graphic paste reads from the clipboard: the bytes
// as a picture (CF_DIB), then as block text read into a document.
#include <cstdint>
#include <string>

#include "commands/blockclip.h"
#include "core/datafile.h"
#include "core/pixelbuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DibImage dib;
    if (DecodeClipboardDib(data, size, &dib) == kDibDecoded) FreePixelBuffer(dib.image);
    Cell* head = CreateDataFile(nullptr, nullptr, 2u << 16);
    if (!head) return 0;
    ParseRecordText(head, head, std::string(reinterpret_cast<const char*>(data), size), 1.0, -1.0);
    ReleaseCellTree(head->link);
    return 0;
}
