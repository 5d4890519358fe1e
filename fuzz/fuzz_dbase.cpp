// Fuzz target for the dBASE table reader and the text test: the input is
// written to a file in the target's scratch folder and read as a dBASE
// table into a new DataFile, which is then released. A table that was read
// has lines of one length, each beginning with "|", and no more record lines
// than the file has bytes after its header.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "core/textchain.h"
#include "format/textreaders.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch::Path("dbase", "input.dbf");
    static BufferedFile* file = NewBufferedFile();
    static std::vector<char> text(1 << 20);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    int textual = IsTextBlock(data, int(size));
    if (textual != 0 && textual != 1) std::abort();
    Cell* document = CreateDataFile(nullptr, path.c_str(), 0);
    if (!document) return 0;
    if (!OpenReadFile(file, path.c_str())) std::abort();
    ReadFileBlock(file);
    int headerLength = IsDbaseHeader(file->buffer, file->count);
    uint32_t answer = ReadDbaseTable(nullptr, document, file, path.c_str(), kFileTypeDbase);
    CloseFile(file);
    if ((answer != 0) != (headerLength != 0)) std::abort();
    size_t lines = 0;
    size_t width = 0;
    for (Cell* member = NextMember(document); member != document; member = NextMember(member)) {
        if (member->tag != 13) continue;
        size_t length = size_t(CopyCellTextRaw(text.data(), text.size(), member->link));
        if (text[0] != '|') std::abort();
        if (lines++ == 0) width = length;
        if (length != width) std::abort();
    }
    if (answer && (lines == 0 || lines - 1 > size - size_t(headerLength))) std::abort();
    ReleaseCellTree(document->link);
    return 0;
}
