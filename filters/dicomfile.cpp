// DICOM reading and writing. The reader walks the elements of the whole
// file in memory: every length (up to 4 GB) is checked against what is
// left, sequences are walked flat with a depth count so that the elements
// of nested items (icon images, for instance) never count as the image's,
// and the walk ends at the image's pixel data. The writer puts out a
// complete Secondary Capture object, so that other programs and checkers
// take its files.
#include "filters/dicomfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/datafile.h"
#include "filters/imagefiles.h"
#include "filters/pixelimage.h"
#include "platform/clock.h"

namespace {

constexpr int64_t kDicomFileLimit = int64_t(4) << 30;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;

bool IsVrLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Value representations whose explicit form has two reserved bytes and a
// 32-bit length.
bool HasLongLength(const char* vr) {
    static const char* const kLong[] = {"OB", "OW", "OF", "SQ", "UT", "UN", "OD", "OL", "OV", "UC", "UR", "SV", "UV"};
    for (const char* l : kLong)
        if (vr[0] == l[0] && vr[1] == l[1]) return true;
    return false;
}

bool VrIs(const char* vr, const char* a) {
    return vr && ((vr[0] == a[0] && vr[1] == a[1]) || (vr[0] == a[1] && vr[1] == a[0]));
}

uint16_t U16(const uint8_t* p, bool big) { return big ? GetU16BE(p) : GetU16LE(p); }
uint32_t U32(const uint8_t* p, bool big) { return big ? GetU32BE(p) : GetU32LE(p); }

// The start of a file without the meta header: a group-length element of a
// low group, followed after that many bytes by the group length of a higher
// group. Answers the byte order it matched in, or -1.
int RecogniseBareStart(const uint8_t* b, size_t size) {
    for (int big = 0; big < 2; big++) {
        if (size < 12) return -1;
        uint16_t group = U16(b, big), element = U16(b + 2, big);
        if (group > 0x001F || element != 0) continue;
        bool explicitVr = b[4] == 'U' && b[5] == 'L';
        uint32_t length = explicitVr ? U16(b + 6, big) : U32(b + 4, big);
        if (length != 4) continue;
        uint32_t groupLength = U32(b + 8, big);
        if (groupLength > 65279 || 12 + size_t(groupLength) + 4 > size) continue;
        const uint8_t* next = b + 12 + groupLength;
        uint16_t nextGroup = U16(next, big);
        if (U16(next + 2, big) == 0 && nextGroup > group && nextGroup <= 0x0027) return big;
    }
    return -1;
}

struct DicomFields {
    int samples = 1, planar = 0, rows = 256, columns = 256, bitsAllocated = 8, bitsStored = 0;
    int pixelRepresentation = 0;
    std::string photometric;
    const uint8_t* lut[3] = {};   // red, green, blue palette data
    uint32_t lutLength[3] = {};
    const uint8_t* pixels = nullptr;
    uint64_t pixelLength = 0;
};

std::string TrimmedText(const uint8_t* p, uint32_t length) {
    std::string s(reinterpret_cast<const char*>(p), std::min<uint32_t>(length, 64));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// Walks the elements; fills the fields of the top level. Answers the
// refusal (kDicomRead when the pixel data was found and lies in the file).
// `big` holds the data set's byte order on return (the meta header's
// transfer syntax may change it).
DicomRefusal WalkElements(const uint8_t* b, size_t size, size_t pos, bool* bigOrder, bool explicitVr, bool meta,
                          DicomFields* f) {
    bool& big = *bigOrder;
    int depth = 0;   // open containers of undefined length
    while (pos + 8 <= size) {
        // The meta group is always explicit little-endian.
        bool inMeta = meta && GetU16LE(b + pos) == 0x0002;
        bool order = inMeta ? false : big;
        uint16_t group = U16(b + pos, order), element = U16(b + pos + 2, order);
        const char* vr = nullptr;
        uint32_t length;
        size_t header;
        if (group == 0xFFFE) {   // items and delimiters: a tag and a 32-bit length
            length = U32(b + pos + 4, order);
            header = 8;
        } else if ((inMeta || explicitVr) && IsVrLetter(b[pos + 4]) && IsVrLetter(b[pos + 5])) {
            vr = reinterpret_cast<const char*>(b + pos + 4);
            if (HasLongLength(vr)) {
                if (pos + 12 > size) return kDicomDamaged;
                length = U32(b + pos + 8, order);
                header = 12;
            } else {
                length = U16(b + pos + 6, order);
                header = 8;
            }
        } else {
            length = U32(b + pos + 4, order);
            header = 8;
        }
        pos += header;
        uint32_t tag = uint32_t(group) << 16 | element;
        if (inMeta && tag == 0x00020010 && length <= size - pos) {   // the transfer syntax
            std::string syntax = TrimmedText(b + pos, length);
            if (syntax == "1.2.840.10008.1.2") explicitVr = false, big = false;
            else if (syntax == "1.2.840.10008.1.2.1") explicitVr = true, big = false;
            else if (syntax == "1.2.840.10008.1.2.2") explicitVr = true, big = true;
            else return kDicomCompressed;
        }
        if (length == kUndefinedLength) {
            if (tag == 0x7FE00010 && depth == 0) return kDicomCompressed;   // encapsulated fragments
            if (tag == 0xFFFEE00D || tag == 0xFFFEE0DD) return kDicomDamaged;
            depth++;   // a sequence or item whose content follows
            continue;
        }
        if (tag == 0xFFFEE00D || tag == 0xFFFEE0DD) {   // the end of an open item or sequence
            if (depth > 0) depth--;
            continue;
        }
        if (tag == 0x7FE00010 && depth == 0) {
            f->pixels = b + pos;
            f->pixelLength = std::min<uint64_t>(length, size - pos);
            return f->pixelLength == length ? kDicomRead : kDicomDamaged;
        }
        if (length > size - pos) return kDicomDamaged;   // a value past the end of the file
        const uint8_t* v = b + pos;
        if (group == 0x0028 && depth == 0) {
            int64_t n = ReadDicomValue(v, vr, length, big);
            switch (element) {
            case 0x0002: f->samples = int(n); break;
            case 0x0004: f->photometric = TrimmedText(v, length); break;
            case 0x0006: f->planar = int(n); break;
            case 0x0010: f->rows = int(n); break;
            case 0x0011: f->columns = int(n); break;
            case 0x0100: f->bitsAllocated = int(n); break;
            case 0x0101: f->bitsStored = int(n); break;
            case 0x0103: f->pixelRepresentation = int(n); break;
            case 0x1201: case 0x1202: case 0x1203:   // palette data, red, green, blue
                f->lut[element - 0x1201] = v;
                f->lutLength[element - 0x1201] = length;
                break;
            }
        }
        pos += length;
    }
    return kDicomDamaged;   // no pixel data
}

}  // namespace

int64_t ReadDicomValue(const uint8_t* v, const char* vr, uint32_t length, bool big) {
    if (VrIs(vr, "IS")) {
        std::string text(reinterpret_cast<const char*>(v), std::min<uint32_t>(length, 16));
        return std::strtoll(text.c_str(), nullptr, 10);
    }
    if (length >= 4 && (length == 4 || VrIs(vr, "SL") || VrIs(vr, "UL"))) {
        uint32_t u = U32(v, big);
        return VrIs(vr, "SL") ? int64_t(int32_t(u)) : int64_t(u);
    }
    if (length >= 2 && (length == 2 || VrIs(vr, "SS") || VrIs(vr, "US"))) {
        uint16_t u = U16(v, big);
        return VrIs(vr, "SS") ? int64_t(int16_t(u)) : int64_t(u);
    }
    return 0;
}

PixelBuffer* DecodeDicomBytes(const uint8_t* b, size_t size, DicomRefusal* refusal) {
    *refusal = kDicomNotDicom;
    size_t start;
    bool big = false, explicitVr, meta;
    if (size >= 132 && std::memcmp(b + 128, "DICM", 4) == 0) {
        start = 132;
        meta = true;
        explicitVr = true;   // until the transfer syntax says otherwise
    } else {
        int order = RecogniseBareStart(b, size);
        if (order < 0) return nullptr;
        start = 0;
        meta = false;
        big = order == 1;
        explicitVr = IsVrLetter(b[4]) && IsVrLetter(b[5]);
    }
    DicomFields f;
    *refusal = WalkElements(b, size, start, &big, explicitVr, meta, &f);
    if (*refusal != kDicomRead) return nullptr;
    bool rgb = f.samples == 3, grey = f.samples == 1;
    bool monochrome1 = f.photometric == "MONOCHROME1";
    bool palette = f.photometric == "PALETTE COLOR";
    bool knownPhotometric = f.photometric.empty() || f.photometric == "MONOCHROME2" || monochrome1 || palette ||
                            f.photometric == "RGB";
    if (!knownPhotometric || !(rgb || grey) || !(f.bitsAllocated == 8 || (grey && f.bitsAllocated == 16))) {
        *refusal = kDicomUnsupported;
        return nullptr;
    }
    *refusal = kDicomDamaged;
    if (f.rows < 1 || f.columns < 1 || f.rows > kPixelSizeLimit || f.columns > kPixelSizeLimit) return nullptr;
    int sampleBytes = f.bitsAllocated / 8;
    uint64_t needed = uint64_t(f.rows) * f.columns * f.samples * sampleBytes;
    if (needed > f.pixelLength) return nullptr;   // a frame's data is missing

    bool isSigned = grey && f.bitsAllocated == 16 && f.pixelRepresentation == 1;
    PixelBuffer* image = NewPixelBuffer(f.columns, f.rows, rgb ? 4 : 1, rgb ? 8 : f.bitsAllocated == 16 ? (isSigned ? -16 : 16) : 8);
    if (!image) return nullptr;
    SetGreyPalette(image);
    if (monochrome1)   // white at 0: the ramp turned over, the samples kept
        for (int i = 0; i < 256; i++) image->palette[i] = uint32_t(255 - i) * 0x010101;
    if (palette) {
        for (int k = 0; k < 3; k++) {
            uint32_t entries = std::min<uint32_t>(f.lutLength[k] / 2, 256);
            for (uint32_t i = 0; i < entries; i++) {
                uint32_t high = U16(f.lut[k] + i * 2, big) >> 8;
                int shift = 16 - 8 * k;
                image->palette[i] = (image->palette[i] & ~(0xFFu << shift)) | high << shift;
            }
        }
    }
    const uint8_t* p = f.pixels;
    size_t plane = size_t(f.rows) * f.columns;
    int bitsStored = f.bitsStored > 0 && f.bitsStored <= 16 ? f.bitsStored : f.bitsAllocated;
    int smallest = 65535, largest = 255;
    bool anySample = false;
    for (int r = 0; r < f.rows; r++) {
        uint8_t* out = image->rowTable[r];
        for (int c = 0; c < f.columns; c++) {
            size_t at = size_t(r) * f.columns + c;
            if (rgb) {
                const uint8_t* red = f.planar == 1 ? p + at : p + at * 3;
                size_t step = f.planar == 1 ? plane : 1;
                out[c * 4 + 2] = red[0];
                out[c * 4 + 1] = red[step];
                out[c * 4] = red[2 * step];
            } else if (sampleBytes == 1) {
                out[c] = p[at];
            } else {
                int v = U16(p + at * 2, big);
                if (isSigned) {
                    // Samples of fewer stored bits carry their sign at the
                    // top stored bit.
                    int shift = 32 - bitsStored;
                    v = int(uint32_t(v) << shift) >> shift;
                    if (monochrome1) v = -1 - v;
                    int16_t s = int16_t(v);
                    std::memcpy(out + c * 2, &s, 2);
                } else {
                    if (monochrome1) v = ((1 << bitsStored) - 1) - v;
                    uint16_t u = uint16_t(v);
                    std::memcpy(out + c * 2, &u, 2);
                }
                smallest = anySample ? std::min(smallest, v) : v;
                largest = std::max(largest, v);
                anySample = true;
            }
        }
    }
    if (grey && sampleBytes == 2) {
        float low = smallest < largest ? float(smallest) : 0.0f;
        for (DisplayLevels& l : image->levels) {
            l.low = low;
            l.high = float(largest);
        }
    }
    image->state = kBufferStateNew;
    *refusal = kDicomRead;
    return image;
}

PixelBuffer* DecodeDicom(BufferedFile* file, DicomRefusal* refusal) {
    *refusal = kDicomNotDicom;
    bool meta = file->count >= 132 && std::memcmp(file->buffer + 128, "DICM", 4) == 0;
    if (!meta && RecogniseBareStart(file->buffer, size_t(std::max(file->count, 0))) < 0) return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadWholeImageFile(file, &bytes, kDicomFileLimit)) {
        *refusal = kDicomDamaged;
        return nullptr;
    }
    return DecodeDicomBytes(bytes.data(), bytes.size(), refusal);
}

uint32_t ReadDicom(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeDicom) || !file || !target) return 0;
    DicomRefusal refusal = kDicomRead;
    PixelBuffer* image = DecodeDicom(file, &refusal);
    if (!image) return 0;
    image->resolution = PixelSizeOfDensity(window, kDefaultImageDensity);
    if (!PlacePixelImage(window, target, image, fileName, 6)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypeDicom);
}

// ---- Writing

void PutDicomU16(std::string* out, uint32_t v) {
    out->push_back(char(v));
    out->push_back(char(v >> 8));
}

void PutDicomU32(std::string* out, uint32_t v) {
    PutDicomU16(out, v & 0xFFFF);
    PutDicomU16(out, v >> 16);
}

namespace {

constexpr char kSecondaryCapture[] = "1.2.840.10008.5.1.4.1.1.7";
constexpr char kImplicitLittleEndian[] = "1.2.840.10008.1.2";
constexpr char kImplementationClass[] = "2.25.178342977209467283140913621504581279211";

// A value padded to an even length, as every DICOM value is: texts with a
// blank, UIDs and binary values with a zero.
std::string Even(std::string value, char pad) {
    if (value.size() % 2) value.push_back(pad);
    return value;
}

// One explicit little-endian element of the meta header.
void PutMeta(std::string* out, uint16_t element, const char* vr, const std::string& value) {
    PutDicomU16(out, 0x0002);
    PutDicomU16(out, element);
    out->append(vr, 2);
    if (HasLongLength(vr)) {
        PutDicomU16(out, 0);
        PutDicomU32(out, uint32_t(value.size()));
    } else {
        PutDicomU16(out, uint32_t(value.size()));
    }
    out->append(value);
}

// One implicit little-endian element of the data set.
void PutElement(std::string* out, uint16_t group, uint16_t element, const std::string& value) {
    PutDicomU16(out, group);
    PutDicomU16(out, element);
    PutDicomU32(out, uint32_t(value.size()));
    out->append(value);
}

std::string U16Value(uint32_t v) {
    std::string s;
    PutDicomU16(&s, v);
    return s;
}

// A new unique identifier: "2.25." and a random 128-bit number.
std::string NewUid() {
    static std::random_device device;
    static std::mt19937_64 generator(uint64_t(device()) << 32 ^ device());
    unsigned __int128 n = (unsigned __int128)generator() << 64 | generator();
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(n % 10)));
        n /= 10;
    } while (n);
    return "2.25." + digits;
}

}  // namespace

uint32_t WriteDicom(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                    uint16_t code) {
    if (code != kFileTypeDicom || !image || !file) return 0;
    bool colour = image->channels == 4;
    std::string instance = NewUid();
    LocalTime now = {};
    ReadLocalTime(&now);
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", now.year % 10000, now.month % 100, now.day % 100);
    std::snprintf(time, sizeof time, "%02d%02d%02d", now.hour % 100, now.minute % 100, now.second % 100);

    std::string meta;
    PutMeta(&meta, 0x0001, "OB", std::string("\0\1", 2));
    PutMeta(&meta, 0x0002, "UI", Even(kSecondaryCapture, '\0'));
    PutMeta(&meta, 0x0003, "UI", Even(instance, '\0'));
    PutMeta(&meta, 0x0010, "UI", Even(kImplicitLittleEndian, '\0'));
    PutMeta(&meta, 0x0012, "UI", Even(kImplementationClass, '\0'));
    PutMeta(&meta, 0x0013, "SH", Even("QUORVANTA6", ' '));
    std::string head(128, '\0');
    head += "DICM";
    std::string groupLength;
    PutDicomU32(&groupLength, uint32_t(meta.size()));
    PutMeta(&head, 0x0000, "UL", groupLength);
    head += meta;

    // The modules of a Secondary Capture image, in tag order; the type 2
    // fields we know nothing of are present and empty.
    PutElement(&head, 0x0008, 0x0008, Even("DERIVED\\SECONDARY", ' '));
    PutElement(&head, 0x0008, 0x0016, Even(kSecondaryCapture, '\0'));
    PutElement(&head, 0x0008, 0x0018, Even(instance, '\0'));
    bool clockKnown = now.year >= 1 && now.month >= 1 && now.day >= 1;   // else the dates stay empty
    PutElement(&head, 0x0008, 0x0020, clockKnown ? date : "");
    PutElement(&head, 0x0008, 0x0030, clockKnown ? time : "");
    PutElement(&head, 0x0008, 0x0050, "");
    PutElement(&head, 0x0008, 0x0060, "OT");
    PutElement(&head, 0x0008, 0x0064, "WSD ");
    PutElement(&head, 0x0008, 0x0090, "");
    PutElement(&head, 0x0010, 0x0010, "");
    PutElement(&head, 0x0010, 0x0020, "");
    PutElement(&head, 0x0010, 0x0030, "");
    PutElement(&head, 0x0010, 0x0040, "");
    PutElement(&head, 0x0020, 0x000D, Even(NewUid(), '\0'));
    PutElement(&head, 0x0020, 0x000E, Even(NewUid(), '\0'));
    PutElement(&head, 0x0020, 0x0010, "");
    PutElement(&head, 0x0020, 0x0011, "1 ");
    PutElement(&head, 0x0020, 0x0013, "1 ");
    PutElement(&head, 0x0020, 0x0020, "");
    PutElement(&head, 0x0020, 0x0060, "");
    PutElement(&head, 0x0028, 0x0002, U16Value(colour ? 3 : 1));
    PutElement(&head, 0x0028, 0x0004, colour ? "RGB " : "MONOCHROME2 ");
    if (colour) PutElement(&head, 0x0028, 0x0006, U16Value(0));
    PutElement(&head, 0x0028, 0x0010, U16Value(uint32_t(image->rows)));
    PutElement(&head, 0x0028, 0x0011, U16Value(uint32_t(image->columns)));
    PutElement(&head, 0x0028, 0x0100, U16Value(colour ? 8 : 16));
    PutElement(&head, 0x0028, 0x0101, U16Value(colour ? 8 : 16));
    PutElement(&head, 0x0028, 0x0102, U16Value(colour ? 7 : 15));
    PutElement(&head, 0x0028, 0x0103, U16Value(image->bits == -16 ? 1 : 0));
    uint64_t dataBytes = uint64_t(image->rows) * image->columns * (colour ? 3 : 2);
    bool padded = dataBytes % 2 != 0;
    PutDicomU16(&head, 0x7FE0);
    PutDicomU16(&head, 0x0010);
    PutDicomU32(&head, uint32_t(dataBytes + padded));
    WriteFileBytes(file, head.data(), int64_t(head.size()));

    DisplayMapping* mapping = new DisplayMapping();
    PrepareDisplayMapping(mapping, image);
    std::vector<uint8_t> row(size_t(image->columns) * 3), scratch(size_t(image->columns) * 3);
    int pixelBytes = PixelBytes(image->channels, image->bits);
    for (int r = 0; r < image->rows; r++) {
        const uint8_t* p = image->rowTable[r];
        if (colour) {
            MapImageRowToRgb(mapping, image, r, row.data(), scratch.data());
        } else {
            for (int c = 0; c < image->columns; c++, p += pixelBytes) {
                uint32_t v = 0;
                switch (image->bits) {
                case 8: {   // the grey level of the palette colour
                    uint32_t colourOf = image->palette[p[0]];
                    double level = 0.299 * (colourOf >> 16 & 255) + 0.587 * (colourOf >> 8 & 255) + 0.114 * (colourOf & 255);
                    v = uint32_t(std::lround(level * 257));
                    break;
                }
                case 16:
                case -16: v = GetU16LE(p); break;   // as stored (the sign in the pixel representation)
                case 32: v = GetU32LE(p) & 0xFFFF; break;
                default: {   // float: rounded and clamped
                    float s;
                    std::memcpy(&s, p, 4);
                    double d = std::round(double(s));
                    v = d >= 0 ? uint32_t(std::min(d, 65535.0)) : 0;   // NaN too
                    break;
                }
                }
                row[size_t(c) * 2] = uint8_t(v);
                row[size_t(c) * 2 + 1] = uint8_t(v >> 8);
            }
        }
        WriteFileBytes(file, row.data(), int64_t(image->columns) * (colour ? 3 : 2));
    }
    if (padded) WriteFileBytes(file, "", 1);
    delete mapping;
    return file->failed ? 0 : kFileTypeDicom;
}
