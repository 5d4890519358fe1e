// Fuzz target for the CSV reader: the input is written to a file in the
// target's scratch folder and read as CSV into a new DataFile, which is then
// released. Every line must be a table line, and no more table lines may
// come out than the input has line ends, plus one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "format/textreaders.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch::Path("csv", "input.csv");
    static BufferedFile* file = NewBufferedFile();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    size_t lineEnds = 0;
    for (size_t i = 0; i < size; i++) lineEnds += data[i] == '\r' || data[i] == '\n';
    Cell* document = CreateDataFile(nullptr, path.c_str(), 0);
    if (!document) return 0;
    if (!OpenReadFile(file, path.c_str())) std::abort();
    ReadFileBlock(file);
    uint32_t answer = ReadCsvFile(nullptr, document, file, path.c_str(), 0);
    CloseFile(file);
    if (answer != KindAndCode(1u, kFileTypeCsv)) std::abort();
    size_t lines = 0;
    for (Cell* member = NextMember(document); member != document; member = NextMember(member)) {
        if (member->tag != 13) continue;
        lines++;
        if (!member->link || member->link->tag != 0 || CellChars(member->link)[0] != '|') std::abort();
    }
    if (lines > lineEnds + 1) std::abort();
    ReleaseCellTree(document->link);
    return 0;
}
