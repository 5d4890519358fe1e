// JPEG reading and writing. Our own code scans the markers (to recognise the
// file and take its JFIF and Exif fields) and builds the Exif segment; the
// library decodes and encodes. Library errors call JpegErrorExit, which must
// not return: it jumps back to the setjmp of the decode or encode, whose
// state lives in a context record so nothing is lost across the jump.
#include "filters/jpegfile.h"

#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "filters/imagefiles.h"
#include "filters/jpegcoefficients.h"
#include "pixel/rotate.h"
#include "platform/memory.h"
#include "platform/messagebox.h"
#include "platform/threadend.h"

namespace {

constexpr int kJpegBlockBytes = 16384;
constexpr int kMaxMarkers = 256;
constexpr size_t kExifTextMax = 63;

// ---- Marker scan

bool IsFrameMarker(int m) {
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) ||
           (m >= 0xCD && m <= 0xCF);
}

bool IsReadFrame(int m) { return m == 0xC0 || m == 0xC1 || m == 0xC2 || m == 0xC9 || m == 0xCA; }

double Rational(const uint8_t* p, bool big) {
    uint32_t n = ReadExifU32(p, big), d = ReadExifU32(p + 4, big);
    return d ? double(n) / double(d) : double(n);
}

void ApplyExifResolution(JpegFacts* f, double x, double y) {
    f->density = x * y != 0 ? (x + y) / 2 : 0;
    if (f->density < 48) f->density = 0;
}

}  // namespace

uint32_t ReadExifU32(const uint8_t* b, bool big) { return big ? GetU32BE(b) : GetU32LE(b); }
uint16_t ReadExifU16(const uint8_t* b, bool big) { return big ? GetU16BE(b) : GetU16LE(b); }

void ReadExifFields(const uint8_t* tiff, size_t size, JpegFacts* f) {
    if (size < 8) return;
    bool big = tiff[0] == 'M';
    uint32_t ifd = ReadExifU32(tiff + 4, big);
    double xres = 0, yres = 0;
    uint32_t walked[2] = {0xFFFFFFFF, 0xFFFFFFFF};   // the first IFD and the Exif IFD
    for (int pass = 0; pass < 2; pass++) {
        if (ifd > size - 2 || ifd == walked[0]) return;   // outside, or back where it started
        walked[pass] = ifd;
        uint32_t count = ReadExifU16(tiff + ifd, big);
        uint32_t next = 0xFFFFFFFF;
        for (uint32_t i = 0; i < count; i++) {
            size_t at = size_t(ifd) + 2 + size_t(i) * 12;
            if (at + 12 > size) break;   // entries run past the block
            const uint8_t* e = tiff + at;
            uint16_t tag = ReadExifU16(e, big), type = ReadExifU16(e + 2, big);
            uint32_t n = ReadExifU32(e + 4, big), value = ReadExifU32(e + 8, big);
            const uint8_t* rational = type == 5 && value <= size - 8 ? tiff + value : nullptr;
            switch (tag) {
            case 271:   // Make
            case 272:   // Model
            case 306: {   // DateTime
                if (type != 2) break;
                const uint8_t* text = n <= 4 ? e + 8 : (value < size && n <= size - value ? tiff + value : nullptr);
                if (!text) break;
                size_t length = std::min<size_t>(n, kExifTextMax);
                std::string s(reinterpret_cast<const char*>(text), length);
                s = s.substr(0, s.find('\0'));
                (tag == 271 ? f->make : tag == 272 ? f->model : f->dateTime) = s;
                break;
            }
            case 274: f->orientation = ReadExifU16(e + 8, big); break;   // Orientation
            case 282:   // XResolution
            case 283:   // YResolution
                if (!rational) break;
                (tag == 282 ? xres : yres) = Rational(rational, big);
                ApplyExifResolution(f, xres, yres);
                break;
            case 33434: if (rational) f->exposureTime = Rational(rational, big); break;
            case 33437: if (rational) f->fNumber = Rational(rational, big); break;
            case 37378: if (rational) f->apertureValue = Rational(rational, big); break;
            case 37386: if (rational) f->focalLength = Rational(rational, big); break;
            case 34665: next = value; break;   // the Exif IFD: the walk goes on there
            }
            if (next != 0xFFFFFFFF) break;
        }
        if (next == 0xFFFFFFFF) return;
        ifd = next;
    }
}

int ScanJpegMarkers(BufferedFile* file, JpegFacts* f) {
    *f = JpegFacts();
    if (file->count < 3 || file->buffer[0] != 0xFF || file->buffer[1] != 0xD8 || file->buffer[2] != 0xFF)
        return 0;
    SeekFile(file, 2);
    int answer = 0;
    std::vector<uint8_t> segment;
    for (int markers = 0; markers < kMaxMarkers; markers++) {
        if (ReadFileByte(file) != 0xFF) break;
        int marker = ReadFileByte(file);
        while (marker == 0xFF) marker = ReadFileByte(file);   // fill bytes before a marker
        if (marker == 0xD9 || marker == 0xDA || marker == 0) break;
        int high = ReadFileByte(file), low = ReadFileByte(file);
        int length = high << 8 | low;
        if (length < 2) break;
        segment.resize(size_t(length - 2) + 1);
        int got = ReadFileBytes(file, segment.data(), length - 2);
        if (length > 2 && got != length - 2) break;   // the segment runs past the file
        const uint8_t* s = segment.data();
        size_t n = size_t(length - 2);
        if (IsFrameMarker(marker)) {
            if (n >= 6 && IsReadFrame(marker)) {
                f->frameMarker = marker;
                f->height = GetU16BE(s + 1);
                f->width = GetU16BE(s + 3);
                f->components = s[5];
                answer = (f->components == 1 || f->components == 3 || f->components == 4) && f->width > 0 &&
                         f->height > 0;
            }
            break;
        }
        if (marker == 0xE0 && length == 16 && std::memcmp(s, "JFIF", 5) == 0) {
            // Unit 0 gives an aspect ratio only: the default density applies.
            int unit = s[7];
            double d = (GetU16BE(s + 8) + GetU16BE(s + 10)) / 2.0;
            if (unit == 2) d *= 2.54;
            d = std::round(d);
            f->density = unit != 0 && d >= 48 ? d : 0;
        } else if (marker == 0xE1 && n >= 6 && std::memcmp(s, "Exif\0\0", 6) == 0) {
            ReadExifFields(s + 6, n - 6, f);
        }
    }
    SeekFile(file, 0);
    return answer;
}

void SetJpegCameraFields(PixelBuffer* image, const JpegFacts& f) {
    std::string instrument;
    if (!f.make.empty() && !f.model.empty()) {
        size_t end = 0;
        while (end < f.make.size() && uint8_t(f.make[end]) > ' ') end++;
        std::string w = f.make.substr(0, end) + " ";
        if (w.size() > 11) {
            instrument = f.model;
        } else {
            std::string model = f.model;
            bool lead = StartsWithNoCase(model, w);
            if (lead) model = model.substr(w.size());
            instrument = w + model;
        }
    } else {
        instrument = f.make.empty() ? f.model : f.make;
    }
    std::snprintf(image->instrument, sizeof image->instrument, "%s", instrument.c_str());
    size_t blank = f.dateTime.find(' ');
    std::string date = f.dateTime.substr(0, blank);
    std::string time = blank == std::string::npos ? std::string() : f.dateTime.substr(blank + 1);
    std::snprintf(image->observationDate, sizeof image->observationDate, "%.11s", date.c_str());
    std::snprintf(image->observationTime, sizeof image->observationTime, "%.11s", time.c_str());
    image->exposure = float(f.exposureTime);
    image->focalLength = float(f.focalLength);
    image->aperture = f.apertureValue > 0 ? float(f.apertureValue)
                      : f.fNumber > 0     ? float(f.focalLength / f.fNumber)
                                          : 0.0f;
}

// ---- Library glue: errors, source, destination

namespace {

// The error manager with the jump buffer of the call in progress behind it.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
    EditingWindow* window;   // owner of the message boxes; null: none shown
    bool showMessages;
};

void JpegOutputMessage(j_common_ptr info) {
    JpegError* e = reinterpret_cast<JpegError*>(info->err);
    if (!e->showMessages) return;
    char text[JMSG_LENGTH_MAX];
    e->manager.format_message(info, text);
    ShowMessageBox(e->window ? e->window->Frame : nullptr, text, "JPEG Message", kMessageBoxOk);
}

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
    info->err->output_message(info);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

struct JpegFileSource {
    jpeg_source_mgr manager;
    BufferedFile* file;
    bool startOfFile;
    bool ranOut;   // the file ended before the decoder was done
    JOCTET buffer[kJpegBlockBytes];
};

void JpegInitSource(j_decompress_ptr info) {
    reinterpret_cast<JpegFileSource*>(info->src)->startOfFile = true;
}

boolean JpegFillInputBuffer(j_decompress_ptr info) {
    JpegFileSource* s = reinterpret_cast<JpegFileSource*>(info->src);
    int got = ReadFileBytes(s->file, s->buffer, kJpegBlockBytes);
    if (got <= 0) {
        // A made-up end of image lets the library finish; the decode then
        // counts as failed.
        s->buffer[0] = 0xFF;
        s->buffer[1] = JPEG_EOI;
        got = 2;
        s->ranOut = true;
    }
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = size_t(got);
    s->startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* m = info->src;
    while (size_t(count) > m->bytes_in_buffer) {
        count -= long(m->bytes_in_buffer);
        JpegFillInputBuffer(info);
    }
    m->next_input_byte += count;
    m->bytes_in_buffer -= size_t(count);
}

void JpegTermSource(j_decompress_ptr) {}

void SetJpegFileSource(j_decompress_ptr info, BufferedFile* file) {
    JpegFileSource* s = static_cast<JpegFileSource*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegFileSource)));
    s->manager.init_source = JpegInitSource;
    s->manager.fill_input_buffer = JpegFillInputBuffer;
    s->manager.skip_input_data = JpegSkipInputData;
    s->manager.resync_to_restart = jpeg_resync_to_restart;
    s->manager.term_source = JpegTermSource;
    s->manager.next_input_byte = nullptr;
    s->manager.bytes_in_buffer = 0;
    s->file = file;
    s->startOfFile = true;
    s->ranOut = false;
    info->src = &s->manager;
}

struct JpegFileDestination {
    jpeg_destination_mgr manager;
    BufferedFile* file;
    JOCTET* buffer;
};

void JpegInitDestination(j_compress_ptr info) {
    JpegFileDestination* d = reinterpret_cast<JpegFileDestination*>(info->dest);
    d->buffer = static_cast<JOCTET*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kJpegBlockBytes));
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kJpegBlockBytes;
}

boolean JpegEmptyOutputBuffer(j_compress_ptr info) {
    JpegFileDestination* d = reinterpret_cast<JpegFileDestination*>(info->dest);
    if (!WriteFileBytes(d->file, d->buffer, kJpegBlockBytes)) ERREXIT(info, JERR_FILE_WRITE);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kJpegBlockBytes;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr info) {
    JpegFileDestination* d = reinterpret_cast<JpegFileDestination*>(info->dest);
    size_t filled = kJpegBlockBytes - d->manager.free_in_buffer;
    if (filled && !WriteFileBytes(d->file, d->buffer, int64_t(filled))) ERREXIT(info, JERR_FILE_WRITE);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = kJpegBlockBytes;
}

// ---- Decoding

struct DecodeContext {
    jpeg_decompress_struct info;
    JpegError error;
    PixelBuffer* image;
    std::thread prefault;   // faults in the image's memory ahead of the decoder; joined before the image goes
};

// Images from this size up have their memory faulted in by a second thread
// while the library decodes into it: in a fresh process a large image's
// first touch costs a good part of what the decode itself does.
constexpr int64_t kPrefaultImageBytes = kPixelBlockBytes;

// Faults in the memory of the image's rows, block by block from the top,
// as the decode will write them.
void PrefaultImageRows(const PixelBuffer* image) {
    const size_t rowBytes = size_t(image->rowBytes);
    PrefaultBlock(image->rowTable[0], size_t(image->firstBlockRows) * rowBytes);
    for (int r = image->firstBlockRows; r < image->rows; r += image->rowsPerBlock)
        PrefaultBlock(image->rowTable[r], size_t(std::min(image->rows - r, image->rowsPerBlock)) * rowBytes);
}

void StartPrefault(DecodeContext* c) {
    if (int64_t(c->image->rows) * c->image->rowBytes < kPrefaultImageBytes) return;
    try {
        c->prefault = std::thread([image = c->image] {
            ThreadEndGuard ending;
            PrefaultImageRows(image);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the decoder faults the pages in itself.
    }
}

// The decoder's rows widened in place to (4,8) pixels, last pixel first so
// that nothing is overwritten before it is read.
void WidenRow(uint8_t* row, int columns, J_COLOR_SPACE space) {
    if (space == JCS_EXT_BGRX) return;   // decoded as it is stored
    if (space == JCS_GRAYSCALE) {
        for (int c = columns - 1; c >= 0; c--) {
            uint8_t v = row[c];
            row[c * 4] = row[c * 4 + 1] = row[c * 4 + 2] = v;
            row[c * 4 + 3] = 0;
        }
    } else {   // CMYK: the first three components as R, G, B
        for (int c = 0; c < columns; c++) {
            uint8_t* p = row + c * 4;
            std::swap(p[0], p[2]);
            p[3] = 0;
        }
    }
}

bool DecodeSteps(DecodeContext* c, BufferedFile* file) {
    jpeg_decompress_struct* info = &c->info;
    jpeg_create_decompress(info);
    SetJpegFileSource(info, file);
    jpeg_read_header(info, TRUE);
    // No coding packs more than a few thousand pixels into a byte, so a
    // frame far larger than its file is damaged: refused before the library
    // or we allocate for it.
    if (info->image_width > uint32_t(kPixelSizeLimit) || info->image_height > uint32_t(kPixelSizeLimit) ||
        uint64_t(info->image_width) * info->image_height > uint64_t(file->size) * 4096 + (uint64_t(1) << 22))
        return false;
    int components = info->num_components;
    if (components == 3) info->out_color_space = JCS_EXT_BGRX;   // straight into (4,8) pixels
    else if (components == 1) info->out_color_space = JCS_GRAYSCALE;
    else info->out_color_space = info->jpeg_color_space == JCS_YCCK ? JCS_CMYK : info->jpeg_color_space;
    // The image exists before the decode starts: a file of several scans
    // keeps its coefficients in the image's rows until they are output.
    // The decode writes every byte of every row (the coefficient store
    // clears what it uses), so the rows need no clearing first.
    c->image = NewUnclearedPixelBuffer(int(info->image_width), int(info->image_height), 4, 8);
    if (!c->image) return false;
    StartPrefault(c);
    KeepJpegCoefficientsInImage(info, c->image);
    jpeg_start_decompress(info);
    int outComponents = info->output_components;
    if (!(outComponents == 1 || outComponents == 4) || info->output_width != info->image_width) return false;
    int rows = std::min<int>(c->image->rows, int(info->output_height));
    while (int(info->output_scanline) < rows) {
        // As many rows as the decoder has ready, straight into the image.
        int first = int(info->output_scanline);
        JDIMENSION got = jpeg_read_scanlines(info, c->image->rowTable + first, JDIMENSION(rows - first));
        if (got == 0) return false;
        for (int r = first; r < first + int(got); r++)
            WidenRow(c->image->rowTable[r], c->image->columns, info->out_color_space);
    }
    jpeg_finish_decompress(info);
    return !reinterpret_cast<JpegFileSource*>(info->src)->ranOut && rows == c->image->rows;
}

PixelBuffer* Orient(PixelBuffer* image, int orientation) {
    switch (orientation) {
    case 2: MirrorBufferOnX(image); return image;
    case 3: RotateBuffer180(image); return image;
    case 4: MirrorBufferOnY(image); return image;
    case 5: MirrorBufferOnX(image); return RotateBufferCcw(image);
    case 6: return RotateBufferCw(image);
    case 7: MirrorBufferOnY(image); return RotateBufferCcw(image);
    case 8: return RotateBufferCcw(image);
    default: return image;   // 1 and unknown values: as stored
    }
}

}  // namespace

PixelBuffer* DecodeJpeg(EditingWindow* window, BufferedFile* file, JpegFacts* facts) {
    if (!ScanJpegMarkers(file, facts)) return nullptr;
    DecodeContext* c = new DecodeContext();
    c->info.err = jpeg_std_error(&c->error.manager);
    c->error.manager.error_exit = JpegErrorExit;
    c->error.manager.output_message = JpegOutputMessage;
    c->error.window = window;
    c->error.showMessages = true;
    volatile bool decoded = false;
    if (setjmp(c->error.jump) == 0) decoded = DecodeSteps(c, file);
    if (c->prefault.joinable()) c->prefault.join();
    jpeg_destroy_decompress(&c->info);
    PixelBuffer* image = c->image;
    delete c;
    if (!decoded) {
        FreePixelBuffer(image);
        SeekFile(file, 0);
        return nullptr;
    }
    image->state = kBufferStateNew;
    SetJpegCameraFields(image, *facts);
    PixelBuffer* turned = Orient(image, facts->orientation);
    if (!turned) FreePixelBuffer(image);   // no memory for the turned copy
    return turned;
}

void SetJpegFileDestination(j_compress_ptr info, BufferedFile* file) {
    if (!info->dest)
        info->dest = static_cast<jpeg_destination_mgr*>(info->mem->alloc_small(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegFileDestination)));
    JpegFileDestination* d = reinterpret_cast<JpegFileDestination*>(info->dest);
    d->manager.init_destination = JpegInitDestination;
    d->manager.empty_output_buffer = JpegEmptyOutputBuffer;
    d->manager.term_destination = JpegTermDestination;
    d->file = file;
    d->buffer = nullptr;
}

// ---- The Exif segment

namespace {

void PutU16BigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

void PutU32BigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    PutU16BigEndian(b, at, v >> 16);
    PutU16BigEndian(b, at + 2, v & 0xFFFF);
}

// The segment under construction: offsets count from the TIFF header,
// which starts 6 bytes into the payload.
struct ExifBuilder {
    std::vector<uint8_t> bytes;
    size_t entry;   // next entry, TIFF offset
    size_t data;    // next byte of the data area, TIFF offset
};

void PutEntryHead(ExifBuilder& x, uint16_t tag, uint16_t type, uint32_t count) {
    PutU16BigEndian(x.bytes, 6 + x.entry, tag);
    PutU16BigEndian(x.bytes, 6 + x.entry + 2, type);
    PutU32BigEndian(x.bytes, 6 + x.entry + 4, count);
}

void PutExifShort(ExifBuilder& x, uint16_t tag, uint16_t value) {
    PutEntryHead(x, tag, 3, 1);
    PutU16BigEndian(x.bytes, 6 + x.entry + 8, value);
    x.entry += 12;
}

void PutExifRational(ExifBuilder& x, uint16_t tag, uint32_t numerator, uint32_t denominator) {
    PutEntryHead(x, tag, 5, 1);
    PutU32BigEndian(x.bytes, 6 + x.entry + 8, uint32_t(x.data));
    x.bytes.resize(6 + x.data + 8);
    PutU32BigEndian(x.bytes, 6 + x.data, numerator);
    PutU32BigEndian(x.bytes, 6 + x.data + 4, denominator);
    x.data += 8;
    x.entry += 12;
}

void PutExifAscii(ExifBuilder& x, uint16_t tag, const std::string& text) {
    uint32_t count = uint32_t(text.size() + 1);
    PutEntryHead(x, tag, 2, count);
    if (count <= 4) {
        std::memcpy(x.bytes.data() + 6 + x.entry + 8, text.data(), text.size());
    } else {
        PutU32BigEndian(x.bytes, 6 + x.entry + 8, uint32_t(x.data));
        size_t padded = (count + 3) / 4 * 4;
        x.bytes.resize(6 + x.data + padded);
        std::memcpy(x.bytes.data() + 6 + x.data, text.data(), text.size());
        x.data += padded;
    }
    x.entry += 12;
}

std::string FieldText(const char* field, size_t size) {
    std::string s(field, strnlen(field, size));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

uint32_t Thousandths(double v) {
    double r = std::round(v * 1000);
    return r > 0 && r < 4294967295.0 ? uint32_t(r) : 0;
}

}  // namespace

std::vector<uint8_t> BuildExifSegment(const PixelBuffer* image, const LocalTime& now) {
    ExifBuilder x;
    x.bytes.assign(6 + 172, 0);
    std::memcpy(x.bytes.data(), "Exif\0\0", 6);
    std::memcpy(x.bytes.data() + 6, "MM\0\x2A\0\0\0\x08", 8);
    PutU16BigEndian(x.bytes, 6 + 8, 13);
    x.entry = 10;
    x.data = 172;
    double perInch = image->resolution > 0 ? 1.0 / image->resolution : 0;
    uint32_t n = perInch >= 1 && perInch < 4294967295.0 ? uint32_t(perInch) : 0;
    std::string date = FieldText(image->observationDate, sizeof image->observationDate);
    std::string time = FieldText(image->observationTime, sizeof image->observationTime);
    std::string when;
    if (date.empty() || time.empty() || image->observationDate[0] == ' ' || image->observationTime[0] == ' ') {
        char text[32];
        std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", now.year % 10000, now.month % 100,
                      now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
        when = text;
    } else {
        when = date + " " + time;
    }
    PutExifAscii(x, 271, FieldText(image->telescope, sizeof image->telescope));
    PutExifAscii(x, 272, FieldText(image->instrument, sizeof image->instrument));
    PutExifShort(x, 274, 1);
    PutExifRational(x, 282, n, 1);
    PutExifRational(x, 283, n, 1);
    PutExifShort(x, 296, 2);
    PutExifAscii(x, 305, "Quorvanta V6");
    PutExifAscii(x, 306, when);
    PutExifShort(x, 531, 2);
    PutExifRational(x, 33434, Thousandths(image->exposure), 1000);
    uint32_t apertureMilli = image->aperture * 1000 >= 1 && image->aperture * 1000 < 4294967295.0
                                 ? uint32_t(image->aperture * 1000)
                                 : 0;
    if (image->focalLength == 0 || apertureMilli == 0) PutExifRational(x, 33437, 8, 1);
    else PutExifRational(x, 33437, Thousandths(image->focalLength), apertureMilli);
    PutExifRational(x, 37378, Thousandths(image->aperture), 1000);
    PutExifRational(x, 37386, Thousandths(image->focalLength), 1000);
    return x.bytes;
}

// ---- Writing

namespace {

struct EncodeContext {
    jpeg_compress_struct info;
    JpegError error;
    std::vector<uint8_t> row, scratch, exif;   // here, not on the stack: a library error jumps past
    DisplayMapping mapping;
};

void EncodeSteps(EncodeContext* c, BufferedFile* file, const PixelBuffer* image) {
    jpeg_compress_struct* info = &c->info;
    jpeg_create_compress(info);
    info->image_width = JDIMENSION(image->columns);
    info->image_height = JDIMENSION(image->rows);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    info->input_gamma = 1.0;
    jpeg_set_defaults(info);
    // The Exif segment takes the JFIF segment's place at the head.
    info->write_JFIF_header = FALSE;
    SetJpegFileDestination(info, file);
    jpeg_start_compress(info, TRUE);
    LocalTime now = {};
    ReadLocalTime(&now);
    c->exif = BuildExifSegment(image, now);
    jpeg_write_marker(info, JPEG_APP0 + 1, c->exif.data(), unsigned(c->exif.size()));
    PrepareDisplayMapping(&c->mapping, image);
    c->row.resize(size_t(image->columns) * 3);
    c->scratch.resize(size_t(image->columns) * 3);
    for (int r = 0; r < image->rows; r++) {
        MapImageRowToRgb(&c->mapping, image, r, c->row.data(), c->scratch.data());
        JSAMPROW row = c->row.data();
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
}

}  // namespace

uint32_t ReadJpeg(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!AcceptsPixelCode(code, kFileTypeJpeg) || !file || !target) return 0;
    JpegFacts facts;
    PixelBuffer* image = DecodeJpeg(window, file, &facts);
    if (!image) return 0;
    image->resolution = PixelSizeOfDensity(window, facts.density);
    if (!PlacePixelImage(window, target, image, fileName, 6)) {
        SeekFile(file, 0);
        return 0;
    }
    return KindAndCode(kEditorPixel, kFileTypeJpeg);
}

uint32_t WriteJpeg(EditingWindow* window, PixelBuffer* image, BufferedFile* file, const char* fileName,
                   uint16_t code) {
    if (code != kFileTypeJpeg || !image || !file) return 0;
    EncodeContext* c = new EncodeContext();
    c->info.err = jpeg_std_error(&c->error.manager);
    c->error.manager.error_exit = JpegErrorExit;
    c->error.manager.output_message = JpegOutputMessage;
    c->error.showMessages = false;   // a failed write answers 0, no box
    volatile bool written = false;
    if (setjmp(c->error.jump) == 0) {
        EncodeSteps(c, file, image);
        written = true;
    }
    jpeg_destroy_compress(&c->info);
    delete c;
    return written && !file->failed ? kFileTypeJpeg : 0;
}
