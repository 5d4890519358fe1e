// Fuzz target for the CSV writer: the input's lines become table lines
// ("|" before every cell, cells split at "|"), are written as CSV records
// and read back by the CSV reader. Every cell must come back as it went,
// blanks around it aside: quoting may never shift, split or merge fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/textchain.h"
#include "format/textreaders.h"
#include "format/textwriters.h"
#include "scratch.h"

namespace {

// The cells of a table line, each without leading blanks and trailing
// characters 0 to 32; empty cells at the end are left out.
std::vector<std::string> CellsOf(const std::string& line) {
    std::vector<std::string> cells;
    size_t at = 1;
    while (at <= line.size()) {
        size_t bar = line.find('|', at);
        size_t end = bar == std::string::npos ? line.size() : bar;
        std::string cell = line.substr(at, end - at);
        size_t first = cell.find_first_not_of(' ');
        cell = first == std::string::npos ? std::string() : cell.substr(first);
        while (!cell.empty() && static_cast<unsigned char>(cell.back()) <= 32) cell.pop_back();
        cells.push_back(cell);
        at = end + 1;
    }
    while (!cells.empty() && cells.back().empty()) cells.pop_back();
    return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch::Path("csvwrite", "written.csv");
    static BufferedFile* file = NewBufferedFile();

    // Line breaks and NULs cannot stand inside a table cell.
    std::vector<std::string> table(1, "|");
    for (size_t i = 0; i < size && table.size() < 64; i++) {
        char c = char(data[i]);
        if (c == '\n')
            table.push_back("|");
        else if (c != '\r' && c != 0)
            table.back() += c;
    }
    std::string csv, record;
    for (const std::string& line : table) {
        if (!CsvRecordOfTableLine(line, record)) std::abort();
        csv += record + "\r\n";
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(csv.data(), 1, csv.size(), out);
    std::fclose(out);

    Cell* document = CreateDataFile(nullptr, path.c_str(), 0);
    if (!document) return 0;
    if (!OpenReadFile(file, path.c_str())) std::abort();
    ReadFileBlock(file);
    if (ReadCsvFile(nullptr, document, file, path.c_str(), kFileTypeCsv) != KindAndCode(1u, kFileTypeCsv)) std::abort();
    CloseFile(file);
    size_t index = 0;
    // Aligning pads a number column's cells to its widest cell and moves
    // them right, so a read line can be several times its record's length.
    std::vector<char> text(6 * csv.size() + 64);
    for (Cell* member = NextMember(document); member != document; member = NextMember(member)) {
        if (member->tag != 13) continue;
        CopyCellTextRaw(text.data(), text.size(), member->link);
        if (index >= table.size() || CellsOf(text.data()) != CellsOf(table[index])) std::abort();
        index++;
    }
    if (index != table.size()) std::abort();
    ReleaseCellTree(document->link);
    return 0;
}
