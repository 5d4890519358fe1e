// What the image reader and writer tests share: opening a file as the reader
// chain hands it over (first block read), the folder of the other programs'
// test pictures, running another program and taking its output, Netpbm
// images as the reference decoders write them, and images to write.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/pixelbuffer.h"

namespace imagetests {

struct FileCloser {
    void operator()(BufferedFile* f) const {
        CloseFile(f);
        FreeBufferedFile(f);
    }
};
using OpenFile = std::unique_ptr<BufferedFile, FileCloser>;

struct ImageFreer {
    void operator()(PixelBuffer* b) const { FreePixelBuffer(b); }
};
using Image = std::unique_ptr<PixelBuffer, ImageFreer>;

// The file opened for reading with its first block in the buffer; null when
// it cannot be opened.
inline OpenFile OpenForReader(const std::string& path) {
    OpenFile file(NewBufferedFile());
    if (!file || !OpenReadFile(file.get(), path.c_str())) return nullptr;
    ReadFileBlock(file.get());
    return file;
}

// The bytes written as a file in the test's temporary folder; its path.
inline std::string WriteTemp(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("qv-images-" + std::to_string(getpid()) + "-" + name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path.string();
}

inline std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
        std::fclose(f);
    }
    return bytes;
}

// What a writer of the image contract writes into a new file: its bytes,
// with the writer's answer in `answer`.
template <typename Writer>
std::string WrittenBytes(Writer writer, PixelBuffer* image, uint16_t code, uint32_t* answer) {
    std::string path = WriteTemp("written.img", "");
    OpenFile out(NewBufferedFile());
    *answer = 0;
    if (!out || !OpenWriteFile(out.get(), path.c_str())) return std::string();
    *answer = writer(nullptr, image, out.get(), nullptr, code);
    FlushFile(out.get());
    out.reset();
    std::string bytes = ReadAll(path);
    std::remove(path.c_str());
    return bytes;
}

// The folder where scripts/fetch-image-suites put the other programs' test
// pictures (QV_IMAGE_SUITES overrides it); `part` is one of its folders.
inline std::string SuiteFolder(const char* part) {
    const char* given = std::getenv("QV_IMAGE_SUITES");
    std::string root = given ? given : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") +
                                           "/.cache/quorvanta/imagesuites";
    return root + "/" + part;
}

// Runs the shell command and answers its standard output; `ok` false when it
// could not run or ended with a non-zero status (a missing tool too).
inline std::string RunTool(const std::string& command, bool* ok) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *ok = false;
        return out;
    }
    char block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, pipe)) > 0) out.append(block, n);
    *ok = pclose(pipe) == 0;
    return out;
}

// A Netpbm image (P5, P6 or P7 with maxval up to 65535) as samples per
// pixel in file order; depth 0 when the text is no such image.
struct NetpbmImage {
    int width = 0, height = 0, depth = 0, maxval = 0;
    std::vector<int> samples;
    int at(int row, int column, int channel) const {
        return samples[(size_t(row) * width + column) * depth + channel];
    }
};

// The image that starts at `pos`; `pos` moves behind it (streams of several
// images, as ImageMagick writes the frames of an animation).
inline NetpbmImage ParseNetpbmAt(const std::string& text, size_t& pos) {
    NetpbmImage image;
    auto word = [&]() {
        while (pos < text.size()) {
            if (text[pos] == '#') {
                while (pos < text.size() && text[pos] != '\n') pos++;
            } else if (isspace(static_cast<unsigned char>(text[pos]))) {
                pos++;
            } else {
                break;
            }
        }
        size_t start = pos;
        while (pos < text.size() && !isspace(static_cast<unsigned char>(text[pos]))) pos++;
        return text.substr(start, pos - start);
    };
    std::string magic = word();
    if (magic == "P7") {
        for (std::string w = word(); !w.empty() && w != "ENDHDR"; w = word()) {
            if (w == "WIDTH") image.width = std::stoi(word());
            else if (w == "HEIGHT") image.height = std::stoi(word());
            else if (w == "DEPTH") image.depth = std::stoi(word());
            else if (w == "MAXVAL") image.maxval = std::stoi(word());
            else if (w == "TUPLTYPE") word();
        }
    } else if (magic == "P5" || magic == "P6") {
        image.width = std::stoi(word());
        image.height = std::stoi(word());
        image.maxval = std::stoi(word());
        image.depth = magic == "P5" ? 1 : 3;
    } else {
        return NetpbmImage();
    }
    pos++;   // the one white-space byte that ends the header
    size_t count = size_t(image.width) * image.height * image.depth;
    int bytes = image.maxval > 255 ? 2 : 1;
    if (text.size() < pos + count * bytes) return NetpbmImage();
    image.samples.resize(count);
    for (size_t i = 0; i < count; i++) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + pos + i * bytes;
        image.samples[i] = bytes == 2 ? p[0] << 8 | p[1] : p[0];
    }
    pos += count * bytes;
    while (pos < text.size() && isspace(static_cast<unsigned char>(text[pos]))) pos++;
    return image;
}

inline NetpbmImage ParseNetpbm(const std::string& text) {
    size_t pos = 0;
    return ParseNetpbmAt(text, pos);
}

// R, G, B of a (4,8) pixel.
inline int Red(const PixelBuffer* b, int r, int c) { return b->rowTable[r][c * 4 + 2]; }
inline int Green(const PixelBuffer* b, int r, int c) { return b->rowTable[r][c * 4 + 1]; }
inline int Blue(const PixelBuffer* b, int r, int c) { return b->rowTable[r][c * 4]; }

// The largest difference of R, G, B between a (4,8) image and a reference
// (grey references count for all three; samples scaled to 0..255); -1 when
// the sizes differ.
inline int LargestDifference(const PixelBuffer* image, const NetpbmImage& ref) {
    if (!image || image->columns != ref.width || image->rows != ref.height) return -1;
    int worst = 0;
    for (int r = 0; r < ref.height; r++)
        for (int c = 0; c < ref.width; c++)
            for (int k = 0; k < 3; k++) {
                int want = ref.at(r, c, ref.depth >= 3 ? k : 0);
                if (ref.maxval != 255) want = (want * 255 + ref.maxval / 2) / ref.maxval;
                int got = k == 0 ? Red(image, r, c) : k == 1 ? Green(image, r, c) : Blue(image, r, c);
                worst = std::max(worst, std::abs(got - want));
            }
    return worst;
}

}  // namespace imagetests
