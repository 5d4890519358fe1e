// Fuzz target for the plain text and hex dump readers and ReadTextKinds: the
// first byte chooses the FileTypeCode asked for (its low four bits), which
// one of the four readings below is made (the next two), whether a file
// dialog's preview reads, and the file's name (".txt" or ".csv"); the rest
// is the file, written into the target's scratch folder. The text reader asked for
// "AT" must give the file's lines (NULs dropped, then split at LF, CR LF or
// a lone CR); the hex dump must give one line per 16 bytes with the offset and
// the bytes shown as characters; a preview stops both after 256 lines.
// ReadTextKinds always answers, with one of its four codes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/textchain.h"
#include "format/textreaders.h"
#include "line_model.h"
#include "scratch.h"
#include "core/editwindow.h"

namespace {

const uint16_t kCodes[] = {0, kFileTypeText, kFileTypeCsv, kFileTypeDbase, kFileTypeHexDump, 0x4336};

// Reads the file with the reader into a new DataFile; the answer, and the
// texts of the lines it added.
uint32_t ReadLines(EditingWindow* window, BufferedFile* file, const std::string& path, uint16_t code,
                   uint32_t (*reader)(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t),
                   std::vector<std::string>* lines) {
    Cell* head = CreateDataFile(nullptr, path.c_str(), 0);
    if (!head) std::abort();
    if (!OpenReadFile(file, path.c_str())) std::abort();
    ReadFileBlock(file);
    Cell* last = PrevMember(head);
    uint32_t answer = reader(window, head, file, path.c_str(), code);
    CloseFile(file);
    static std::vector<char> text(1 << 20);
    for (Cell* m = NextMember(last); m != head; m = NextMember(m)) {
        if (m->tag != 13) std::abort();   // a reader adds TextLines only
        int n = CopyCellTextRaw(text.data(), text.size(), m->link);
        lines->emplace_back(text.data(), size_t(n));
    }
    ReleaseCellTree(head->link);
    return answer;
}

void CheckHexDump(const std::vector<std::string>& lines, const uint8_t* bytes, size_t size, size_t shown) {
    if (lines.size() != (shown + 15) / 16) std::abort();
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        char offset[16];
        std::snprintf(offset, sizeof offset, "%06zX:", i * 16);
        if (line.size() != 79 || line.compare(0, 7, offset) != 0) std::abort();
        size_t count = size - i * 16 < 16 ? size - i * 16 : 16;
        size_t bar = line.find('|');
        if (bar == std::string::npos || line.back() != '|' || line.size() - bar - 2 < count) std::abort();
        for (size_t k = 0; k < count; k++) {
            uint8_t b = bytes[i * 16 + k];
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", b);
            if (line.compare(9 + 3 * k + k / 4, 2, hex) != 0) std::abort();   // groups of four
            if (line[bar + 1 + k] != (b < 32 || b >= 127 ? '.' : char(b))) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static BufferedFile* file = NewBufferedFile();
    const uint16_t code = kCodes[(data[0] & 0x0F) % (sizeof kCodes / sizeof kCodes[0])];
    const int reading = (data[0] >> 4) & 3;
    const bool preview = data[0] & 0x40;
    const std::string path = fuzzscratch::Path("textreaders", data[0] & 0x80 ? "table.csv" : "file.txt");
    const uint8_t* bytes = data + 1;
    size -= 1;
    {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) std::abort();
        std::fwrite(bytes, 1, size, out);
        std::fclose(out);
    }
    EditingWindow* window = NewEditingWindowRecord(kEditorText, 0);
    if (!window) return 0;
    window->SubWindowMark = preview ? kFileDialogPreviewMark : kSubWindowMark;

    std::vector<std::string> all = SplitLines(std::string(reinterpret_cast<const char*>(bytes), size));
    std::vector<std::string> lines;
    uint32_t answer = 0;
    switch (reading) {
    case 0:
        answer = ReadLines(window, file, path, kFileTypeText, ReadTextFile, &lines);
        if (answer != ((1u << 16) | kFileTypeText) || lines != all) std::abort();
        break;
    case 1:
        // Asked for plain text with code 0, the text test decides; a preview
        // stops after its 256 lines.
        answer = ReadLines(window, file, path, 0, ReadTextFile, &lines);
        if (answer) {
            bool cut = preview && all.size() > size_t(kPreviewLineLimit);
            if (answer != (((1u << 16) | kFileTypeText) | (cut ? kAnswerStoppedEarly : 0))) std::abort();
            if (cut) all.resize(kPreviewLineLimit);
            if (lines != all) std::abort();
        } else if (!lines.empty()) {
            std::abort();
        }
        break;
    case 2: {
        answer = ReadLines(window, file, path, code, ReadHexDump, &lines);
        bool cut = preview && code == 0 && size > size_t(kPreviewLineLimit) * 16;
        if (answer != (((1u << 16) | kFileTypeHexDump) | (cut ? kAnswerStoppedEarly : 0))) std::abort();
        CheckHexDump(lines, bytes, size, cut ? size_t(kPreviewLineLimit) * 16 : size);
        break;
    }
    default: {
        answer = ReadLines(window, file, path, code, ReadTextKinds, &lines);
        uint16_t read = uint16_t(answer);
        if ((answer & 0xF0000) != (1u << 16) ||
            (read != kFileTypeText && read != kFileTypeCsv && read != kFileTypeDbase && read != kFileTypeHexDump))
            std::abort();
        break;
    }
    }

    ReleaseCellTree(WindowRing(window));
    FreeEditingWindowRecord(window);
    return 0;
}
