// The text readers' chain, plain text with its text-or-binary test, and the
// hex dump that every other reader leaves the file to. CSV and dBASE tables
// have files of their own (csvreader.cpp, dbasereader.cpp).
#include "format/textreaders.h"

#include <cinttypes>
#include <cstdio>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "format/textreaderparts.h"

namespace {

constexpr uint32_t kTextKind = uint32_t(kEditorText) << 16;
constexpr int kTextTestBytes = 1024;
constexpr int kHexBytesPerLine = 16;

// Bytes outside 32-127 that texts of the program carry and so count as text:
// NUL, tab, LF, CR, and ANSI signs of units and tolerances.
bool IsTextSign(unsigned char c) {
    static const unsigned char kSigns[] = {0,   9,   10,  13,  149, 171, 172, 176, 177, 178,
                                           179, 181, 185, 186, 188, 189, 190, 230, 234};
    for (unsigned char sign : kSigns)
        if (c == sign) return true;
    return false;
}

}  // namespace

std::string HexDumpLine(const unsigned char* bytes, int count, uint64_t offset) {
    static const char kDigits[] = "0123456789ABCDEF";
    char number[24];
    std::snprintf(number, sizeof number, "%06" PRIX64 ":  ", offset);
    std::string line = number;
    for (int i = 0; i < kHexBytesPerLine; i++) {
        if (i < count) {
            line += kDigits[bytes[i] >> 4];
            line += kDigits[bytes[i] & 15];
        } else {
            line += "  ";
        }
        line += (i & 3) == 3 ? "  " : " ";
    }
    line += '|';
    for (int i = 0; i < kHexBytesPerLine; i++) {
        unsigned char c = i < count ? bytes[i] : ' ';
        line += c < 32 || c >= 127 ? '.' : char(c);
    }
    line += '|';
    return line;
}

// ---- Shared by the text readers

int AppendTextLines(Cell* dataFile, const std::vector<std::string>& lines) {
    Cell* last = PrevMember(dataFile);
    for (const std::string& line : lines) {
        if (!AppendTextLine(dataFile, line.c_str())) {
            RemoveMembersAfter(dataFile, last);
            return 0;
        }
    }
    return 1;
}

void RemoveMembersAfter(Cell* dataFile, Cell* last) {
    while (NextMember(last) != dataFile) DeleteRecord(NextMember(last));
}

int IsPreviewWindow(const EditingWindow* window) { return window && window->SubWindowMark >= 2; }

// ---- Tests

int IsTextBlock(const unsigned char* bytes, int count) {
    if (count > kTextTestBytes) count = kTextTestBytes;
    int text = 0;
    int binary = 0;
    for (int i = 0; i < count; i++) {
        unsigned char c = bytes[i];
        if ((c < 32 || c > 127) && !IsTextSign(c))
            binary++;
        else
            text++;
    }
    return binary <= text / 64;
}

// ---- Readers

uint32_t ReadTextFile(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                      const char* fileName, uint16_t code) {
    if (code != 0 && code != kFileTypeText) return 0;
    if (code == 0 && !IsTextBlock(file->buffer + file->position, file->count - file->position)) return 0;
    bool limited = code == 0 && IsPreviewWindow(window);
    Cell* last = PrevMember(dataFile);
    uint32_t answer = kTextKind | kFileTypeText;
    int lines = 0;
    // ReadFileLine answers the line's length + 1 and drops NULs, so the
    // line is stored without being measured again.
    int got;
    while ((got = ReadFileLine(file)) > 0) {
        if (limited && lines == kPreviewLineLimit) {
            answer |= kAnswerStoppedEarly;
            break;
        }
        if (!AppendTextLineChars(dataFile, file->line, size_t(got - 1))) {
            RemoveMembersAfter(dataFile, last);
            return 0;
        }
        lines++;
    }
    return answer;
}

uint32_t ReadHexDump(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                     const char* fileName, uint16_t code) {
    bool limited = code == 0 && IsPreviewWindow(window);
    Cell* last = PrevMember(dataFile);
    uint32_t answer = kTextKind | kFileTypeHexDump;
    unsigned char bytes[kHexBytesPerLine];
    uint64_t offset = 0;
    int count;
    while ((count = ReadFileBytes(file, bytes, kHexBytesPerLine)) > 0) {
        if (limited && offset == uint64_t(kPreviewLineLimit) * kHexBytesPerLine) {
            answer |= kAnswerStoppedEarly;
            break;
        }
        if (!AppendTextLine(dataFile, HexDumpLine(bytes, count, offset).c_str())) {
            RemoveMembersAfter(dataFile, last);
            return 0;
        }
        offset += uint64_t(count);
    }
    return answer;
}

uint32_t ReadTextKinds(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                       const char* fileName, uint16_t code) {
    // The dBASE header is an exact signature while the text test only
    // weighs bytes: a table whose header and fields hold few control bytes
    // passes the text test, so the table is asked first.
    // Each reader starts at the first byte, also after one that gave up
    // halfway for want of Cells.
    uint32_t answer = ReadCsvFile(window, dataFile, file, fileName, code);
    if (!answer) {
        SeekFile(file, 0);
        answer = ReadDbaseTable(window, dataFile, file, fileName, code);
    }
    if (!answer) {
        SeekFile(file, 0);
        answer = ReadTextFile(window, dataFile, file, fileName, code);
    }
    if (!answer) {
        SeekFile(file, 0);
        answer = ReadHexDump(window, dataFile, file, fileName, code);
    }
    return answer;
}
