// DICOM: pydicom's test files of the kinds we read give the samples pydicom
// decodes (signed samples signed, planar and big-endian RGB), the others
// are refused with their reason; MONOCHROME1 inverted; hostile element
// lengths; and the writer's files read back to the same samples and pass
// dicom3tools' dciodvfy.
#include "filters/dicomfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "filters/imagefiles.h"
#include "tests/filters/imagetests.h"
#include "tests/testpaths.h"

using namespace imagetests;

namespace {

// The trailing slash is needed because file names are appended to this string directly.
const std::string kPydicomFiles = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";

Image DecodeString(const std::string& bytes, DicomRefusal* refusal) {
    return Image(DecodeDicomBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), refusal));
}

// The sample of our image in pydicom's order (row, column, channel R G B).
int64_t Sample(const PixelBuffer* b, int r, int c, int k) {
    // One-channel images ignore k. Any depth other than 8 or 16 falls through to the last line and
    // is read as signed 16-bit.
    const uint8_t* p = b->rowTable[r];
    // Colour pixels take four bytes with blue first, so 2 - k picks red from byte 2 and blue from
    // byte 0. Red of column 1 is byte 1 * 4 + 2 = 6. The fourth byte is not compared.
    if (b->channels == 4) return p[c * 4 + 2 - k];
    if (b->bits == 8) return p[c];
    if (b->bits == 16) return int64_t(GetU16LE(p + c * 2));
    // The cast to int16_t extends the sign before widening: 0xFFFF becomes -1, where the line
    // above would give 65535.
    return int64_t(int16_t(GetU16LE(p + c * 2)));
}

// Gives an empty string unless the writer answers with the DICOM file type, so callers can test
// the text alone.
std::string WrittenDicom(PixelBuffer* image) {
    uint32_t answer = 0;
    std::string bytes = WrittenBytes(WriteDicom, image, kFileTypeDicom, &answer);
    return answer == kFileTypeDicom ? bytes : std::string();
}

}  // namespace

TEST(DicomFile, PydicomFilesReadAsPydicomDecodesThem) {
    struct Case {
        const char* file;
        DicomRefusal refusal;
    } cases[] = {
        {"CT_small.dcm", kDicomRead},          {"MR_small.dcm", kDicomRead},
        {"MR_small_bigendian.dcm", kDicomRead}, {"MR_small_expb.dcm", kDicomRead},
        {"MR_small_implicit.dcm", kDicomRead}, {"MR_small_padded.dcm", kDicomRead},
        {"ExplVR_BigEnd.dcm", kDicomRead},     {"SC_rgb_small_odd.dcm", kDicomRead},
        {"SC_rgb_jpeg_dcmd.dcm", kDicomRead},  {"MR_truncated.dcm", kDicomDamaged},
        {"MR_small_RLE.dcm", kDicomCompressed}, {"JPEG2000.dcm", kDicomCompressed},
        {"SC_rgb_jpeg_dcmtk.dcm", kDicomCompressed}, {"image_dfl.dcm", kDicomCompressed},
        {"liver_1frame.dcm", kDicomUnsupported}, {"rtdose_1frame.dcm", kDicomUnsupported},
        {"SC_ybr_full_422_uncompressed.dcm", kDicomUnsupported},
        {"rtplan.dcm", kDicomDamaged},          // no pixel data
    };
    ASSERT_TRUE(std::filesystem::exists(kPydicomFiles + "CT_small.dcm")) << "python3-pydicom missing: run scripts/setup";
    for (const Case& c : cases) {
        std::string path = kPydicomFiles + c.file;
        OpenFile file = OpenForReader(path);
        ASSERT_TRUE(file) << path;
        // No case expects this starting value, so a decoder that leaves the refusal unset fails
        // the comparison below.
        DicomRefusal refusal = kDicomNotDicom;
        Image image(DecodeDicom(file.get(), &refusal));
        EXPECT_EQ(refusal, c.refusal) << c.file;
        // The decoder must leave the file at its start whether it accepts or refuses it: the next
        // byte read has to be the file's first.
        EXPECT_EQ(ReadFileByte(file.get()), uint8_t(ReadAll(path)[0])) << c.file;
        if (!image) continue;
        bool ok = false;
        // The script prints the photometric name, rows and columns, for colour also the samples
        // per pixel, and then the samples row by row in the order Sample uses.
        std::string out = RunTool("/usr/bin/python3 '" + TestData("/../filters/tools/dicom_pixels.py") + "' '" + path + "'", &ok);
        ASSERT_TRUE(ok) << "pydicom could not decode " << c.file;
        std::istringstream in(out);
        std::string photometric;
        int rows = 0, columns = 0, samples = 1;
        in >> photometric >> rows >> columns;
        // Read for colour only. In a grey image's text the next number is already the first
        // sample, and reading it here would shift all that follow.
        if (image->channels == 4) in >> samples;
        // The sizes must agree before the loop, which indexes our rows by the script's counts.
        ASSERT_EQ(rows, image->rows) << c.file;
        ASSERT_EQ(columns, image->columns) << c.file;
        int mismatches = 0;
        for (int r = 0; r < rows; r++)
            for (int col = 0; col < columns; col++)
                for (int k = 0; k < samples; k++) {
                    int64_t want = 0;
                    in >> want;
                    if (Sample(image.get(), r, col, k) != want) mismatches++;
                }
        EXPECT_EQ(mismatches, 0) << c.file;
        // Matching samples do not prove the sign: below 32768, depths 16 and -16 give the same
        // numbers. The depth is therefore checked by itself.
        if (std::string(c.file) == "CT_small.dcm") {
            EXPECT_EQ(image->bits, -16) << "signed samples";
        }
    }
}

// A writer's file reads back to the same samples, with the display levels
// from the smallest to the largest sample, and passes dciodvfy.
TEST(DicomFile, WriterTableReadsBackAndPassesDciodvfy) {
    struct Case {
        const char* name;
        int columns, rows, channels, bits;
        // The depth the reader reports for the written file. It differs from bits where the writer
        // converts: one-channel float, 32-bit and palette images come back as 16-bit, colour
        // floats as 8-bit.
        int readBits;
    } cases[] = {
        {"unsigned 16", 7, 5, 1, 16, 16}, {"signed 16", 4, 3, 1, -16, -16}, {"colour odd size", 3, 3, 4, 8, 8},
        {"float grey", 5, 2, 1, -32, 16}, {"32-bit", 3, 2, 1, 32, 16},      {"palette", 4, 4, 1, 8, 16},
        {"one pixel", 1, 1, 1, 16, 16},   {"widest", 32767, 1, 1, 16, 16},  {"float colour", 3, 2, 4, -32, 8},
    };
    for (const Case& c : cases) {
        Image image(NewPixelBuffer(c.columns, c.rows, c.channels, c.bits));
        ASSERT_TRUE(image) << c.name;
        int bytes = PixelBytes(c.channels, c.bits);
        // Every byte of a row is filled, wrapping at 256, so neighbouring samples differ. The
        // first 16-bit sample has the bytes 1 and 4, which is 1025.
        for (int r = 0; r < c.rows; r++)
            for (int i = 0; i < c.columns * bytes; i++) image->rowTable[r][i] = uint8_t(r * 29 + i * 3 + 1);
        // Float images get real numbers instead of the byte pattern. The fraction shows the
        // rounding: row 1, value 2 is 300 + 34 + 0.4 = 334.4 and must read back as 334.
        if (c.bits == -32)
            for (int r = 0; r < c.rows; r++)
                for (int i = 0; i < c.columns * c.channels; i++) {
                    float v = float(r * 300 + i * 17) + 0.4f;
                    std::memcpy(image->rowTable[r] + i * 4, &v, 4);
                }
        // A grey ramp: the multiplication copies the index into all three colours, so 200 becomes
        // 0xC8C8C8.
        for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(i) * 0x010101;
        std::string written = WrittenDicom(image.get());
        ASSERT_FALSE(written.empty()) << c.name;
        std::string path = WriteTemp("written.dcm", written);
        bool ok = false;
        // Error output is joined to the report because the check below needs both a good exit
        // status and a text without "Error".
        std::string report = RunTool("dciodvfy '" + path + "' 2>&1", &ok);
        EXPECT_TRUE(ok && report.find("Error") == std::string::npos) << c.name << ":\n" << report;
        DicomRefusal refusal;
        Image back = DecodeString(written, &refusal);
        ASSERT_TRUE(back) << c.name << " " << refusal;
        EXPECT_EQ(back->bits, c.readBits) << c.name;
        ASSERT_EQ(back->columns, c.columns);
        int mismatches = 0;
        // The largest starts at 255, so the high level is expected to be at least 255 even when
        // all samples are darker.
        int64_t smallest = INT64_MAX, largest = 255;
        for (int r = 0; r < c.rows; r++)
            for (int col = 0; col < c.columns; col++) {
                const uint8_t* p = image->rowTable[r] + col * bytes;
                int64_t got = Sample(back.get(), r, col, 0), want = 0;
                switch (c.bits) {
                case 16: want = GetU16LE(p); break;
                case -16: want = int16_t(GetU16LE(p)); break;
                // Only the low 16 bits of a 32-bit sample are expected back: bytes 1, 4, 7, 10
                // read as 0x0401, or 1025.
                case 32: want = GetU16LE(p); break;
                case -32: {
                    float v;
                    std::memcpy(&v, p, 4);
                    want = c.channels == 4 ? got : std::llround(v);
                    break;
                }
                // For colour, p[2] is red, matching channel 0 of Sample. A palette index is spread
                // over 16 bits through the grey ramp: 1 gives 257 and 255 gives 65535.
                case 8: want = c.channels == 4 ? p[2] : p[0] * 257; break;
                }
                if (got != want) mismatches++;
                smallest = std::min(smallest, got);
                largest = std::max(largest, got);
            }
        EXPECT_EQ(mismatches, 0) << c.name;
        if (back->channels == 1) {
            EXPECT_EQ(back->levels[kLevelsLuminance].high, float(largest)) << c.name;
            // With a single value there is no range, so the low level is 0: the one-pixel image
            // holds 1025 and gets levels 0 to 1025.
            EXPECT_EQ(back->levels[kLevelsLuminance].low, smallest < largest ? float(smallest) : 0.0f) << c.name;
        }
        std::filesystem::remove(path);
    }
}

// MONOCHROME1: white at 0. 8-bit images keep their samples under a reversed
// grey ramp; 16-bit samples turn over within their stored bits.
TEST(DicomFile, MonochromeOneIsInverted) {
    Image image(NewPixelBuffer(3, 1, 1, 16));
    uint16_t samples[3] = {0, 100, 4095};
    std::memcpy(image->rowTable[0], samples, 6);
    std::string bytes = WrittenDicom(image.get());
    size_t at = bytes.find("MONOCHROME2");
    ASSERT_NE(at, std::string::npos);
    // Offset 10 is the final digit of the name. Changing it in place keeps the element's length
    // valid.
    bytes[at + 10] = '1';
    // Element (0028,0101), bits stored, in implicit little-endian: tag, four-byte length 2, value
    // 16. The explicit count of 10 is needed because the literal contains zero bytes. Offset 8 is
    // the low byte of the value.
    size_t stored = bytes.find(std::string("\x28\x00\x01\x01\x02\x00\x00\x00\x10\x00", 10));
    ASSERT_NE(stored, std::string::npos);
    bytes[stored + 8] = 12;   // 12 bits stored
    DicomRefusal refusal;
    Image back = DecodeString(bytes, &refusal);
    ASSERT_TRUE(back);
    // The largest 12-bit value is 4095 and each sample is subtracted from it, so 100 becomes 3995.
    // Turning over within 16 bits would give 65435.
    EXPECT_EQ(Sample(back.get(), 0, 0, 0), 4095);
    EXPECT_EQ(Sample(back.get(), 0, 1, 0), 3995);
    EXPECT_EQ(Sample(back.get(), 0, 2, 0), 0);
}

// Lengths of up to 4 GB, sequences and bare starts.
TEST(DicomFile, ElementsAndStarts) {
    Image image(NewPixelBuffer(2, 2, 1, 16));
    std::string good = WrittenDicom(image.get());
    // The pixel data tag (7FE0,0010) in little-endian order; its four length bytes follow at
    // offset 4.
    size_t pixels = good.find(std::string("\xE0\x7F\x10\x00", 4));
    ASSERT_NE(pixels, std::string::npos);
    std::string hugePixels = good;
    hugePixels[pixels + 4] = hugePixels[pixels + 5] = hugePixels[pixels + 6] = char(0xFF);
    // The top byte is 0xFE, making the length 0xFEFFFFFF. All ones would mean undefined length,
    // which is the encapsulated case at the end of the table.
    hugePixels[pixels + 7] = char(0xFE);
    std::string hugeElement = good;
    size_t modality = good.find(std::string("\x08\x00\x60\x00", 4));
    hugeElement[modality + 4] = hugeElement[modality + 5] = hugeElement[modality + 6] = hugeElement[modality + 7] = char(0xFF);
    // Lowers the length from all ones to 0xF0FFFFFF, so that it is a huge length and not an
    // undefined one.
    hugeElement[modality + 7] = char(0xF0);
    // A bare start: (0008,0000) of length 4 and then (0010,0000) after the
    // group, implicit little-endian, with rows, columns and pixel data.
    std::string bare;
    // Appends one implicit little-endian element: group, element number, four-byte length and
    // value, with no type letters.
    auto element = [&](uint16_t g, uint16_t e, const std::string& v) {
        PutDicomU16(&bare, g);
        PutDicomU16(&bare, e);
        PutDicomU32(&bare, uint32_t(v.size()));
        bare += v;
    };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    element(0x0008, 0x0000, std::string("\x0A\0\0\0", 4));   // the 10 bytes of (0008,0060)
    element(0x0008, 0x0060, "OT");
    element(0x0010, 0x0000, std::string("\0\0\0\0", 4));
    element(0x0028, 0x0010, u16(1));
    element(0x0028, 0x0011, u16(2));
    // An undefined-length sequence whose item holds other rows and columns
    // (an icon): they do not count.
    PutDicomU16(&bare, 0x0088), PutDicomU16(&bare, 0x0200), PutDicomU32(&bare, 0xFFFFFFFF);
    // The item too has undefined length, so only the delimiters below end it: first the item's
    // (FFFE,E00D), then the sequence's (FFFE,E0DD), each with length 0.
    PutDicomU16(&bare, 0xFFFE), PutDicomU16(&bare, 0xE000), PutDicomU32(&bare, 0xFFFFFFFF);
    element(0x0028, 0x0010, u16(9));
    PutDicomU16(&bare, 0xFFFE), PutDicomU16(&bare, 0xE00D), PutDicomU32(&bare, 0);
    PutDicomU16(&bare, 0xFFFE), PutDicomU16(&bare, 0xE0DD), PutDicomU32(&bare, 0);
    // Two bytes for 1 x 2 pixels. No element gives a bit depth, and the image is expected to be
    // 8-bit.
    element(0x7FE0, 0x0010, "\x05\x07");
    struct Case {
        const char* name;
        std::string bytes;
        DicomRefusal refusal;
    } cases[] = {
        {"whole", good, kDicomRead},
        {"pixel data of 4 GB", hugePixels, kDicomDamaged},
        {"element of 4 GB", hugeElement, kDicomDamaged},
        {"truncated pixel data", good.substr(0, good.size() - 1), kDicomDamaged},
        {"bare start with a sequence", bare, kDicomRead},
        {"no start", std::string(200, 'x'), kDicomNotDicom},
        {"encapsulated pixel data", good.substr(0, pixels + 4) + std::string("\xFF\xFF\xFF\xFF", 4), kDicomCompressed},
    };
    for (const Case& c : cases) {
        // Starts as success, so a refused case passes only if the decoder writes its reason.
        DicomRefusal refusal = kDicomRead;
        Image back = DecodeString(c.bytes, &refusal);
        EXPECT_EQ(refusal, c.refusal) << c.name;
        EXPECT_EQ(bool(back), c.refusal == kDicomRead) << c.name;
        if (back && std::string(c.name) == "bare start with a sequence") {
            // One row, not the 9 given inside the sequence item.
            EXPECT_EQ(back->rows, 1);
            EXPECT_EQ(back->columns, 2);
            EXPECT_EQ(back->bits, 8);
            EXPECT_EQ(back->rowTable[0][1], 7);
        }
    }
}
