// What the image-decoder fuzz targets share: the input as a file in memory,
// opened through one buffered file with its first block read, as the reader
// chain hands a file to a reader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/bufferedfile.h"
#include "fuzz/scratch.h"

namespace decoderfuzz {

// The input written to the target's scratch folder and opened. The one
// record serves every run.
inline BufferedFile* OpenInput(const char* target, const uint8_t* data, size_t size) {
    static BufferedFile* file = NewBufferedFile();
    static const std::string path = fuzzscratch::Path(target, "input");
    if (!file) std::abort();
    CloseFile(file);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (!OpenReadFile(file, path.c_str())) std::abort();
    ReadFileBlock(file);
    return file;
}

// A file of the target's scratch folder for what it writes back.
inline const std::string& OutputPath(const char* target) {
    static const std::string path = fuzzscratch::Path(target, "output");
    return path;
}

}  // namespace decoderfuzz
