// Fuzz target for the table tools and the line comparison of the text
// editor: the input's lines are columnized (the first byte choosing one set
// of widths or one per run) and compacted, and compared with a changed copy
// of themselves. Columnizing must keep the number of lines and leave other
// lines alone, and do nothing more when done again; compacting twice must
// give what compacting once gave; lines agree with themselves and in either
// order; a resynchronisation stays inside both texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/textcolumns.h"
#include "text/textcompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 13) return 0;
    std::vector<std::string> lines(1);
    for (size_t i = 1; i < size; i++) {
        if (data[i] == '\n') lines.emplace_back();
        else if (data[i] && data[i] != '\t') lines.back().push_back(char(data[i]));   // display lines
    }
    const int allLines = data[0] & 1;

    std::vector<std::string> columns = lines;
    ColumnizeTableLines(columns, allLines);
    if (columns.size() != lines.size()) std::abort();
    for (size_t i = 0; i < lines.size(); i++)
        if ((lines[i].empty() || lines[i][0] != '|') && columns[i] != lines[i]) std::abort();
    std::vector<std::string> again = columns;
    ColumnizeTableLines(again, allLines);
    if (again != columns) std::abort();

    for (const std::string& line : lines) {
        const std::string compact = CompactTableLine(line);
        if (CompactTableLine(compact) != compact) std::abort();
        if (!TextLinesAgree(line.c_str(), line.c_str())) std::abort();
    }

    // The lines against a copy with every third line changed.
    std::vector<std::string> other = lines;
    for (size_t i = 0; i < other.size(); i += 3) other[i] += data[0] & 2 ? "x" : " ";
    for (size_t i = 0; i < lines.size(); i++)
        if (TextLinesAgree(lines[i].c_str(), other[i].c_str()) != TextLinesAgree(other[i].c_str(), lines[i].c_str()))
            std::abort();
    const size_t from = (data[0] >> 2) % lines.size();
    int aLines = -1, bLines = -1;
    if (FindResynchronisation(lines, from, other, from, 1 + (data[0] >> 4), &aLines, &bLines) &&
        (aLines < 0 || bLines < 0 || size_t(aLines) > lines.size() - from || size_t(bLines) > other.size() - from))
        std::abort();
    return 0;
}
