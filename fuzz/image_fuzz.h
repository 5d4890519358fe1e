// What the fuzz targets of the image readers share: the input is written to
// a file in memory and read by one reader into a new DataFile. A reader that
// answers must leave exactly one PixelArray whose image is as large as its
// slot says; one that refuses must leave the DataFile empty and the file at
// its first byte. An image that was read is written with the format's writer
// (when it has one) and must read back to the same size and type.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/bufferedfile.h"
#include "core/datafile.h"
#include "filters/pixelimage.h"
#include "fuzz/scratch.h"
#include "platform/posix/messagebox_fake.h"

namespace imagefuzz {

using Reader = uint32_t (*)(EditingWindow*, Cell*, BufferedFile*, const char*, uint16_t);
using Writer = uint32_t (*)(EditingWindow*, PixelBuffer*, BufferedFile*, const char*, uint16_t);

inline std::string ScratchPath(const char* target, const char* what) { return fuzzscratch::Path(target, what); }

inline BufferedFile* SharedFile() {
    static BufferedFile* file = NewBufferedFile();
    if (!file) std::abort();
    return file;
}

// Reads the file into a new DataFile; the image read, or null. The caller
// releases the DataFile.
inline PixelBuffer* ReadInto(Cell* document, const std::string& path, Reader reader, uint32_t* answer) {
    BufferedFile* file = SharedFile();
    Cell* before = PrevMember(document);
    if (!OpenReadFile(file, path.c_str())) std::abort();
    ReadFileBlock(file);
    *answer = reader(nullptr, document, file, path.c_str(), 0);
    int64_t position = file->offset - file->count + file->position;
    CloseFile(file);
    Cell* last = PrevMember(document);
    if (!*answer) {
        if (last != before || position != 0) std::abort();   // refused: nothing left behind
        return nullptr;
    }
    if (last == before || PrevMember(last) != before) std::abort();   // exactly one item
    PixelBuffer* image = PlacedImage(last);
    if (!image || image->rows < 1 || image->columns < 1) std::abort();
    return image;
}

inline int Run(const char* target, Reader reader, Writer writer, uint16_t code, const uint8_t* data, size_t size) {
    static const std::string path = ScratchPath(target, "in");
    static const std::string back = ScratchPath(target, "out");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    Cell* document = CreateDataFile(nullptr, path.c_str(), 0);
    if (!document) return 0;
    uint32_t answer = 0;
    PixelBuffer* image = ReadInto(document, path, reader, &answer);
    // A few bytes of run-length data can ask for a 32767 x 32767 image;
    // reading it is the test. Writing it and reading it back would hold two
    // such images at once, past the fuzzer's memory limit, and prove nothing
    // that a smaller one does not.
    const int64_t kMostRoundTripBytes = int64_t(256) << 20;
    if (image && int64_t(image->rowBytes) * image->rows > kMostRoundTripBytes) image = nullptr;
    if (image && writer) {
        BufferedFile* file = SharedFile();
        if (!OpenWriteFile(file, back.c_str())) std::abort();
        uint32_t written = writer(nullptr, image, file, back.c_str(), code);
        bool flushed = FlushFile(file) != 0;
        if (!CloseFile(file) || !flushed || written != code) std::abort();
        Cell* again = CreateDataFile(nullptr, back.c_str(), 0);
        uint32_t answerAgain = 0;
        PixelBuffer* copy = again ? ReadInto(again, back, reader, &answerAgain) : nullptr;
        if (again && (!copy || copy->rows != image->rows || copy->columns != image->columns ||
                      copy->channels != image->channels))
            std::abort();
        if (again) ReleaseCellTree(again->link);
    }
    ReleaseCellTree(document->link);
    ResetMessageBoxFake();   // a reader's warnings do not pile up over a run
    return 0;
}

}  // namespace imagefuzz
