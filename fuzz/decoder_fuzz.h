// What the image-decoder fuzz targets share: the input as a file in memory,
// opened through one buffered file with its first block read, as the reader
// chain hands a file to a reader.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/bufferedfile.h"

namespace decoderfuzz {

// The input written to a scratch file of this process in memory and opened;
// null when that fails. The one record serves every run.
inline BufferedFile* OpenInput(const char* target, const uint8_t* data, size_t size) {
    static BufferedFile* file = NewBufferedFile();
    static std::string path = "/dev/shm/qv-fuzz-" + std::string(target) + "-" + std::to_string(getpid());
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

}  // namespace decoderfuzz
