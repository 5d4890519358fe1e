// The reader contract of the PNG, JPEG, GIF, TIFF and DICOM readers, through the
// reader chain and each reader alone: detection by content under the codes
// 0, 0xFFFF and the reader's own, an immediate 0 for another code, the
// pixel size from each format's density, reading into an existing item,
// every image of an animated GIF as an item of its own, and a compressed
// TIFF refused with the error beep.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/items.h"
#include "filters/dicomfile.h"
#include "filters/giffile.h"
#include "filters/jpegfile.h"
#include "filters/pngfile.h"
#include "filters/tifffile.h"
#include "platform/posix/sound_fake.h"
#include "tests/filters/image_support.h"
#include "tests/filters/imagetests.h"

using namespace imagetests;
using testfiles::TestDocument;

namespace {

struct Format {
    const char* name;
    uint16_t code;
    imagetest::Reader reader;
    std::string bytes;
    double pixelSize;   // from the file's density
};

// A 6 x 4 image written by our own writer at 72 pixels per inch.
template <typename Writer>
std::string Written(Writer writer, uint16_t code) {
    Image image(imagetest::PatternImage(6, 4, 4, 8));
    image->resolution = 1.0 / 72;
    uint32_t answer = 0;
    return WrittenBytes(writer, image.get(), code, &answer);
}

// An uncompressed little-endian grey TIFF of 3 x 2 at 300 pixels per inch.
std::string SmallTiff() {
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    } entries[] = {{256, 3, 1, 3}, {257, 3, 1, 2},  {258, 3, 1, 8},     {259, 3, 1, 1}, {262, 3, 1, 1},
                   {273, 4, 1, 0}, {278, 3, 1, 2},  {282, 5, 1, 0},     {283, 5, 1, 0}, {296, 3, 1, 2}};
    uint32_t data = 8 + 2 + 10 * 12 + 4;
    entries[5].value = data + 16;
    entries[7].value = data;
    entries[8].value = data + 8;
    std::string s = std::string("II\x2A\0", 4) + u32(8) + u16(10);
    for (const Entry& e : entries) s += u16(e.tag) + u16(e.type) + u32(e.count) + u32(e.value);
    s += u32(0) + u32(300) + u32(1) + u32(300) + u32(1) + "abcdef";
    return s;
}

std::vector<Format> Formats() {
    return {
        {"PNG", kFileTypePng, ReadPng, Written(WritePng, kFileTypePng), 1.0 / 72},
        {"JPEG", kFileTypeJpeg, ReadJpeg, Written(WriteJpeg, kFileTypeJpeg), 1.0 / 72},
        {"GIF", kFileTypeGif, ReadGif, Written(WriteGif, kFileTypeGif), 0.01},
        {"TIFF", kFileTypeTiff, ReadTiff, SmallTiff(), 1.0 / 300},
        {"DICOM", kFileTypeDicom, ReadDicom, Written(WriteDicom, kFileTypeDicom), 0.01},
    };
}

double ResolutionOf(Cell* item) {
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    return cells.resolution ? cells.resolution->a.d : -1;
}

}  // namespace

TEST(ImageReaders, CodesAndChain) {
    for (const Format& f : Formats()) {
        ASSERT_FALSE(f.bytes.empty()) << f.name;
        std::string path = WriteTemp(std::string("contract-") + f.name, f.bytes);
        for (uint16_t code : {uint16_t(0), uint16_t(0xFFFF), f.code}) {
            TestDocument document(kEditorPixel, "/tmp/a.zuv", kFileTypePixelText);
            uint32_t answer = imagetest::ReadImageFile(path, document.head, code, nullptr, f.reader);
            EXPECT_EQ(answer, uint32_t(kEditorPixel) << 16 | f.code) << f.name << " code " << code;
            PixelBuffer* image = imagetest::LastImage(document.head);
            ASSERT_NE(image, nullptr) << f.name;
            EXPECT_EQ(image->state, kBufferStateNew);
            EXPECT_NEAR(ResolutionOf(PrevMember(document.head)), f.pixelSize, 1e-12) << f.name;
        }
        // Another format's code: 0 at once, nothing built, the file untouched.
        TestDocument other(kEditorPixel, "/tmp/a.zuv", kFileTypePixelText);
        int64_t position = -1;
        uint16_t foreign = f.code == kFileTypeBmp ? kFileTypeGif : kFileTypeBmp;
        EXPECT_EQ(imagetest::ReadImageFile(path, other.head, foreign, nullptr, f.reader, &position), 0u) << f.name;
        EXPECT_EQ(position, 0) << f.name;
        EXPECT_EQ(PrevMember(other.head), NextMember(other.head)) << f.name << ": nothing but the header";
        // The chain finds the reader by the content.
        TestDocument chain(kEditorPixel, "/tmp/a.zuv", kFileTypePixelText);
        EXPECT_EQ(imagetest::ReadImageFile(path, chain.head, 0), uint32_t(kEditorPixel) << 16 | f.code) << f.name;
        // Each reader refuses the others' files, leaving the file at its start.
        for (const Format& g : Formats()) {
            if (g.code == f.code) continue;
            TestDocument none(kEditorPixel, "/tmp/a.zuv", kFileTypePixelText);
            position = -1;
            EXPECT_EQ(imagetest::ReadImageFile(path, none.head, 0, nullptr, g.reader, &position), 0u)
                << g.name << " on " << f.name;
            EXPECT_EQ(position, 0) << g.name << " on " << f.name;
        }
        std::filesystem::remove(path);
    }
}

// Read into an existing PixelArray: its resolution wins over the file's.
TEST(ImageReaders, IntoAnExistingItemTheItemsResolutionWins) {
    for (const Format& f : Formats()) {
        std::string path = WriteTemp(std::string("into-") + f.name, f.bytes);
        TestDocument document(kEditorDrawing, "/tmp/a.pcb", 0x4336);
        Cell* item = PlacePixelImage(nullptr, document.head, NewPixelBuffer(2, 2, 1, 8), "old.bmp", 6);
        ASSERT_NE(item, nullptr);
        PixelArrayCells cells;
        IndexPixelArrayCells(&cells, item);
        cells.resolution->a.d = 0.125;
        EXPECT_NE(imagetest::ReadImageFile(path, item, 0, nullptr, f.reader), 0u) << f.name;
        PixelBuffer* image = PlacedImage(item);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->columns, 2) << f.name;
        EXPECT_DOUBLE_EQ(image->resolution, 0.125) << f.name;
        EXPECT_EQ(PrevMember(document.head), item) << f.name << ": no second item";
        std::filesystem::remove(path);
    }
}

// An animated GIF gives one PixelArray per image in a document; read into
// an item only its first image is read.
TEST(ImageReaders, AnimatedGifGivesAnItemPerImage) {
    std::string path = SuiteFolder("gifpics") + "/welcome2.gif";
    TestDocument document(kEditorPixel, "/tmp/a.zuv", kFileTypePixelText);
    ASSERT_EQ(imagetest::ReadImageFile(path, document.head, 0), uint32_t(kEditorPixel) << 16 | kFileTypeGif);
    int items = 0;
    for (Cell* m = NextMember(document.head); m != document.head; m = NextMember(m))
        if (m->tag == kItemPixelArray) items++;
    EXPECT_EQ(items, 6);
    Cell* item = PrevMember(document.head);
    EXPECT_NE(imagetest::ReadImageFile(path, item, 0, nullptr, ReadGif), 0u);
    int after = 0;
    for (Cell* m = NextMember(document.head); m != document.head; m = NextMember(m))
        if (m->tag == kItemPixelArray) after++;
    EXPECT_EQ(after, 6);
}

TEST(ImageReaders, CompressedTiffIsRefusedWithTheBeep) {
    std::string path = SuiteFolder("tiffimages") + "/lzw-single-strip.tiff";
    ResetSoundFake();
    TestDocument document(kEditorPixel, "/tmp/a.zuv", kFileTypePixelText);
    EXPECT_EQ(imagetest::ReadImageFile(path, document.head, 0, nullptr, ReadTiff), 0u);
    EXPECT_EQ(PrevMember(document.head), NextMember(document.head));
    EXPECT_TRUE(!TheSoundFake().played.empty() || TheSoundFake().beeps > 0) << "the error beep";
}
