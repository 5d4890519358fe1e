// Fuzz target for the buffered file's readers. The input is written to a
// file in the target's scratch folder and read back as lines, which must
// keep every byte but NULs and line ends, each within the line buffer with
// its two NULs; then bytes are read at offsets taken from the input, which
// must give the file's own bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bufferedfile.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzscratch::Path("bufferedfile", "input.txt");
    static BufferedFile* file = NewBufferedFile();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    size_t kept = 0;
    for (size_t i = 0; i < size; i++) kept += data[i] != 0 && data[i] != '\r' && data[i] != '\n';
    if (!OpenReadFile(file, path.c_str())) std::abort();
    size_t read = 0;
    while (int answer = ReadFileLine(file)) {
        size_t length = std::strlen(file->line);
        if (answer != int(length) + 1 || length > size_t(kFileLineMaxLength)) std::abort();
        if (file->line[length + 1] != 0) std::abort();
        read += length;
    }
    if (read != kept) std::abort();

    for (size_t i = 0; i + 2 <= size && i < 64; i += 2) {
        int64_t offset = (data[i] | (data[i + 1] << 8)) % (int64_t(size) + 2);
        int count = SeekFile(file, offset);
        if ((offset < int64_t(size)) != (count > 0)) std::abort();
        int byte = ReadFileByte(file);
        if (byte != (offset < int64_t(size) ? data[offset] : 0)) std::abort();
    }
    if (!CloseFile(file)) std::abort();
    return 0;
}
