// The CSV reader: records taken from the file's bytes with RFC 4180 quoting,
// so quoted fields may hold commas, doubled quotes and line breaks and any
// field may be of any length, then laid out as an aligned table of "|"
// cells in which number columns line up on their decimal points.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/datafile.h"
#include "format/textreaderparts.h"
#include "format/textreaders.h"

namespace {

// Columns with an alignment entry of their own; later ones share the last.
constexpr int kTableColumns = 16384;

// What the alignment knows of one column.
// Counts are 64 bits wide: a field may be longer than any 32-bit count.
struct ColumnEntry {
    int64_t digits;     // most integer digits (a minus sign counted); -1: not a number column
    int64_t fraction;   // most decimals + 1 for the point; 0: no point seen
    int64_t width;      // widest cell, characters
};

// A cell read as a number: an optional "-", digits, and at most one "."
// followed by digits. An empty cell is a number without digits.
struct CellNumber {
    bool numeric;
    int64_t digits;     // integer digits, the minus sign counted
    int64_t fraction;   // 0 without a point, else 1 + the digits after it
};

CellNumber ReadCellNumber(const char* at, const char* end) {
    CellNumber number = {true, 0, 0};
    if (at < end && *at == '-') {
        number.digits = 1;
        at++;
    }
    for (; at < end; at++) {
        if (*at >= '0' && *at <= '9') {
            if (number.fraction)
                number.fraction++;
            else
                number.digits++;
        } else if (*at == '.' && !number.fraction) {
            number.fraction = 1;
        } else {
            number.numeric = false;
            break;
        }
    }
    return number;
}

// The bounds of the cell that starts at `at` (just after its "|"), leading
// and trailing blanks left out; `next` gets the position of the following
// "|" or the line's end.
void TrimmedCell(const char* at, const char* lineEnd, const char** start, const char** end,
                 const char** next) {
    const char* bar = static_cast<const char*>(std::memchr(at, '|', size_t(lineEnd - at)));
    *next = bar ? bar : lineEnd;
    while (at < *next && *at == ' ') at++;
    const char* stop = *next;
    while (stop > at && stop[-1] == ' ') stop--;
    *start = at;
    *end = stop;
}

bool IsTableLine(const std::string& line) { return !line.empty() && line[0] == '|'; }

// First pass: the widths and number layouts of the columns.
std::vector<ColumnEntry> MeasureColumns(const std::vector<std::string>& lines) {
    std::vector<ColumnEntry> columns;
    bool firstLine = true;
    for (const std::string& line : lines) {
        if (!IsTableLine(line)) continue;
        const char* at = line.c_str() + 1;
        const char* lineEnd = line.c_str() + line.size();
        for (int column = 0;; column++) {
            const char *start, *end, *next;
            TrimmedCell(at, lineEnd, &start, &end, &next);
            if (column >= int(columns.size()) && column < kTableColumns) columns.push_back({0, 0, 0});
            ColumnEntry& entry = columns[size_t(std::min(column, kTableColumns - 1))];
            entry.width = std::max<int64_t>(entry.width, end - start);
            if (entry.digits >= 0) {
                CellNumber number = ReadCellNumber(start, end);
                // A first line of names does not make a column text.
                if (!number.numeric && !firstLine) {
                    entry.digits = -1;
                } else if (number.numeric) {
                    entry.digits = std::max(entry.digits, number.digits);
                    entry.fraction = std::max(entry.fraction, number.fraction);
                }
            }
            if (next == lineEnd) break;
            at = next + 1;
        }
        firstLine = false;
    }
    return columns;
}

// Second pass for one line: each cell padded to its column, numbers moved
// right so that their points (or ends) stand where the column's points do.
std::string AlignLine(const std::string& line, bool firstLine, const std::vector<ColumnEntry>& columns) {
    std::string out;
    out.reserve(line.size());
    const char* at = line.c_str() + 1;
    const char* lineEnd = line.c_str() + line.size();
    for (int column = 0;; column++) {
        out += '|';
        size_t cellStart = out.size();
        while (at < lineEnd && *at == ' ') at++;
        const ColumnEntry& entry = columns[size_t(std::min(column, kTableColumns - 1))];
        int64_t len = entry.width;
        if (entry.digits >= 0 && (entry.digits || entry.fraction)) {
            len = std::max(len, entry.digits + entry.fraction);
            const char* integerEnd = at;
            if (integerEnd < lineEnd && *integerEnd == '-') integerEnd++;
            while (integerEnd < lineEnd && *integerEnd >= '0' && *integerEnd <= '9') integerEnd++;
            char after = integerEnd < lineEnd ? *integerEnd : 0;
            // A name in the first line stays left-aligned; a number there
            // aligns like the others.
            if (!firstLine || after == 0 || after == ' ' || after == '.' || after == '|') {
                int64_t blanks = (len - entry.fraction) - (integerEnd - at);
                if (blanks > 0) {
                    out.append(size_t(blanks), ' ');
                    len -= blanks;
                }
            }
        }
        const char* bar = static_cast<const char*>(std::memchr(at, '|', size_t(lineEnd - at)));
        const char* next = bar ? bar : lineEnd;
        out.append(at, size_t(next - at));
        len -= next - at;
        while (len < 0 && out.size() > cellStart && out.back() == ' ') {
            out.pop_back();
            len++;
        }
        if (len > 0) out.append(size_t(len), ' ');
        if (next == lineEnd) break;
        at = next + 1;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The next byte of the file, or -1 at its end.
int TakeByte(BufferedFile* file) {
    if (file->position >= file->count && ReadFileBlock(file) <= 0) return -1;
    return file->buffer[file->position++];
}

// Reads the whole file as CSV records, each made a table line: "|" and the
// fields with "|" between them. A line ends at LF, CR LF or a lone CR; NUL
// bytes are dropped, as the line reader drops them.
std::vector<std::string> ReadCsvRecords(BufferedFile* file) {
    enum FieldState { kFieldStart, kPlain, kQuoted, kQuoteInQuoted };
    std::vector<std::string> lines;
    std::string line = "|";
    FieldState state = kFieldStart;
    bool pending = false;       // the current record has begun
    bool afterReturn = false;   // a CR was just taken; an LF right after it belongs to it
    for (int c; (c = TakeByte(file)) >= 0;) {
        if (c == 0) continue;
        if (afterReturn) {
            afterReturn = false;
            if (c == '\n') continue;
        }
        pending = true;
        if (state == kQuoteInQuoted) {
            if (c == '"') {   // a doubled quote stands for one
                line += '"';
                state = kQuoted;
                continue;
            }
            // The closing quote. What follows it up to the comma is kept:
            // a stray character after a quote is not worth losing data for.
            state = kPlain;
        }
        if (state == kQuoted) {
            if (c == '"') {
                state = kQuoteInQuoted;
            } else if (c == '\r' || c == '\n') {
                // A table line cannot hold a line break: it becomes a blank.
                line += ' ';
                afterReturn = c == '\r';
            } else {
                line += char(c);
            }
            continue;
        }
        if (state == kFieldStart && c == '"') {
            state = kQuoted;
            continue;
        }
        if (c == ',') {
            line += '|';
            state = kFieldStart;
        } else if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line = "|";
            state = kFieldStart;
            pending = false;
            afterReturn = c == '\r';
        } else {
            line += char(c);
            state = kPlain;
        }
    }
    if (pending) lines.push_back(std::move(line));
    return lines;
}

// 1 when the name ends in ".csv", letters in any case.
int HasCsvExtension(const char* name) {
    size_t length = name ? std::strlen(name) : 0;
    if (length < 4) return 0;
    const char* ending = name + length - 4;
    return ending[0] == '.' && (ending[1] | 0x20) == 'c' && (ending[2] | 0x20) == 's' &&
           (ending[3] | 0x20) == 'v';
}

}  // namespace

void AlignTableLines(std::vector<std::string>& lines) {
    std::vector<ColumnEntry> columns = MeasureColumns(lines);
    bool firstLine = true;
    for (std::string& line : lines) {
        if (!IsTableLine(line)) continue;
        line = AlignLine(line, firstLine, columns);
        firstLine = false;
    }
}

uint32_t ReadCsvFile(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                     const char* fileName, uint16_t code) {
    if (code != 0 && code != kFileTypeCsv) return 0;
    if (code == 0 && !HasCsvExtension(fileName)) return 0;
    std::vector<std::string> lines = ReadCsvRecords(file);
    AlignTableLines(lines);
    if (!AppendTextLines(dataFile, lines)) return 0;
    return KindAndCode(kEditorText, kFileTypeCsv);
}
