// The image reader and writer chains: the table of image formats by
// FileTypeCode, the reader chain with its bare-name rule, the opening of an
// image as a pixel document, the writer chain with its safe named writes,
// and the save of a pixel or astro document to an image file.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafile.h"
#include "core/casefold.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/sound.h"
#include "filters/dicomfile.h"
#include "filters/dvifile.h"
#include "filters/giffile.h"
#include "filters/imagefiles.h"
#include "filters/jpegfile.h"
#include "filters/pixelchain.h"
#include "filters/pixelimage.h"
#include "filters/pngfile.h"
#include "filters/tifffile.h"
#include "format/backupcopies.h"
#include "format/chains.h"
#include "format/exportloss.h"
#include "format/nativefile.h"
#include "format/options.h"
#include "format/savefile.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/messagebox.h"

const PixelFormat kPixelFormats[] = {
    {kFileTypeBmp, kEditorPixel, true, "BMP"},
    {kFileTypeGif, kEditorPixel, true, "GIF"},
    {kFileTypeJpeg, kEditorPixel, true, "JPEG"},
    {kFileTypeTiff, kEditorPixel, false, "TIFF"},
    {kFileTypePcx, kEditorPixel, false, "PCX"},
    {kFileTypeFits, kEditorAstro, true, "FITS"},
    {kFileTypePixelText, kEditorPixel, true, "pixel text"},
    {kFileTypePng, kEditorPixel, true, "PNG"},
    {kFileTypeDicom, kEditorPixel, true, "DICOM"},
    {kFileTypeDvi, kEditorPixel, false, "DVI"},
    {kFileTypeHeaderRaster, kEditorAstro, false, "raw raster"},
};
const int kPixelFormatCount = int(sizeof kPixelFormats / sizeof kPixelFormats[0]);

uint32_t CallPixelReader(uint16_t format, EditingWindow* window, Cell* target, BufferedFile* file,
                         const char* fileName, uint16_t code) {
    switch (format) {
    case kFileTypeBmp:            // Windows bitmaps
        return ReadBmp(window, target, file, fileName, code);
    case kFileTypeGif:            // GIF, every image of the file
        return ReadGif(window, target, file, fileName, code);
    case kFileTypeJpeg:           // JPEG, through libjpeg
        return ReadJpeg(window, target, file, fileName, code);
    case kFileTypeTiff:           // TIFF, uncompressed strips
        return ReadTiff(window, target, file, fileName, code);
    case kFileTypePcx:            // PCX, run-length coded
        return ReadPcx(window, target, file, fileName, code);
    case kFileTypeFits:           // FITS, the astro format
        return ReadFits(window, target, file, fileName, code);
    case kFileTypePixelText:      // the own pixel text
        return ReadPixelText(window, target, file, fileName, code);
    case kFileTypePng:            // PNG, through libpng
        return ReadPng(window, target, file, fileName, code);
    case kFileTypeDicom:          // DICOM, uncompressed
        return ReadDicom(window, target, file, fileName, code);
    case kFileTypeDvi:            // TeX DVI pages, typeset with built-in fonts
        return ReadDviPages(window, target, file, fileName, code);
    case kFileTypeHeaderRaster:   // raw samples described by a header file
        return ReadHeaderRaster(window, target, file, fileName, code);
    default:
        return 0;
    }
}

uint16_t PixelImageTypeOf(const std::string& name) {
    static const struct {
        const char* extension;
        uint16_t code;
    } kTypes[] = {{".bmp", kFileTypeBmp}, {".fit", kFileTypeFits}, {".jpg", kFileTypeJpeg}, {".png", kFileTypePng}};
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        for (const auto& type : kTypes)
            if (EqualNoCase(name.c_str() + dot, type.extension)) return type.code;
    return kFileTypePixelText;
}

uint32_t CallPixelWriter(uint16_t format, EditingWindow* window, PixelBuffer* buffer, BufferedFile* file,
                         const char* fileName, uint16_t code) {
    switch (format) {
    case kFileTypeBmp:            // 8-bit palette or 24-bit bitmaps
        return WriteBmp(window, buffer, file, fileName, code);
    case kFileTypeGif:            // one-image GIF87a
        return WriteGif(window, buffer, file, fileName, code);
    case kFileTypeJpeg:           // JPEG with our Exif segment
        return WriteJpeg(window, buffer, file, fileName, code);
    case kFileTypePng:            // 8-bit RGB PNG
        return WritePng(window, buffer, file, fileName, code);
    case kFileTypeFits:           // FITS with the astro fields
        return WriteFits(window, buffer, file, fileName, code);
    case kFileTypeDicom:          // Secondary Capture DICOM
        return WriteDicom(window, buffer, file, fileName, code);
    default:                      // every other code: the own pixel text
        return WritePixelText(window, buffer, file, fileName, code);
    }
}

namespace {

// A signature: `length` bytes at `offset`.
struct FormatSignature {
    uint16_t code;
    int offset;
    int length;
    const char* bytes;
};
const FormatSignature kFormatSignatures[] = {
    {kFileTypeGif, 0, 6, "GIF87a"},
    {kFileTypeGif, 0, 6, "GIF89a"},
    {kFileTypeJpeg, 0, 3, "\xFF\xD8\xFF"},
    {kFileTypePng, 0, 8, "\x89PNG\r\n\x1A\n"},
    {kFileTypeTiff, 0, 4, "II*\0"},
    {kFileTypeTiff, 0, 4, "MM\0*"},
    {kFileTypeFits, 0, 30, "SIMPLE  =                    T"},
    {kFileTypeDicom, 128, 4, "DICM"},
    // pre, identification 2, and the numerator and denominator TeX writes
    {kFileTypeDvi, 0, 10, "\xF7\x02\x01\x83\x92\xC0\x1C\x3B\x00\x00"},
};

// "BM" alone starts words too: a bitmap also has its reserved words 0 and a
// known size of its info header.
bool IsBmpSignature(const unsigned char* b, int count) {
    if (count < 18 || b[0] != 'B' || b[1] != 'M') return false;
    if (GetU32LE(b + 6) != 0) return false;
    switch (GetU32LE(b + 14)) {
    case 12: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
    }
}

// PCX: the maker byte 10, a known version, run-length coding and a known
// bit depth; no text starts with a line feed and these control bytes.
bool IsPcxSignature(const unsigned char* b, int count) {
    if (count < 4 || b[0] != 0x0A || b[2] != 1) return false;
    bool version = b[1] == 0 || b[1] == 2 || b[1] == 3 || b[1] == 4 || b[1] == 5;
    return version && (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8);
}

}  // namespace

uint16_t IdentifyPixelFormat(const unsigned char* bytes, int count, const char** name) {
    uint16_t code = 0;
    if (bytes && IsBmpSignature(bytes, count)) code = kFileTypeBmp;
    if (bytes && IsPcxSignature(bytes, count)) code = kFileTypePcx;
    for (const FormatSignature& s : kFormatSignatures) {
        if (code || !bytes || count < s.offset + s.length) continue;
        if (std::memcmp(bytes + s.offset, s.bytes, size_t(s.length)) == 0) code = s.code;
    }
    const PixelFormat* row = code ? FindPixelFormat(code) : nullptr;
    if (name) *name = row ? row->name : nullptr;
    return row ? code : 0;
}

const PixelFormat* FindPixelFormat(uint16_t code) {
    for (const PixelFormat& row : kPixelFormats)
        if (row.code == code) return &row;
    return nullptr;
}

int IsPixelSaveCode(uint16_t code) {
    switch (code) {
    case kFileTypeBmp:
    case kFileTypeDicom:
    case kFileTypeFits:
    case kFileTypeGif:
    case kFileTypeJpeg:
    case kFileTypePixelText:
    case kFileTypePcx:
    case kFileTypePng:
    case kFileTypeTi:
        return 1;
    default:
        return 0;
    }
}

namespace {

// The DataFile head of a target: the target itself, or the head found by
// walking a PixelArray item's ring backwards.
Cell* HeadOfTarget(Cell* target) {
    Cell* cell = target;
    while ((cell->tag & kItemKindMask) != 0) {
        cell = PrevMember(cell);
        if (!cell || cell == target) return nullptr;
    }
    return cell;
}

// The name the readers store: without its folder when the image lies in the
// folder of the DataFile that references it.
std::string NameForItem(Cell* target, const char* fileName) {
    std::string name = fileName ? fileName : "";
    Cell* head = HeadOfTarget(target);
    if (!head) return name;
    Cell* first = NextMember(head);
    if (first == head || first->tag != kTagHeaderRecord || CellKey(first) != kHeaderKeyFileName) return name;
    std::string own = FolderOf(DocumentPath(head));
    std::string folder = FolderOf(name);
    if (!own.empty() && !folder.empty() && EqualNoCase(own, folder)) return name.substr(folder.size() + 1);
    return name;
}

// The pixel size of the first PixelArray met walking backwards from the
// head; 0.01 without one.
double FirstPixelSize(Cell* head) {
    for (Cell* m = PrevMember(head); m != head; m = PrevMember(m)) {
        if (m->tag != kItemPixelArray) continue;
        for (Cell* c = m->link; c; c = c->link)
            if (c->tag == kPixResolution && c->a.d > 0) return c->a.d;
        break;
    }
    return 0.01;
}

// Writes to a temporary file beside the target and moves it over the
// target only when every byte is out.
uint32_t WriteNamedImageFile(EditingWindow* window, PixelBuffer* buffer, uint16_t format, const char* fileName,
                             uint16_t code) {
    std::string temp = TemporaryPathFor(fileName);
    BufferedFile* file = NewBufferedFile();
    if (!file) return 0;
    if (!OpenWriteFile(file, temp.c_str())) {
        FreeBufferedFile(file);
        ShowMessageBox(nullptr, kCannotOpenTargetText, "Quorvanta", kMessageBoxOk);
        return 0;
    }
    uint32_t answer = CallPixelWriter(format, window, buffer, file, fileName, code);
    int flushed = FlushFile(file) != 0;
    int closed = CloseFile(file);
    FreeBufferedFile(file);
    if (answer && flushed && closed && ReplaceFileWith(temp.c_str(), fileName)) return answer;
    DeleteFileAt(temp.c_str());
    if (answer) ShowMessageBox(nullptr, kCannotWriteTargetText, "Quorvanta", kMessageBoxOk);
    return 0;
}

}  // namespace

uint32_t ReadPixelImage(EditingWindow* window, Cell* target, BufferedFile* file, const char* fileName,
                        uint16_t code) {
    if (!target || !file) return 0;
    std::string name = NameForItem(target, fileName);
    for (const PixelFormat& row : kPixelFormats) {
        SeekFile(file, 0);
        uint32_t answer = CallPixelReader(row.code, window, target, file, name.c_str(), code);
        if (!answer) continue;
        if (window && EditorKindOf(window) == kEditorAstro) answer = KindAndCode(kEditorAstro, CodeOf(answer));
        return answer;
    }
    SeekFile(file, 0);
    return 0;
}

uint32_t OpenPixelImageDocument(EditingWindow* window, Cell* dataFile, BufferedFile* file,
                                const char* fileName, uint16_t code) {
    uint32_t answer = ReadPixelImage(window, dataFile, file, fileName, code);
    if (!answer) return 0;
    static const char* const kPixelDocumentOptions[] = {
        "-gu1.00000\",25.4mm",
        "-y0",
        "-y0:00000000,00FFFFFF,0,0,Black",
        "-y1:00FF0000,0000FFFF,0,0,Red",
        "-y2:0000FF00,00FF00FF,0,0,Green",
        "-y3:000000FF,00FFFF00,0,0,Blue",
        "-y4:0000FFFF,00FF0000,0,0,Cyan",
        "-y5:00FF00FF,0000FF00,0,0,Magenta",
        "-y6:00FFFF00,000000FF,0,0,Yellow",
        "-y7:00FFFFFF,00000000,0,0,White",
    };
    for (const char* option : kPixelDocumentOptions) ApplySettingsOption(dataFile, option);
    double size = FirstPixelSize(dataFile);
    double inverse = 1.0 / size + 0.5;
    int n = inverse > 0 && inverse < 1e9 ? int(inverse) : 1;
    char grid[96];
    std::snprintf(grid, sizeof grid, "-gs1/%d\",0,1/%d\",0.5/%d\"", n, n, n);
    ApplySettingsOption(dataFile, grid);
    ApplySettingsOption(dataFile, "-gd0,FFFFFF,111111,FFFFFF,FFFF00");
    ApplySettingsOption(dataFile, "-gp7,0,1.0,0,0,0,0,24");
    ApplySettingsOption(dataFile, "-gm7,6,3,0");
    return answer;
}

uint32_t WritePixelBuffer(EditingWindow* window, PixelBuffer* buffer, BufferedFile* file, const char* fileName,
                          uint16_t code) {
    if (!buffer) return 0;
    const PixelFormat* row = FindPixelFormat(code);
    uint16_t format = row && row->hasWriter ? code : kFileTypePixelText;
    uint32_t answer = 0;
    if (file) {
        if (!file->handle || !file->writing) return 0;
        answer = CallPixelWriter(format, window, buffer, file, fileName, code);
        if (answer && file->failed) answer = 0;
    } else {
        if (!fileName || !*fileName) return 0;
        answer = WriteNamedImageFile(window, buffer, format, fileName, code);
    }
    if (answer) buffer->state = kBufferStateNew;
    return answer;
}

uint32_t WritePixelArrayFile(EditingWindow* window, Cell* item, BufferedFile* file, const char* fileName,
                             uint16_t code) {
    if (!item || item->tag != kItemPixelArray) return 0;
    if (!file && (!fileName || !*fileName)) return 0;
    PixelArrayCells cells;
    IndexPixelArrayCells(&cells, item);
    if (!cells.currentImage || !cells.currentImage->b.ptr) return 0;
    return WritePixelBuffer(window, static_cast<PixelBuffer*>(cells.currentImage->b.ptr), file, fileName, code);
}

PixelDocumentCensus CountPixelDocument(Cell* head) {
    PixelDocumentCensus census = {};
    for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
        switch (m->tag & kItemKindMask) {
        case kItemLine:       // lines, fills
        case kItemArc:
        case kItemSpiral:
        case kItemPad:
        case kItemText:
        case kItemComponent:
            census.drawn++;
            break;
        case kTagTextLine:    // text lines below sub-type 16 are document text
            if (m->subType < 16) census.drawn++;
            break;
        case kItemPixelArray:
            if (!census.firstImage) census.firstImage = m;
            census.images++;
            break;
        default:              // header records
            break;
        }
    }
    return census;
}

uint32_t WritePixelDocument(EditingWindow* window, BufferedFile* file, const char* fileName, uint16_t code) {
    if (!window || !window->ActiveDataFile) return 0;
    Cell* head = window->ActiveDataFile;
    if (IsPixelSaveCode(code)) {
        PixelDocumentCensus census = CountPixelDocument(head);
        if (census.images != 1 || census.drawn) {
            // The image file holds one picture: say what stays behind.
            LossScan scan = ScanExportLosses(head);
            LossReport report = {};
            report.flags = scan.flags & ~(kLossPixelArrays | kLossEmbeddedPixels | kLossColors);
            if (census.images != 1) report.flags |= kLossPixelArrays;
            PlayBeop();
            std::string text = ExportLossMessage(fileName, report);
            if (!text.empty()) ShowMessageBox(window->Frame, text.c_str(), "Export Filter Warning", kMessageBoxOk);
        }
        if (!census.firstImage) return 0;
        return WritePixelArrayFile(window, census.firstImage, file, nullptr, code);
    }
    LocalTime now = {};
    ReadLocalTime(&now);
    uint32_t kind = uint32_t(DataFileKind(head));
    return WriteNativeDataFile(window, file, KindAndCode(kind, code), now);
}
