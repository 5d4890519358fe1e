// The dBASE III table reader: the header and its field descriptors checked
// against the bytes the file has, then one table line per record with every
// column padded to its widest cell. Memo files are not read.
#include <algorithm>
#include <cstdio>

#include "core/datafile.h"
#include "format/textreaderparts.h"
#include "format/textreaders.h"

namespace {

constexpr int kDbaseHeaderSize = 32;       // the file header and each field descriptor
constexpr int kDbaseHeaderLimit = 8192;    // longest header length taken
constexpr int kDbaseNameSize = 11;         // a descriptor's name field, NUL-padded
constexpr int kSeqWidth = 5;               // the record number column

uint32_t ReadU32LE(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// A field's bytes as a cell: trailing blanks dropped, "|" made "_" so that it
// cannot split the cell, NUL made a blank so that it cannot end the line.
std::string CellOf(const unsigned char* bytes, int count) {
    std::string cell(reinterpret_cast<const char*>(bytes), size_t(count));
    for (char& c : cell) {
        if (c == '|') c = '_';
        if (c == 0) c = ' ';
    }
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    return cell;
}

// Second pass: every cell padded to its column's width.
void PadColumns(std::vector<std::string>& lines, const std::vector<int>& widths) {
    for (std::string& line : lines) {
        std::string out;
        size_t at = 1;
        for (size_t column = 0;; column++) {
            size_t bar = line.find('|', at);
            size_t end = bar == std::string::npos ? line.size() : bar;
            out += '|';
            out.append(line, at, end - at);
            int width = widths[std::min(column, widths.size() - 1)];
            if (int(end - at) < width) out.append(size_t(width) - (end - at), ' ');
            if (bar == std::string::npos) break;
            at = bar + 1;
        }
        line = std::move(out);
    }
}

}  // namespace

int IsDbaseHeader(const unsigned char* bytes, int count) {
    if (count < kDbaseHeaderSize || bytes[0] != 3) return 0;
    int headerLength = bytes[8] | bytes[9] << 8;
    // The header holds itself and its terminator; the block must hold the
    // byte after it too.
    if (headerLength <= kDbaseHeaderSize || headerLength >= kDbaseHeaderLimit || headerLength >= count) return 0;
    if (bytes[headerLength - 1] != '\r' || bytes[headerLength] != ' ') return 0;
    return headerLength;
}

uint32_t ReadDbaseTable(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                        const char* fileName, uint16_t code) {
    if (code != 0 && code != kFileTypeDbase) return 0;
    const unsigned char* header = file->buffer + file->position;
    int headerLength = IsDbaseHeader(header, file->count - file->position);
    if (!headerLength) return 0;

    int fieldCount = headerLength / kDbaseHeaderSize - 1;
    int32_t recordCount = int32_t(ReadU32LE(header + 4));
    std::vector<int> fieldLengths;
    std::vector<int> widths = {kSeqWidth};
    std::string names = "|Seq";
    int recordLength = 1;   // the deletion flag
    for (int field = 0; field < fieldCount; field++) {
        const unsigned char* descriptor = header + kDbaseHeaderSize * (field + 1);
        int nameLength = 0;
        while (nameLength < kDbaseNameSize && descriptor[nameLength]) nameLength++;
        std::string name = CellOf(descriptor, nameLength);
        names += '|';
        names += name;
        widths.push_back(int(name.size()));
        fieldLengths.push_back(descriptor[16]);
        recordLength += descriptor[16];
    }

    // Records begin right after the header, whatever its descriptors say.
    // No more are shown than the file has bytes for: a record needs its
    // deletion flag and one byte more (so the end-of-file mark 0x1A alone is
    // none); the last may be cut short and shows empty fields where its
    // bytes are missing.
    int64_t available = file->size > headerLength ? file->size - headerLength : 0;
    int64_t fileRecords = available > 1 ? (available - 1 + recordLength - 1) / recordLength : 0;
    int64_t records = std::min<int64_t>(std::max(recordCount, 0), fileRecords);

    std::vector<std::string> lines;
    lines.push_back(std::move(names));
    if (records > 0 && SeekFile(file, headerLength) > 0) {
        std::vector<unsigned char> record(static_cast<size_t>(recordLength));
        for (int64_t number = 1; number <= records; number++) {
            int got = ReadFileBytes(file, record.data(), recordLength);
            char seq[24];
            std::snprintf(seq, sizeof seq, "|%5lld", (long long)number);
            std::string line = seq;
            widths[0] = std::max(widths[0], int(line.size()) - 1);
            int offset = 1;   // past the deletion flag: deleted records are shown too
            for (int field = 0; field < fieldCount; field++) {
                int length = std::clamp(got - offset, 0, fieldLengths[size_t(field)]);
                std::string cell = CellOf(record.data() + offset, length);
                widths[size_t(field) + 1] = std::max(widths[size_t(field) + 1], int(cell.size()));
                line += '|';
                line += cell;
                offset += fieldLengths[size_t(field)];
            }
            lines.push_back(std::move(line));
        }
    }

    PadColumns(lines, widths);
    if (!AppendTextLines(dataFile, lines)) return 0;
    return KindAndCode(kEditorText, kFileTypeDbase);
}
