// GIF with our LZW decoder and coder: giflib's test pictures decode to what
// ImageMagick shows, the LZW corner cases (small code sizes, a code that
// names the string being made, interlaced rows), the graphic-control block
// of an animation, damaged and hostile files refused, and the writer's files
// read back by us and accepted by ImageMagick.
#include "filters/giffile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "filters/imagefiles.h"
#include "pixel/imageslots.h"
#include "pixel/pixeltype.h"
#include "tests/filters/imagetests.h"

using namespace imagetests;

namespace {

struct Decoded {
    std::vector<PixelBuffer*> images;
    int count = 0;
    ~Decoded() {
        for (PixelBuffer* b : images) FreePixelBuffer(b);
    }
};

void Decode(const std::string& bytes, Decoded* d, bool firstOnly = false) {
    d->count = DecodeGifBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &d->images, firstOnly);
}

// Codes packed least significant bit first into data sub-blocks (with the
// terminator), each code of the width given beside it.
std::string PackCodes(const std::vector<std::pair<int, int>>& codes) {
    std::string data;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, width] : codes) {
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits) data += char(acc);
    std::string blocks;
    for (size_t i = 0; i < data.size(); i += 255) {
        std::string part = data.substr(i, 255);
        blocks += char(part.size()) + part;
    }
    return blocks + '\0';
}

std::string Header(int width, int height, int tableBits) {
    std::string h = "GIF89a";
    h += char(width), h += char(width >> 8), h += char(height), h += char(height >> 8);
    h += char(0x80 | (tableBits - 1)), h += '\0', h += '\0';
    for (int i = 0; i < (1 << tableBits); i++) h += char(i * 10), h += char(i * 20), h += char(i * 30);
    return h;
}

std::string Descriptor(int left, int top, int width, int height, int flags) {
    std::string d = ",";
    for (int v : {left, top, width, height}) d += char(v), d += char(v >> 8);
    return d + char(flags);
}

std::string Control(int disposal, bool transparent, int index) {
    return std::string("\x21\xF9\x04", 3) + char(disposal << 2 | (transparent ? 1 : 0)) + '\0' + '\0' + char(index) +
           '\0';
}

std::string Pixels(const PixelBuffer* b) {
    std::string s;
    for (int r = 0; r < b->rows; r++) {
        if (r) s += "/";
        for (int c = 0; c < b->columns; c++) s += char('0' + b->rowTable[r][c]);
    }
    return s;
}

}  // namespace

// Every frame ImageMagick shows opaque has our palette colour; the frame
// counts agree.
TEST(GifFile, GiflibPicturesDecodeAsImageMagickShowsThem) {
    std::string folder = SuiteFolder("gifpics");
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << ": run scripts/setup";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".gif") continue;
        std::string path = entry.path().string();
        files++;
        Decoded d;
        Decode(ReadAll(path), &d);
        ASSERT_GT(d.count, 0) << path;
        bool ok = false;
        std::string pam = RunTool("convert '" + path + "' -coalesce pam:-", &ok);
        ASSERT_TRUE(ok) << "ImageMagick's convert failed on " << path;
        size_t pos = 0;
        int frame = 0, mismatches = 0;
        for (; pos < pam.size() && frame < d.count; frame++) {
            NetpbmImage ref = ParseNetpbmAt(pam, pos);
            ASSERT_TRUE(ref.depth == 3 || ref.depth == 4) << path;   // 3: no transparency
            const PixelBuffer* image = d.images[size_t(frame)];
            ASSERT_EQ(image->columns, ref.width) << path;
            ASSERT_EQ(image->rows, ref.height) << path;
            for (int r = 0; r < ref.height; r++)
                for (int c = 0; c < ref.width; c++) {
                    if (ref.depth == 4 && ref.at(r, c, 3) != 255) continue;
                    uint32_t colour = image->palette[image->rowTable[r][c]];
                    uint32_t want = uint32_t(ref.at(r, c, 0)) << 16 | ref.at(r, c, 1) << 8 | ref.at(r, c, 2);
                    if (colour != want) mismatches++;
                }
        }
        EXPECT_EQ(frame, d.count) << path;
        EXPECT_EQ(mismatches, 0) << path;
    }
    EXPECT_GE(files, 8);
}

TEST(GifFile, LzwCornerCases) {
    // Two colours, minimum code size 2: clear 4, end 5, first string 6,
    // codes of 3 bits until the next free code reaches 8. 1 and 1 make
    // entry 6 = "11", 0 makes entry 7 = "10" (now 4 bits), and 8, the code
    // being made, names "0" followed by its own first pixel.
    Decoded two;
    Decode(Header(5, 1, 1) + Descriptor(0, 0, 5, 1, 0) + '\2' +
               PackCodes({{4, 3}, {1, 3}, {1, 3}, {0, 3}, {8, 4}, {5, 4}}) + ";",
           &two);
    ASSERT_EQ(two.count, 1);
    EXPECT_EQ(Pixels(two.images[0]), "11000");

    // Interlaced rows: 10 rows fill 0, 8, then 4, then 2, 6, then 1, 3, 5,
    // 7, 9; the pixel values tell the order the rows came in.
    std::vector<std::pair<int, int>> interlaced = {{16, 5}};
    for (int i = 0; i < 10; i++) interlaced.push_back({i, 5});
    interlaced.push_back({17, 5});
    Decoded ten;
    Decode(Header(1, 10, 4) + Descriptor(0, 0, 1, 10, 0x40) + '\4' + PackCodes(interlaced) + ";", &ten);
    ASSERT_EQ(ten.count, 1);
    EXPECT_EQ(Pixels(ten.images[0]), "0/5/3/6/2/7/4/8/1/9");

    // Three rows, interlaced: the pass starting at row 4 is skipped.
    Decoded three;
    Decode(Header(1, 3, 4) + Descriptor(0, 0, 1, 3, 0x40) + '\4' + PackCodes({{16, 5}, {1, 5}, {2, 5}, {3, 5}, {17, 5}}) +
               ";",
           &three);
    ASSERT_EQ(three.count, 1);
    EXPECT_EQ(Pixels(three.images[0]), "1/3/2");
}

// Three images: each starts as a copy of the one before; a transparent pixel
// keeps the pixel below it, or becomes 0 under disposal method 2. The
// control block comes before its image and applies to it.
TEST(GifFile, AnimationWithGraphicControl) {
    auto frame = [](int a, int b) {
        return Descriptor(0, 0, 2, 1, 0) + '\2' + PackCodes({{4, 3}, {a, 3}, {b, 3}, {5, 3}});
    };
    std::string file = Header(2, 1, 2) + frame(1, 2) + Control(1, true, 3) + frame(3, 1) +
                       Control(2, true, 3) + frame(2, 3) + ";";
    Decoded d;
    Decode(file, &d);
    ASSERT_EQ(d.count, 3);
    EXPECT_EQ(Pixels(d.images[0]), "12");
    EXPECT_EQ(Pixels(d.images[1]), "11");   // pixel 0 transparent: the first image's 1 shows through
    EXPECT_EQ(Pixels(d.images[2]), "20");   // disposal 2: the transparent pixel becomes 0
    Decoded first;
    Decode(file, &first, true);
    EXPECT_EQ(first.count, 1);
}

TEST(GifFile, DamagedAndHostileFilesAreRefused) {
    std::string good = Header(2, 1, 2) + Descriptor(0, 0, 2, 1, 0) + '\2' + PackCodes({{4, 3}, {1, 3}, {2, 3}, {5, 3}}) + ";";
    std::string second = good.substr(0, good.size() - 1) + Descriptor(0, 0, 2, 1, 0) + '\2' + "\1";
    std::string hugeScreen = Header(2, 1, 2);
    hugeScreen[6] = hugeScreen[7] = hugeScreen[8] = hugeScreen[9] = char(0x7F);
    struct Case {
        const char* name;
        std::string bytes;
        int count;
    } cases[] = {
        {"whole", good, 1},
        {"truncated in the image data", good.substr(0, good.size() - 4), 0},
        {"code size 0", Header(2, 1, 2) + Descriptor(0, 0, 2, 1, 0) + '\0' + PackCodes({{1, 1}}), 0},
        {"code size 12", Header(2, 1, 2) + Descriptor(0, 0, 2, 1, 0) + '\x0C' + PackCodes({{1, 13}}), 0},
        {"global table past the end", Header(2, 1, 2).substr(0, 16), 0},
        {"huge screen from a few bytes", hugeScreen, 0},
        {"no image", Header(2, 1, 2) + ";", 0},
        {"second image cut short", second, 1},
        {"image beyond the screen is clipped", Header(2, 1, 2) + Descriptor(60000, 60000, 2, 1, 0) + '\2' +
                                                   PackCodes({{4, 3}, {1, 3}, {2, 3}, {5, 3}}),
         1},
    };
    for (const Case& c : cases) {
        Decoded d;
        Decode(c.bytes, &d);
        EXPECT_EQ(d.count, c.count) << c.name;
    }
}

TEST(GifFile, OnePixelFileBytes) {
    Image image(NewPixelBuffer(1, 1, 1, 8));
    image->rowTable[0][0] = 7;
    uint32_t answer = 0;
    std::string bytes = WrittenBytes(WriteGif, image.get(), kFileTypeGif, &answer);
    ASSERT_EQ(answer, kFileTypeGif);
    ASSERT_EQ(bytes.size(), 792u + 5 + 2);
    EXPECT_EQ(bytes.substr(0, 6), "GIF87a");
    EXPECT_EQ(uint8_t(bytes[10]), 0xF7);
    EXPECT_EQ(uint8_t(bytes[791]), 8);
    // 256, 7, 257 at 9 bits each: 27 bits in 4 bytes.
    uint32_t codes = 256 | 7 << 9 | 257u << 18;
    EXPECT_EQ(bytes.substr(792), std::string("\x04", 1) + char(codes) + char(codes >> 8) + char(codes >> 16) +
                                     char(codes >> 24) + std::string("\0;", 2));
}

// The coder's tables fill (4096 codes) on a noisy image and restart with a
// clear code; every type the writer takes reads back to the written indexes
// and ImageMagick accepts the file.
TEST(GifFile, WriterTableReadsBack) {
    struct Case {
        const char* name;
        int columns, rows, channels, bits;
    } cases[] = {
        {"palette noise fills the table", 301, 199, 1, 8},
        {"unsigned 16", 17, 5, 1, 16},
        {"float grey", 9, 9, 1, -32},
        {"colour", 33, 7, 4, 8},
        {"float colour", 8, 8, 4, -32},
        {"one pixel", 1, 1, 1, 8},
        {"widest", 32767, 1, 1, 8},
    };
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        Image image(NewPixelBuffer(c.columns, c.rows, c.channels, c.bits));
        ASSERT_TRUE(image) << c.name;
        for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i) * 0x030507 & 0xFFFFFF;
        for (DisplayLevels& l : image->levels) l = {0, 0, 300};
        int bytes = PixelBytes(c.channels, c.bits);
        for (int r = 0; r < c.rows; r++)
            for (int i = 0; i < c.columns * bytes; i++) {
                seed = seed * 1103515245 + 12345;
                image->rowTable[r][i] = uint8_t(seed >> 16);
            }
        if (c.bits == -32)
            for (int r = 0; r < c.rows; r++)
                for (int i = 0; i < c.columns * c.channels; i++) {
                    float v = float((r * 31 + i * 17) % 300);
                    std::memcpy(image->rowTable[r] + i * 4, &v, 4);
                }
        uint32_t answer = 0;
        std::string path = WriteTemp("table.gif", WrittenBytes(WriteGif, image.get(), kFileTypeGif, &answer));
        ASSERT_EQ(answer, kFileTypeGif) << c.name;
        // Debian's ImageMagick policy refuses images wider than 16K pixels.
        if (c.columns <= 16384) {
            bool ok = false;
            std::string report = RunTool("identify '" + path + "' 2>&1", &ok);
            EXPECT_TRUE(ok) << c.name << ": " << report;
        }
        Decoded d;
        Decode(ReadAll(path), &d);
        ASSERT_EQ(d.count, 1) << c.name;
        const PixelBuffer* back = d.images[0];
        ASSERT_EQ(back->columns, c.columns);
        ASSERT_EQ(back->rows, c.rows);
        // What the writer fed its coder.
        PixelBuffer* fed = nullptr;
        if (c.channels == 4) fed = ConvertPixelType(ClonePixelBuffer(image.get()), 1, 8, 1);
        auto mapping = std::make_unique<DisplayMapping>();
        PrepareDisplayMapping(mapping.get(), image.get());
        std::vector<uint8_t> grey(size_t(c.columns));
        int mismatches = 0;
        for (int r = 0; r < c.rows; r++) {
            DisplayRowBytes(mapping.get(), fed ? fed : image.get(), r, grey.data());
            for (int col = 0; col < c.columns; col++)
                if (back->rowTable[r][col] != grey[size_t(col)]) mismatches++;
        }
        EXPECT_EQ(mismatches, 0) << c.name;
        FreePixelBuffer(fed);
        std::filesystem::remove(path);
    }
}
