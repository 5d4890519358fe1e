// The text readers' chain, plain text with its text-or-binary test, and the
// hex dump that every other reader leaves the file to. CSV and dBASE tables
// have files of their own (csvreader.cpp, dbasereader.cpp).
#include "format/textreaders.h"

#include <algorithm>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/textchain.h"
#include "format/textreaderparts.h"
#include "platform/threadend.h"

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

// Large files are read on several threads. This thread cuts the file into
// pieces that end right after a line end and hands them out; helper threads
// read each piece line by line (ReadFileLine, as a small file is read) into
// a ring of TextLines of its own, and the rings are joined in file order at
// the end. Most of the time of a large read goes into filling fresh memory
// with Cells, which the helpers do side by side.
constexpr int64_t kParallelReadBytes = int64_t(4) << 20;   // smaller files are read on this thread
constexpr unsigned kMostReadThreads = 8;

// What ReadLinesInParallel answers besides 0 (the pool gave out).
constexpr int kAllLinesRead = 1;
constexpr int kRestLeftToRead = 2;   // from the file's read position on, line by line

// The lines a reader made and the widest one's display width, as the view
// counts them (TextLines whose width does not fit their value word are
// measured again).
struct LineCounts {
    int lines = 0;
    int widest = 0;
};

void CountLine(LineCounts& counts, const Cell* line, const char* text, size_t length) {
    counts.lines++;
    int width = line->value < 0xFFFF ? line->value : TextDisplayWidthOf(text, length);
    if (width > counts.widest) counts.widest = width;
}

struct LinePiece {
    BufferedFile* bytes;   // the piece in the buffer of a record with no file open
    size_t order;          // its place in the file
};

// Shared by this thread and the helpers, under `lock`.
struct LineReading {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<BufferedFile*> empty;   // records waiting to take a piece
    std::deque<LinePiece> waiting;      // pieces waiting for a helper
    struct PieceRing {
        size_t order;
        Cell* ring;
        LineCounts counts;
    };
    std::vector<PieceRing> rings;       // each piece's TextLines, by order
    bool finished = false;              // no more pieces will come
    bool failed = false;                // the pool gave out
};

void ReadPieces(LineReading* reading) {
    LineReading& r = *reading;
    std::unique_lock<std::mutex> hold(r.lock);
    for (;;) {
        r.changed.wait(hold, [&] { return !r.waiting.empty() || r.finished; });
        if (r.waiting.empty()) return;
        LinePiece piece = r.waiting.front();
        r.waiting.pop_front();
        bool wanted = !r.failed;
        hold.unlock();
        Cell* ring = wanted ? AllocCell() : nullptr;
        bool ok = ring != nullptr;
        LineCounts counts;
        if (ring) {
            MakeRingOfOne(ring);
            int got;
            while (ok && (got = ReadFileLine(piece.bytes)) > 0) {
                const Cell* line = AppendTextLineChars(ring, piece.bytes->line, size_t(got - 1));
                ok = line != nullptr;
                if (ok) CountLine(counts, line, piece.bytes->line, size_t(got - 1));
            }
        }
        hold.lock();
        if (ring) r.rings.push_back({piece.order, ring, counts});
        if (wanted && !ok) r.failed = true;
        r.empty.push_back(piece.bytes);
        r.changed.notify_all();
    }
}

// Reads the file's lines to the end of the DataFile on helper threads, each
// piece counted by its helper and the counts added into `counts`. Answers
// kAllLinesRead; kRestLeftToRead when a line longer than a piece was met (the
// file's position is put back to the piece holding it) or no helper could be
// had; 0 when the pool gave out (what was added is removed again).
int ReadLinesInParallel(Cell* dataFile, BufferedFile* file, LineCounts& counts) {
    unsigned helperCount = std::clamp(std::thread::hardware_concurrency(), 1u, kMostReadThreads);
    LineReading r;
    for (unsigned i = 0; i < 2 * helperCount; i++) {
        if (BufferedFile* record = NewBufferedFile()) r.empty.push_back(record);
    }
    std::vector<std::thread> helpers;
    for (unsigned i = 0; i < helperCount && !r.empty.empty(); i++) {
        try {
            helpers.emplace_back([&r] {
                ThreadEndGuard ending;
                ReadPieces(&r);
            });
        } catch (const std::system_error&) {
            break;   // fewer helpers, or none: then the lines are read here
        }
    }
    Cell* last = PrevMember(dataFile);
    int answer = helpers.empty() ? kRestLeftToRead : kAllLinesRead;
    std::vector<unsigned char> carry;
    int64_t resumeAt = 0;
    for (size_t order = 0; answer == kAllLinesRead; order++) {
        BufferedFile* piece;
        {
            std::unique_lock<std::mutex> hold(r.lock);
            r.changed.wait(hold, [&] { return !r.empty.empty() || r.failed; });
            if (r.failed) break;
            piece = r.empty.back();
            r.empty.pop_back();
        }
        bool cut = CutLinePiece(file, piece, carry, kFileBufferSize);
        std::lock_guard<std::mutex> hold(r.lock);
        if (!cut) {
            resumeAt = file->offset - file->count + file->position - piece->count;
            answer = kRestLeftToRead;
        }
        if (!cut || piece->count == 0) {
            r.empty.push_back(piece);
            break;
        }
        r.waiting.push_back(LinePiece{piece, order});
        r.changed.notify_one();
    }
    {
        std::lock_guard<std::mutex> hold(r.lock);
        r.finished = true;
        r.changed.notify_all();
    }
    for (std::thread& helper : helpers) helper.join();
    for (BufferedFile* record : r.empty) FreeBufferedFile(record);
    std::sort(r.rings.begin(), r.rings.end(),
              [](const LineReading::PieceRing& a, const LineReading::PieceRing& b) { return a.order < b.order; });
    for (LineReading::PieceRing& piece : r.rings) {
        ListAppendRing(dataFile, piece.ring);
        FreeCell(piece.ring);
        counts.lines += piece.counts.lines;
        counts.widest = std::max(counts.widest, piece.counts.widest);
    }
    if (r.failed) {
        RemoveMembersAfter(dataFile, last);
        return 0;
    }
    if (answer == kRestLeftToRead && !helpers.empty()) SeekFile(file, resumeAt);
    return answer;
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

int IsPreviewWindow(const EditingWindow* window) { return window && window->SubWindowMark >= kFileDialogPreviewMark; }

// ---- Line ends

LineEndForm LineEndFormOf(const unsigned char* bytes, int count, int after) {
    for (int i = 0; i < count; i++) {
        if (bytes[i] == '\n') return kLineEndsLf;
        if (bytes[i] != '\r') continue;
        int next = i + 1 < count ? bytes[i + 1] : after;
        return next == '\n' ? kLineEndsCrLf : kLineEndsCr;
    }
    return kLineEndsCrLf;
}

void StoreLineEndForm(Cell* dataFile, LineEndForm form) {
    Cell* record = dataFile ? FindHeaderRecord(dataFile, kHeaderKeyFileName) : nullptr;
    if (!record) return;
    if (Cell* kept = form == kLineEndsCrLf ? FindSubCell(record, kTagLineEnds) : GetSubCell(record, kTagLineEnds))
        kept->a = WordOfInt(form);
}

LineEndForm DocumentLineEndForm(Cell* dataFile) {
    Cell* kept = dataFile ? FindHeaderSubCell(dataFile, kHeaderKeyFileName, kTagLineEnds) : nullptr;
    if (!kept) return kLineEndsCrLf;
    switch (kept->a.i) {
    case kLineEndsLf: return kLineEndsLf;
    case kLineEndsCr: return kLineEndsCr;
    default: return kLineEndsCrLf;
    }
}

const char* LineEndText(LineEndForm form) {
    switch (form) {
    case kLineEndsLf: return "\n";
    case kLineEndsCr: return "\r";
    default: return "\r\n";
    }
}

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
    // The first line end lies in the first block unless the first line is
    // longer than a block; a CR that ends the block is looked behind.
    const unsigned char* block = file->buffer + file->position;
    int blockBytes = file->count - file->position;
    unsigned char behind = 0;
    int after = blockBytes > 0 && block[blockBytes - 1] == '\r' && ReadFileAt(file, &behind, 1, file->offset) == 1
                    ? behind : -1;
    StoreLineEndForm(dataFile, LineEndFormOf(block, blockBytes, after));
    Cell* last = PrevMember(dataFile);
    // Counts are kept only for a text read whole into a DataFile without
    // lines: then they are the document's.
    const bool counting = last == dataFile || last->tag == kTagHeaderRecord;
    LineCounts counts;
    if (!limited && file->size - file->offset + file->count - file->position >= kParallelReadBytes) {
        int read = ReadLinesInParallel(dataFile, file, counts);
        if (read == 0) return 0;
        if (read == kAllLinesRead) {
            if (counting) NoteReadTextCounts(dataFile, counts.lines, counts.widest);
            return answer;
        }
    }
    int lines = 0;
    // ReadFileLine answers the line's length + 1 and drops NULs, so the
    // line is stored without being measured again. A line longer than its
    // buffer comes in pieces, which are joined again: a save must write the
    // line as it was, not with a break at every cut.
    std::string longLine;
    int got;
    while ((got = ReadFileLine(file)) > 0) {
        if (file->lineCut || !longLine.empty()) {
            longLine.append(file->line, size_t(got - 1));
            if (file->lineCut) continue;
        }
        if (limited && lines == kPreviewLineLimit) {
            answer |= kAnswerStoppedEarly;
            break;
        }
        bool whole = longLine.empty();
        const char* chars = whole ? file->line : longLine.data();
        const size_t size = whole ? size_t(got - 1) : longLine.size();
        const Cell* line = AppendTextLineChars(dataFile, chars, size);
        if (!line) {
            RemoveMembersAfter(dataFile, last);
            return 0;
        }
        CountLine(counts, line, chars, size);
        longLine.clear();
        lines++;
    }
    if (counting && !(answer & kAnswerStoppedEarly)) NoteReadTextCounts(dataFile, counts.lines, counts.widest);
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
