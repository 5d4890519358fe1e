// PNG through libpng: the PNG suite decoded as netpbm's pngtopam decodes it,
// densities of the pHYs chunk, damaged and truncated files refused, and the
// writer's files read back to the same pixels and passed by pngcheck.
#include "filters/pngfile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "filters/imagefiles.h"
#include "tests/filters/imagetests.h"
#include "tests/testfiles.h"

using namespace imagetests;

namespace {

Image DecodeFile(const std::string& path, double* density) {
    OpenFile file = OpenForReader(path);
    if (!file) return nullptr;
    return Image(DecodePng(file.get(), density));
}

std::string WritePngBytes(PixelBuffer* image, uint32_t* answer) {
    return WrittenBytes(WritePng, image, kFileTypePng, answer);
}

}  // namespace

// The file gamma of the gAMA chunk, 0 when there is none.
double FileGamma(const std::string& bytes) {
    size_t at = bytes.find("gAMA");
    if (at == std::string::npos || at + 8 > bytes.size()) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at + 4;
    return (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]) / 100000.0;
}

// The colour key of an RGB file's tRNS chunk (red, green, blue), or -1s.
std::vector<int> RgbColourKey(const std::string& bytes) {
    size_t at = bytes.find("tRNS");
    if (at == std::string::npos || at < 4 || at + 10 > bytes.size()) return {-1, -1, -1};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    if (p[-1] != 6 || p[-2] || p[-3] || p[-4]) return {-1, -1, -1};
    return {p[4] << 8 | p[5], p[6] << 8 | p[7], p[8] << 8 | p[9]};
}

// pngtopam gives the stored samples and their alpha; the reference takes
// them to 8 bits and through the gamma correction for a display of 2.2 that
// we ask of libpng. Opaque pixels must match within 2 (libpng works on the
// 16-bit samples before cutting them, and rounds its own way); fully
// transparent pixels of a file with a background chunk show one colour, the
// background, and those of a file without one show white (pngtopam reports
// the colour key of an RGB file as opaque, so the test finds those pixels
// itself); partly transparent ones are blends and are not compared.
TEST(PngFile, SuiteDecodesAsPngtopamDoes) {
    std::string folder = SuiteFolder("pngsuite");
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << ": run scripts/setup";
    int files = 0, overWhite = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string path = entry.path().string();
        if (entry.path().extension() != ".png") continue;
        files++;
        double density = 0;
        Image image = DecodeFile(path, &density);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->channels, 4);
        EXPECT_EQ(image->bits, 8);
        std::string bytes = ReadAll(path);
        double gamma = FileGamma(bytes);
        bool hasBackground = bytes.find("bKGD") != std::string::npos;
        std::vector<int> key = RgbColourKey(bytes);
        bool ok = false;
        NetpbmImage ref = ParseNetpbm(RunTool("pngtopam -alphapam '" + path + "'", &ok));
        ASSERT_TRUE(ok) << "pngtopam failed (netpbm missing?) on " << path;
        ASSERT_TRUE(ref.depth == 2 || ref.depth == 4) << path;
        ASSERT_EQ(image->columns, ref.width) << path;
        ASSERT_EQ(image->rows, ref.height) << path;
        int worst = 0;
        std::set<int> transparentColours;
        for (int r = 0; r < ref.height; r++)
            for (int c = 0; c < ref.width; c++) {
                int alpha = ref.at(r, c, ref.depth - 1);
                if (ref.depth == 4 && ref.at(r, c, 0) == key[0] && ref.at(r, c, 1) == key[1] &&
                    ref.at(r, c, 2) == key[2])
                    alpha = 0;
                int got[3] = {Red(image.get(), r, c), Green(image.get(), r, c), Blue(image.get(), r, c)};
                if (alpha == 0 && hasBackground) transparentColours.insert(got[0] << 16 | got[1] << 8 | got[2]);
                if (alpha == 0 && !hasBackground) {   // laid over white
                    EXPECT_EQ(got[0] << 16 | got[1] << 8 | got[2], 0xFFFFFF) << path << " " << r << "," << c;
                    overWhite++;
                }
                EXPECT_EQ(image->rowTable[r][c * 4 + 3], 0) << path;
                if (alpha != ref.maxval) continue;
                for (int k = 0; k < 3; k++) {
                    double v = double(ref.at(r, c, ref.depth == 4 ? k : 0)) / ref.maxval;
                    if (gamma > 0) v = std::pow(v, 1.0 / (2.2 * gamma));
                    worst = std::max(worst, std::abs(got[k] - int(std::lround(v * 255))));
                }
            }
        EXPECT_LE(worst, 2) << path;
        EXPECT_LE(transparentColours.size(), 1u) << path;
    }
    EXPECT_GE(files, 50);
    EXPECT_GT(overWhite, 0) << "no file with transparent pixels and no background chunk";
}

TEST(PngFile, DensityOfPhysAndWriterRoundTrip) {
    struct Case {
        const char* name;
        double pixelSize;      // written
        double density;        // read back, 0 = none (the default applies)
    } cases[] = {
        {"96 per inch", 1.0 / 96, 96},
        {"300 per inch", 1.0 / 300, 300},
        {"1000 per metre is too coarse", 1.0 / 25.4, 0},
    };
    for (const Case& c : cases) {
        Image image(NewPixelBuffer(3, 2, 4, 8));
        image->resolution = c.pixelSize;
        uint32_t answer = 0;
        std::string bytes = WritePngBytes(image.get(), &answer);
        ASSERT_EQ(answer, kFileTypePng) << c.name;
        std::string path = WriteTemp("density.png", bytes);
        double density = -1;
        Image back = DecodeFile(path, &density);
        ASSERT_TRUE(back) << c.name;
        EXPECT_DOUBLE_EQ(density, c.density) << c.name;
        std::filesystem::remove(path);
    }
}

// Images of every type the writer takes; the written PNG holds the colours
// the display mapping gives, and pngcheck accepts it.
TEST(PngFile, WriterTableReadsBackAndPassesPngcheck) {
    struct Case {
        const char* name;
        int columns, rows, channels, bits;
    } cases[] = {
        {"colour odd width", 7, 3, 4, 8},  {"palette", 5, 4, 1, 8},     {"unsigned 16", 9, 2, 1, 16},
        {"signed 16", 3, 3, 1, -16},       {"signed 32", 4, 2, 1, 32},  {"float grey", 5, 5, 1, -32},
        {"float colour", 3, 4, 4, -32},    {"one pixel", 1, 1, 4, 8},   {"widest", 32767, 1, 4, 8},
    };
    for (const Case& c : cases) {
        Image image(NewPixelBuffer(c.columns, c.rows, c.channels, c.bits));
        ASSERT_TRUE(image) << c.name;
        int bytes = PixelBytes(c.channels, c.bits);
        for (int r = 0; r < c.rows; r++)
            for (int i = 0; i < c.columns * bytes; i++) image->rowTable[r][i] = uint8_t(r * 31 + i * 7);
        if (c.bits == -32)
            for (int r = 0; r < c.rows; r++)
                for (int i = 0; i < c.columns * c.channels; i++) {
                    float v = float(r * 100 + i * 10);
                    std::memcpy(image->rowTable[r] + i * 4, &v, 4);
                }
        for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i * 0x010203);
        for (DisplayLevels& l : image->levels) l = {0, 10, 600};
        uint32_t answer = 0;
        std::string written = WritePngBytes(image.get(), &answer);
        ASSERT_EQ(answer, kFileTypePng) << c.name;
        std::string path = WriteTemp("table.png", written);
        bool ok = false;
        std::string report = RunTool("pngcheck '" + path + "' 2>&1", &ok);
        EXPECT_TRUE(ok) << c.name << ": " << report;
        double density = 0;
        Image back = DecodeFile(path, &density);
        ASSERT_TRUE(back) << c.name;
        ASSERT_EQ(back->columns, c.columns);
        ASSERT_EQ(back->rows, c.rows);
        auto mapping = std::make_unique<DisplayMapping>();
        PrepareDisplayMapping(mapping.get(), image.get());
        std::vector<uint8_t> rgb(size_t(c.columns) * 3), scratch(rgb.size());
        int mismatches = 0;
        for (int r = 0; r < c.rows; r++) {
            MapImageRowToRgb(mapping.get(), image.get(), r, rgb.data(), scratch.data());
            for (int col = 0; col < c.columns; col++)
                if (Red(back.get(), r, col) != rgb[col * 3] || Green(back.get(), r, col) != rgb[col * 3 + 1] ||
                    Blue(back.get(), r, col) != rgb[col * 3 + 2])
                    mismatches++;
        }
        EXPECT_EQ(mismatches, 0) << c.name;
        std::filesystem::remove(path);
    }
}

TEST(PngFile, PaletteWrittenAsItsColours) {
    Image image(NewPixelBuffer(2, 1, 1, 8));
    image->palette[0] = 0x123456;
    image->palette[1] = 0xFEDCBA;
    image->rowTable[0][1] = 1;
    uint32_t answer = 0;
    std::string path = WriteTemp("palette.png", WritePngBytes(image.get(), &answer));
    ASSERT_EQ(answer, kFileTypePng);
    double density = 0;
    Image back = DecodeFile(path, &density);
    ASSERT_TRUE(back);
    EXPECT_EQ(Red(back.get(), 0, 0) << 16 | Green(back.get(), 0, 0) << 8 | Blue(back.get(), 0, 0), 0x123456);
    EXPECT_EQ(Red(back.get(), 0, 1) << 16 | Green(back.get(), 0, 1) << 8 | Blue(back.get(), 0, 1), 0xFEDCBA);
    std::filesystem::remove(path);
}

// Damage that libpng detects ends the decode with no image, the read
// position back at the start for the next reader.
TEST(PngFile, DamagedFilesAreRefused) {
    Image image(NewPixelBuffer(40, 30, 4, 8));
    for (int r = 0; r < 30; r++)
        for (int i = 0; i < 160; i++) image->rowTable[r][i] = uint8_t(r * i);
    uint32_t answer = 0;
    std::string good = WritePngBytes(image.get(), &answer);
    ASSERT_EQ(answer, kFileTypePng);
    std::string badCrc = good;
    badCrc[40] ^= 0x55;   // inside the pHYs chunk: its CRC no longer holds
    std::string hugeSize = good;
    hugeSize[16] = 0x7F;   // width beyond a PixelBuffer (IHDR CRC fixed by no one)
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated in the image data", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 33)},
        {"bad chunk CRC", badCrc},
        {"huge width", hugeSize},
        {"not a PNG", "GIF89a and so on, long enough for a signature test"},
    };
    for (const Case& c : cases) {
        std::string path = WriteTemp("damaged.png", c.bytes);
        OpenFile file = OpenForReader(path);
        double density = 5;
        EXPECT_EQ(DecodePng(file.get(), &density), nullptr) << c.name;
        EXPECT_EQ(ReadFileByte(file.get()), uint8_t(c.bytes[0])) << c.name << ": read position at the start";
        std::filesystem::remove(path);
    }
}

// The resident memory's high-water mark in kB; -1 when it is not known.
long PeakMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}
// The resident memory's high-water mark in kB after it was set back to the
// memory in use now; -1 where the system does not allow that.
long ResetPeakMemory() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return -1;
    bool reset = std::fputs("5", f) >= 0;
    if (std::fclose(f) != 0 || !reset) return -1;
    return PeakMemory();
}

std::string BigEndian32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
std::string Chunk(const std::string& type, const std::string& data) {
    std::string body = type + data;
    return BigEndian32(uint32_t(data.size())) + body +
           BigEndian32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A chunk whose header declares far more than the file holds ends the read
// at the end of the file; the declared length is never taken from memory
// (41 bytes once took 1.6 GB). A chunk of that kind that is whole is passed
// over and the image decodes.
TEST(PngFile, AChunkLongerThanTheFileIsNotAllocated) {
    const std::string signature = "\x89PNG\r\n\x1a\n";
    const std::string header = Chunk("IHDR", BigEndian32(1) + BigEndian32(1) + std::string("\x08\x02\0\0\0", 5));
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf"}) {
        SCOPED_TRACE(type);
        std::string bytes = signature + header + BigEndian32(1600000000) + type;
        ASSERT_EQ(bytes.size(), 41u);
        std::string path = WriteTemp("declared.png", bytes);
        OpenFile file = OpenForReader(path);
        long before = ResetPeakMemory();
        if (before < 0) GTEST_SKIP() << "the memory's high-water mark cannot be reset here";
        double density = 0;
        EXPECT_EQ(DecodePng(file.get(), &density), nullptr);
        EXPECT_LT(PeakMemory() - before, 64 * 1024) << "kB taken while decoding";
        std::filesystem::remove(path);
    }
    Image image(NewPixelBuffer(3, 2, 4, 8));
    uint32_t answer = 0;
    std::string good = WritePngBytes(image.get(), &answer);
    ASSERT_EQ(answer, kFileTypePng);
    std::string withText = good.substr(0, 33) + Chunk("tEXt", std::string("Comment\0a whole text", 21)) + good.substr(33);
    std::string path = WriteTemp("text.png", withText);
    double density = 0;
    Image decoded = DecodeFile(path, &density);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->columns, 3);
    std::filesystem::remove(path);
}

TEST(PngFile, WriterRefusals) {
    Image image(NewPixelBuffer(2, 2, 4, 8));
    uint32_t answer = 1;
    WrittenBytes(WritePng, image.get(), kFileTypeJpeg, &answer);
    EXPECT_EQ(answer, 0u) << "another code";
    WrittenBytes(WritePng, nullptr, kFileTypePng, &answer);
    EXPECT_EQ(answer, 0u) << "no image";
    EXPECT_EQ(WritePng(nullptr, image.get(), nullptr, nullptr, kFileTypePng), 0u) << "no file";
    // A failed write of the file is the library's error: the answer is 0.
    OpenFile out(NewBufferedFile());
    ASSERT_TRUE(testfiles::OpenFullDevice(out.get()));
    Image big(NewPixelBuffer(2000, 2000, 4, 8));
    uint32_t seed = 1;   // noise: the compressed rows overflow the file's buffer
    for (int r = 0; r < 2000; r++)
        for (int i = 0; i < 8000; i++) big->rowTable[r][i] = uint8_t((seed = seed * 1103515245 + 12345) >> 16);
    EXPECT_EQ(WritePng(nullptr, big.get(), out.get(), nullptr, kFileTypePng), 0u) << "disk full";
}
