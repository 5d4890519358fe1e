// The text readers' chain, plain text with its text-or-binary test, and the
// hex dump that every other reader leaves the file to. CSV and dBASE tables
// have files of their own (csvreader.cpp, dbasereader.cpp).
#include "format/textreaders.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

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

// Large files are read on several threads: this thread splits the lines
// (ReadFileLine), the others turn batches of them into TextLines, each batch
// into a ring of its own; the rings are then joined in file order. Most of
// the time of a large read goes into filling fresh memory with Cells, which
// threads do side by side.
constexpr int64_t kParallelReadBytes = int64_t(4) << 20;   // smaller files are read on this thread
constexpr size_t kLineBatchBytes = size_t(512) << 10;       // text per batch
constexpr unsigned kMostReadThreads = 8;

// Lines read ahead, one after another in `chars`; each ends where its entry
// of `ends` says.
struct LineBatch {
    std::vector<char> chars;
    std::vector<size_t> ends;
    Cell* ring = nullptr;   // head of the batch's TextLines
    bool failed = false;    // the pool gave out
};

bool FillLineBatch(BufferedFile* file, LineBatch& batch) {
    batch.chars.clear();
    batch.ends.clear();
    int got;
    while (batch.chars.size() < kLineBatchBytes && (got = ReadFileLine(file)) > 0) {
        batch.chars.insert(batch.chars.end(), file->line, file->line + got - 1);
        batch.ends.push_back(batch.chars.size());
    }
    return !batch.ends.empty();
}

// The batch's TextLines first, then their texts: the cells that a walk
// over the lines visits (a recount, going to a line) lie side by side.
void BuildLineBatch(LineBatch& batch) {
    size_t start = 0;
    for (size_t end : batch.ends) {
        if (!AppendTextLineHead(batch.ring, batch.chars.data() + start, end - start)) {
            batch.failed = true;
            return;
        }
        start = end;
    }
    start = 0;
    Cell* line = batch.ring;
    for (size_t end : batch.ends) {
        line = NextMember(line);
        if (end > start && !StoreCellChars(line, batch.chars.data() + start, end - start)) {
            batch.failed = true;   // the half-stored line goes with the whole read
            return;
        }
        start = end;
    }
}

unsigned FillLineBatches(BufferedFile* file, std::vector<LineBatch>& batches) {
    unsigned filled = 0;
    while (filled < batches.size() && FillLineBatch(file, batches[filled])) filled++;
    return filled;
}

// Reads every line left in the file to the end of the DataFile. 0 when the
// pool gave out (what was added is then removed again). Two rounds of
// batches take turns: helper threads build one while this thread reads the
// next.
int ReadLinesInParallel(Cell* dataFile, BufferedFile* file) {
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostReadThreads);
    std::vector<LineBatch> rounds[2] = {std::vector<LineBatch>(threads), std::vector<LineBatch>(threads)};
    Cell* last = PrevMember(dataFile);
    bool failed = false;
    for (std::vector<LineBatch>& round : rounds) {
        for (LineBatch& batch : round) {
            batch.ring = AllocCell();
            if (!batch.ring) failed = true;
            else MakeRingOfOne(batch.ring);
        }
    }
    int current = 0;
    unsigned filled = failed ? 0 : FillLineBatches(file, rounds[current]);
    while (filled > 0) {
        std::vector<LineBatch>& round = rounds[current];
        std::vector<std::thread> helpers;
        for (unsigned i = 0; i < filled; i++) {
            try {
                helpers.emplace_back(BuildLineBatch, std::ref(round[i]));
            } catch (const std::system_error&) {
                BuildLineBatch(round[i]);   // no thread to be had: built here instead
            }
        }
        unsigned next = filled == threads ? FillLineBatches(file, rounds[1 - current]) : 0;
        for (std::thread& helper : helpers) helper.join();
        for (unsigned i = 0; i < filled; i++) {
            failed = failed || round[i].failed;
            ListAppendRing(dataFile, round[i].ring);
        }
        current = 1 - current;
        filled = failed ? 0 : next;
    }
    for (std::vector<LineBatch>& round : rounds)
        for (LineBatch& batch : round) FreeCell(batch.ring);   // every ring was emptied into the DataFile
    if (failed) RemoveMembersAfter(dataFile, last);
    return !failed;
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
    uint32_t answer = kTextKind | kFileTypeText;
    if (!limited && file->size - file->offset + file->count - file->position >= kParallelReadBytes)
        return ReadLinesInParallel(dataFile, file) ? answer : 0;
    Cell* last = PrevMember(dataFile);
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
