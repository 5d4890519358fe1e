// The buffered file: whole 256 KB blocks between the system and the buffer,
// lines copied straight from the buffer into the record's line buffer, and
// writes that remember their first failure so the close can report it.
#include "core/bufferedfile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/datafile.h"
#include "core/textchain.h"
#include "platform/filelock.h"
#include "platform/progress.h"

namespace {

constexpr int kOpenedBufferMark = 256;   // count and position of a file just opened for reading

// Forgets the open file without touching the system.
void ClearRecord(BufferedFile* file) {
    file->handle = nullptr;
    file->size = 0;
    file->offset = 0;
    file->count = 0;
    file->position = 0;
    file->writing = false;
    file->atEnd = false;
    file->failed = false;
    file->line[0] = 0;
    file->line[1] = 0;
}

// Refills an exhausted read buffer; false at the end of the file.
bool HasByte(BufferedFile* file) {
    if (file->position < file->count) return true;
    if (!file->handle || file->writing || file->atEnd) return false;
    return ReadFileBlock(file) > 0;
}

// The first byte at or after `at` that is CR or below (a line end, a NUL or
// another control character), or `stop`. Eight bytes are tested at a time:
// in a word, the lowest byte whose subtraction of 14 sets its top bit while
// the byte's own top bit is clear is exactly the first byte below 14 (no
// borrow reaches it from the bytes before, which are all 14 or more).
const unsigned char* SkipPlainBytes(const unsigned char* at, const unsigned char* stop) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr uint64_t kOnes = 0x0101010101010101ull;
#if defined(__SSE2__)
    // Sixteen bytes a step where the processor compares them at once: a
    // byte is CR or below when the greater of it and CR is CR.
    const __m128i cr = _mm_set1_epi8('\r');
    while (stop - at >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        unsigned low = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, cr), cr)));
        if (low) return at + std::countr_zero(low);
        at += 16;
    }
#endif
    while (stop - at >= 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        uint64_t flagged = (word - 14 * kOnes) & ~word & (0x80 * kOnes);
        if (flagged) return at + std::countr_zero(flagged) / 8;
        at += 8;
    }
    while (at < stop && *at > '\r') at++;
    return at;
}

void CloseOldFile(BufferedFile* file) {
    if (file->handle) CloseFile(file);
}

// The FileNameRecord of a DataFile given by its head or its node; null when
// the first member is something else.
Cell* FileNameRecordOf(Cell* document) {
    if (!document) return nullptr;
    Cell* head = document->tag == kTagDataFileNode ? document->link : document;
    if (!head) return nullptr;
    Cell* first = NextMember(head);
    if (first == head || first->tag != kTagHeaderRecord || CellKey(first) != kHeaderKeyFileName)
        return nullptr;
    return first;
}

// The lock sub-cell when it holds a handle.
Cell* HeldLockOf(Cell* record) {
    Cell* lock = record ? FindSubCell(record, kTagLockHandle) : nullptr;
    return lock && lock->a.ptr ? lock : nullptr;
}

}  // namespace

BufferedFile* NewBufferedFile() {
    BufferedFile* file = new (std::nothrow) BufferedFile;
    if (!file) return nullptr;
    ClearRecord(file);
    file->showProgress = false;
    file->error = 0;
    return file;
}

void FreeBufferedFile(BufferedFile* file) {
    if (!file) return;
    CloseOldFile(file);
    delete file;
}

// ---- Opening and closing

int OpenReadFile(BufferedFile* file, const char* path) {
    CloseOldFile(file);
    ClearRecord(file);
    FileHandle handle = OpenFileForReading(path, kShareNone);
    int64_t size = handle ? GetOpenFileSize(handle) : -1;
    if (size < 0) {
        file->error = LastFileError();
        if (handle) CloseFileHandle(handle);
        return 0;
    }
    file->handle = handle;
    file->size = size;
    // Nothing is buffered yet, and the buffer says so by looking used up:
    // the first read fills it.
    file->count = kOpenedBufferMark;
    file->position = kOpenedBufferMark;
    file->error = 0;
    if (file->showProgress) BeginFileProgress(int(size / kFileBufferSize) + 1, path);
    return 1;
}

int OpenWriteFile(BufferedFile* file, const char* path) {
    CloseOldFile(file);
    ClearRecord(file);
    file->handle = CreateFileForWriting(path);
    if (!file->handle) {
        file->error = LastFileError();
        return 0;
    }
    file->writing = true;
    file->count = kFileBufferSize;
    file->error = 0;
    return 1;
}

int CloseFile(BufferedFile* file) {
    if (!file->handle) return 0;
    if (file->showProgress && !file->writing) EndFileProgress();
    bool whole = !file->writing || (!file->failed && file->position == 0);
    bool closed = CloseFileHandle(file->handle);
    if (!closed) file->error = LastFileError();
    ClearRecord(file);
    return whole && closed;
}

FileHandle DetachFile(BufferedFile* file) {
    FileHandle handle = file->handle;
    if (!handle) return nullptr;
    if (file->showProgress && !file->writing) EndFileProgress();
    ClearRecord(file);
    return handle;
}

// ---- Reading

int ReadFileBlock(BufferedFile* file) {
    if (!file->handle || file->writing) return 0;
    if (file->showProgress) StepFileProgress();
    int64_t got = ReadFromFile(file->handle, file->buffer, kFileBufferSize);
    if (got < 0) {
        // A read error ends the file for this reader, as a short read would.
        file->error = LastFileError();
        got = 0;
    }
    file->count = int(got);
    file->position = 0;
    file->offset += got;
    file->atEnd = got == 0;
    return file->count;
}

int SeekFile(BufferedFile* file, int64_t offset) {
    if (!file->handle || file->writing || offset < 0) return 0;
    int64_t blockStart = file->offset - file->count;
    if (offset >= blockStart && offset < file->offset) {
        file->position = int(offset - blockStart);
        return file->count;
    }
    int64_t aligned = offset - offset % kFileBufferSize;
    if (!SetFilePosition(file->handle, aligned)) {
        file->error = LastFileError();
        return 0;
    }
    file->offset = aligned;
    ReadFileBlock(file);
    int within = int(offset - aligned);
    // Past the end the position stays on the block's end, so the next read
    // finds the end of the file rather than bytes beyond the buffered ones.
    file->position = within < file->count ? within : file->count;
    return offset < file->size ? file->count : 0;
}

int PeekFileByte(BufferedFile* file) {
    if (!HasByte(file)) return 0;
    return file->buffer[file->position];
}

int ReadFileByte(BufferedFile* file) {
    if (!HasByte(file)) return 0;
    return file->buffer[file->position++];
}

int ReadFileLine(BufferedFile* file) {
    char* line = file->line;
    int length = 0;
    bool sawReturn = false;
    bool full = false;     // the line reached the greatest length
    bool ended = false;    // a line end was met
    bool readAny = false;
    bool cut = false;      // ended by the greatest length, the rest to come
    while (!ended && HasByte(file)) {
        readAny = true;
        // Scan the buffered run directly; the checks of HasByte are needed
        // only once per block.
        const unsigned char* at = file->buffer + file->position;
        const unsigned char* stop = file->buffer + file->count;
        while (at < stop) {
            if (!sawReturn && !full) {
                // Most bytes are above CR: copy their run in one go.
                const unsigned char* runStop = stop - at > kFileLineMaxLength - length
                                                   ? at + (kFileLineMaxLength - length) : stop;
                const unsigned char* run = SkipPlainBytes(at, runStop);
                std::memcpy(line + length, at, size_t(run - at));
                length += int(run - at);
                at = run;
                full = length == kFileLineMaxLength;
                if (at == stop) break;
            }
            unsigned char c = *at;
            if (c == 0) {
                at++;
            } else if (c == '\n') {
                at++;
                ended = true;
                break;
            } else if (sawReturn) {
                ended = true;  // left for the next line
                break;
            } else if (c == '\r') {
                at++;
                sawReturn = true;
            } else if (full) {
                ended = true;
                cut = true;
                break;
            } else {
                line[length++] = char(c);
                at++;
                // A full line still takes the line end right behind it, so
                // a line of exactly the greatest length is not followed by a
                // false empty one.
                full = length == kFileLineMaxLength;
            }
        }
        file->position = int(at - file->buffer);
    }
    line[length] = 0;
    line[length + 1] = 0;
    file->lineCut = cut;
    if (!readAny || (!ended && !sawReturn && length == 0)) return 0;
    return length + 1;
}

const char* ReadFileLineInPlace(BufferedFile* file, int* length) {
    const unsigned char* at = file->buffer + file->position;
    const unsigned char* stop = file->buffer + file->count;
    const unsigned char* end = file->writing ? stop : SkipPlainBytes(at, stop);
    // A CR as the last buffered byte, or before a NUL, may yet pair with an
    // LF: ReadFileLine settles that.
    int taken = 0;
    if (end < stop && end - at < kFileLineMaxLength) {
        if (*end == '\n') taken = 1;
        else if (*end == '\r' && end + 1 < stop && end[1] != 0) taken = end[1] == '\n' ? 2 : 1;
    }
    if (taken) {
        *length = int(end - at);
        file->position = int(end + taken - file->buffer);
        file->lineCut = false;
        return reinterpret_cast<const char*>(at);
    }
    int answer = ReadFileLine(file);
    *length = answer > 0 ? answer - 1 : 0;
    return answer > 0 ? file->line : nullptr;
}

int ReadFileBytes(BufferedFile* file, void* destination, int count) {
    unsigned char* to = static_cast<unsigned char*>(destination);
    to[0] = 0;
    if (count <= 0) return 0;
    if (count > kFileBufferSize) count = kFileBufferSize;
    int copied = 0;
    while (copied < count && HasByte(file)) {
        int piece = file->count - file->position;
        if (piece > count - copied) piece = count - copied;
        std::memcpy(to + copied, file->buffer + file->position, size_t(piece));
        file->position += piece;
        copied += piece;
    }
    return copied;
}

int64_t ReadFileDirect(BufferedFile* file, void* destination, int64_t count) {
    unsigned char* to = static_cast<unsigned char*>(destination);
    if (count <= 0 || !file->handle || file->writing) return 0;
    int64_t copied = file->count - file->position;
    if (copied > count) copied = count;
    if (copied > 0) {
        std::memcpy(to, file->buffer + file->position, size_t(copied));
        file->position += int(copied);
    } else {
        copied = 0;
    }
    if (copied == count || file->atEnd) return copied;
    while (copied < count) {
        if (file->showProgress) StepFileProgress();
        int64_t piece = count - copied < kFileBufferSize ? count - copied : kFileBufferSize;
        int64_t got = ReadFromFile(file->handle, to + copied, piece);
        if (got <= 0) {
            if (got < 0) file->error = LastFileError();
            file->atEnd = true;
            break;
        }
        copied += got;
        file->offset += got;
    }
    // Nothing is buffered now: the next read fills the buffer from here.
    file->count = 0;
    file->position = 0;
    return copied;
}

int64_t ReadFileAt(BufferedFile* file, void* destination, int64_t count, int64_t offset) {
    if (count <= 0 || !file->handle || file->writing) return 0;
    int64_t got = ReadFromFileAt(file->handle, destination, count, offset);
    return got < 0 ? 0 : got;
}

bool CutLinePiece(BufferedFile* file, BufferedFile* piece, std::vector<unsigned char>& carry, int most,
                  const char* notBefore) {
    piece->position = 0;
    piece->count = int(carry.size());
    if (!carry.empty()) std::memcpy(piece->buffer, carry.data(), carry.size());
    carry.clear();
    while (piece->count < most) {
        if (file->position >= file->count && ReadFileBlock(file) <= 0) return true;   // the file's end
        int n = std::min(file->count - file->position, most - piece->count);
        std::memcpy(piece->buffer + piece->count, file->buffer + file->position, size_t(n));
        piece->count += n;
        file->position += n;
    }
    const size_t guard = notBefore ? std::strlen(notBefore) : 0;
    int keep = piece->count;
    for (; keep > 0; keep--) {
        if (piece->buffer[keep - 1] != '\n') continue;
        size_t after = size_t(piece->count - keep);
        if (guard == 0 || (after >= guard && std::memcmp(piece->buffer + keep, notBefore, guard) != 0)) break;
    }
    if (keep == 0) return false;
    carry.assign(piece->buffer + keep, piece->buffer + piece->count);
    piece->count = keep;
    return true;
}

int RestartFileAt(BufferedFile* file, int64_t offset) {
    if (!file->handle || file->writing || offset < 0) return 0;
    if (!SetFilePosition(file->handle, offset)) {
        file->error = LastFileError();
        return 0;
    }
    file->offset = offset;
    file->count = 0;
    file->position = 0;
    file->atEnd = false;
    return 1;
}

// ---- Writing

int WriteFileBytes(BufferedFile* file, const void* source, int64_t count) {
    if (!file->handle || !file->writing) return 0;
    const unsigned char* from = static_cast<const unsigned char*>(source);
    while (count > 0 && !file->failed) {
        int room = file->count - file->position;
        int piece = count < room ? int(count) : room;
        std::memcpy(file->buffer + file->position, from, size_t(piece));
        file->position += piece;
        from += piece;
        count -= piece;
        if (file->position == file->count) FlushFile(file);
    }
    return !file->failed;
}

int WriteFileDirect(BufferedFile* file, const void* source, int64_t count) {
    if (!file->handle || !file->writing) return 0;
    // A piece far below a block is cheaper copied than written alone.
    if (count < kFileBufferSize / 8 && count <= file->count - file->position)
        return WriteFileBytes(file, source, count);
    if (!FlushFile(file)) return 0;
    if (WriteToFile(file->handle, source, count)) {
        file->offset += count;
    } else {
        file->failed = true;
        file->error = LastFileError();
    }
    return !file->failed;
}

int FlushFile(BufferedFile* file) {
    if (!file->handle || !file->writing) return 0;
    if (file->position > 0 && !file->failed) {
        if (WriteToFile(file->handle, file->buffer, file->position)) {
            file->offset += file->position;
        } else {
            file->failed = true;
            file->error = LastFileError();
        }
    }
    // What could not be written is dropped: the file is already incomplete,
    // and the close will say so.
    file->position = 0;
    file->count = kFileBufferSize;
    return file->failed ? 0 : kFileBufferSize;
}

// ---- Document locks

int LockDataFile(Cell* document) {
    Cell* record = FileNameRecordOf(document);
    if (!record) return -2;
    if (HeldLockOf(record)) return 0;
    // The path as long as the record holds it: a name longer than the
    // system's usual limit may still open where the system allows it.
    size_t cells = 0;
    for (Cell* cell = record->link; cell && cell->tag == 0; cell = cell->link) cells++;
    std::vector<char> path(cells * kCellTextSize + 1);
    OutCursor out = OutCursorOf(path.data(), path.size());
    AppendCellTextRaw(out, record->link);
    if (out.truncated || !path[0]) return -1;
    void* handle = OpenDocumentLock(path.data());
    if (!handle) return -1;
    Cell* lock = GetSubCell(record, kTagLockHandle);
    if (!lock) {
        CloseDocumentLock(handle);
        return -1;
    }
    lock->a.ptr = handle;
    return 1;
}

int IsDataFileLocked(Cell* document) { return HeldLockOf(FileNameRecordOf(document)) != nullptr; }

void* TakeDataFileLock(Cell* document) {
    Cell* lock = HeldLockOf(FileNameRecordOf(document));
    if (!lock) return nullptr;
    void* handle = lock->a.ptr;
    lock->a.u = 0;
    return handle;
}

int UnlockDataFile(Cell* document) {
    Cell* lock = HeldLockOf(FileNameRecordOf(document));
    if (!lock) return 0;
    CloseDocumentLock(lock->a.ptr);
    lock->a.u = 0;
    return 1;
}
