/*
 * Builds the PDF by appending to one page buffer, so the place of each part is read from
 * PageOffset just as it is written. ExportDrawingPdf checks its arguments, fills a PdfState and
 * hands it to WritePdfFile, which emits the objects in number order, notes where each begins and
 * builds the closing table from those notes. Images go out ahead of the paths because later marks
 * paint over earlier ones. The VectorPage is shared by all steps and carries the colour and line
 * length, so code that emits raw bytes resets LineLength itself.
 */
#include "output/pdf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/casefold.h"
#include "core/datafile.h"
#include "core/editwindow.h"
#include "core/items.h"
#include "core/pixelbuffer.h"
#include "core/sound.h"
#include "core/textbuild.h"
#include "filters/pixelimage.h"
#include "output/postscript.h"
#include "output/printer.h"
#include "output/printsetup.h"
#include "pixel/displaystretch.h"
#include "platform/clock.h"
#include "render/pictures.h"

namespace {

// The "0 9" line of the cross-reference table and the /Size 9 of the trailer must change together
// with this count.
constexpr int kObjectCount = 9;   // object 0 and the eight objects

// The maker's company and where it is.
const char kProducerText[] = "Merivolde Incorporated, Portland, Oregon";

// Marks where an object's line begins and writes it.
void StartObject(VectorPage& page, int64_t* offsets, int number) {
    // Taken before the line is emitted, so the offset points at the object number itself, where
    // the cross-reference table has to lead.
    offsets[number] = PageOffset(page);
    EmitLine(page, std::to_string(number) + " 0 obj");
}

// Whether the palette is the grey ramp: entry i is grey level i.
bool IsGreyRamp(const PixelBuffer* image) {
    // The mask ignores the top byte of an entry: for i = 128 the lower three bytes must be
    // 0x808080. A single entry that differs makes the image go out as RGB.
    for (uint32_t i = 0; i < 256; i++)
        if ((image->palette[i] & 0xFFFFFF) != (i | i << 8 | i << 16)) return false;
    return true;
}

// The position of a sample between its low level and its span, 0 to 65535.
int StretchIndex(double value, double low, double span) {
    // With low 1000 and high 3000 the span is 2000 / 65535, so a sample of 2000 gives 32767.5 and
    // the index 32767. A span of zero gives index 0 instead of a division by zero.
    const double v = span != 0 ? (value - low) / span : 0;
    // Phrased as a negation so that a NaN from a float image also ends as 0; it would pass a test
    // for v <= 0 and reach the conversion to int, which is undefined for it.
    if (!(v > 0)) return 0;
    if (v >= 65535) return 65535;
    return int(v);
}

// The stretch of one channel: span is the number of sample units per table step, so (value - low)
// / span is an index into the 65536 entries of the table.
struct Channel {
    double low = 0, span = 1;
    std::vector<uint8_t> table;
};

void PrepareChannel(Channel& c, const DisplayLevels& levels) {
    c.low = levels.low;
    c.span = (double(levels.high) - double(levels.low)) / 65535;
    c.table.assign(65536, 0);
    BuildStretchTable(c.table.data(), levels.gamma);
}

// The sign of bits picks the type: 16 is unsigned, -16 signed, 32 a signed integer and -32 a
// float. The three integer cases step by column alone and ignore the channel.
double SampleOf(const PixelBuffer* image, const uint8_t* row, int column, int channel) {
    switch (image->bits) {
    case 16: return reinterpret_cast<const uint16_t*>(row)[column];
    case -16: return reinterpret_cast<const int16_t*>(row)[column];
    case 32: return reinterpret_cast<const int32_t*>(row)[column];
    case -32: return reinterpret_cast<const float*>(row)[size_t(column) * image->channels + size_t(channel)];
    default: return row[size_t(column) * image->channels + size_t(channel)];
    }
}

bool SameFolded(const std::string& a, const char* b) {
    // Equal lengths are settled first, so the loop can index both texts by the same i without
    // running past the end of b.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (FoldCase(uint8_t(a[i])) != FoldCase(uint8_t(b[i]))) return false;
    return true;
}

}  // namespace

std::string PdfStringText(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise compare below
        // 0x20 and be dropped. A text such as A (1) leaves as A \(1\), so its brackets can't end
        // the PDF string early.
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) continue;
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

int WritePdfImage(PdfState& state, const PixelArrayData& item) {
    VectorPage& page = state.Page;
    const PixelBuffer* image = item.image;
    // An image without pixels counts as done: the answer is 1 and nothing has been emitted.
    if (!image || image->rows <= 0 || image->columns <= 0 || !image->rowTable) return 1;
    // Applied by exclusive or to each finished byte, after palette and stretch, so 0x20 becomes
    // 0xDF in a negative.
    const uint8_t mask = (page.Flags & kPrintNegative) ? 0xFF : 0;
    const int channels = image->channels, bits = image->bits;
    Channel tables[4];   // luminance, blue, green, red
    // Images of 8 bits leave the tables empty, since their bytes go out directly or through the
    // palette.
    if (bits != 8) {
        if (channels == 1)
            PrepareChannel(tables[kLevelsLuminance], image->levels[kLevelsLuminance]);
        else
            for (int c = kLevelsBlue; c <= kLevelsRed; c++) PrepareChannel(tables[c], image->levels[c]);
    }
    // This choice must agree with the pixel loop below: grey emits one byte per pixel and RGB
    // three, and a mismatch with /CS would shift all the data.
    const bool grey = channels == 1 && (bits != 8 || IsGreyRamp(image));
    // The image covers its pixels: columns by rows of the resolution, from
    // the outer edges of the corner pixels.
    const double resolution = item.resolution;
    // x1 and y1 are pixel centres, hence the half pixel outwards: with x1 = 10, a resolution of 2
    // and 5 columns the image covers 9 to 19.
    const double left = item.x1 - resolution / 2, bottom = item.y1 - resolution / 2;
    const double w = item.columns * resolution * page.Scale, h = item.rows * resolution * page.Scale;
    double x = (left - page.MinX) * page.Scale;
    // Mirroring measures from the right edge and subtracts the width, because x must remain the
    // left side: with MaxX 100, left 9, width 10 and Scale 1 it is 81.
    if (page.Flags & kPrintMirror) x = (page.MaxX - left) * page.Scale - w;
    // PDF draws an image into the unit square, which cm stretches to w by h and moves to its
    // place. The q here and the Q after the data confine that matrix to the image; without them
    // the paths drawn later would be scaled too.
    EmitLine(page, "q");
    EmitLength(page, w);
    EmitText(page, "0 0 ");
    EmitLength(page, h);
    EmitLength(page, x);
    EmitLength(page, (bottom - page.MinY) * page.Scale);
    EmitLine(page, "cm");
    EmitText(page, "BI");
    EndLine(page);
    EmitText(page, "/W ");
    EmitInteger(page, image->columns);
    EndLine(page);
    EmitText(page, "/H ");
    EmitInteger(page, image->rows);
    EndLine(page);
    EmitLine(page, grey ? "/CS /G" : "/CS /RGB");
    EmitLine(page, "/BPC 8");
    EmitLine(page, "/F /AHx");
    EmitLine(page, "ID");
    static const char kHex[] = "0123456789ABCDEF";
    std::string row;
    const bool mirror = page.Flags & kPrintMirror;
    // PDF image data runs from the top down, so rowTable[0] becomes the highest row on the page.
    for (int r = 0; r < image->rows; r++) {
        const uint8_t* p = image->rowTable[r];
        row.clear();
        auto put = [&](uint8_t byte) {
            byte ^= mask;
            row += kHex[byte >> 4];
            row += kHex[byte & 15];
        };
        for (int k = 0; k < image->columns; k++) {
            // The matrix only places the rectangle, so the samples are reversed here: of 5
            // columns, column 4 is emitted first.
            const int col = mirror ? image->columns - 1 - k : k;
            if (channels == 1 && bits == 8) {
                const uint8_t index = p[col];
                if (grey) {
                    put(index);
                } else {
                    const uint32_t rgb = image->palette[index];
                    put(uint8_t(rgb >> 16)), put(uint8_t(rgb >> 8)), put(uint8_t(rgb));
                }
            } else if (channels == 1) {
                const Channel& t = tables[kLevelsLuminance];
                put(t.table[size_t(StretchIndex(SampleOf(image, p, col, 0), t.low, t.span))]);
            } else if (bits == 8) {
                // These pixels are four bytes apart with blue first, so offsets 2, 1, 0 give the
                // red, green, blue order of /RGB.
                put(p[size_t(col) * 4 + 2]), put(p[size_t(col) * 4 + 1]), put(p[size_t(col) * 4]);
            } else {
                for (int c : {kLevelsRed, kLevelsGreen, kLevelsBlue}) {
                    const Channel& t = tables[c];
                    // Samples are stored blue, green, red: channel c - 1.
                    put(t.table[size_t(StretchIndex(SampleOf(image, p, col, c - 1), t.low, t.span))]);
                }
            }
        }
        row += '\n';
        EmitBytes(page, row.data(), row.size());
        // EmitBytes got a row that ends in a line break, so the count of the current line starts
        // again at zero.
        page.Path.LineLength = 0;
        FlushPageIfFull(page);
    }
    // The ">" ends the hexadecimal data for the /AHx filter, and EI ends the inline image.
    EmitLine(page, ">EI");
    EmitLine(page, "Q");
    return 1;
}

int WritePdfFile(PdfState& state) {
    VectorPage& page = state.Page;
    // Entry 0 stays 0: it is the free entry that heads the cross-reference table and has no
    // object.
    int64_t offsets[kObjectCount] = {};
    EmitLine(page, "%PDF-1.3");
    StartObject(page, offsets, 1);
    EmitLine(page, "<<");
    EmitLine(page, " /Title (" + PdfStringText(state.Title) + ")");
    EmitLine(page, " /Author (" + PdfStringText(state.Author) + ")");
    EmitLine(page, " /Creator (Quorvanta\xAE Version " + PdfStringText(state.Creator) + " for Windows)");
    EmitLine(page, std::string(" /Producer (") + kProducerText + ")");
    EmitLine(page, " /CreationDate (" + state.CreationDate + ")");
    EmitLine(page, ">>");
    EmitLine(page, "endobj");
    StartObject(page, offsets, 2);
    for (const char* text : {"<<", " /Type /Catalog", " /Outlines 3 0 R", " /Pages 4 0 R", ">>", "endobj"})
        EmitLine(page, text);
    StartObject(page, offsets, 3);
    for (const char* text : {"<<", " /Type /Outlines", " /Count 0", ">>", "endobj"}) EmitLine(page, text);
    StartObject(page, offsets, 4);
    for (const char* text : {"<< /Type /Pages", " /Kids [5 0 R]", " /Count 1", ">>", "endobj"}) EmitLine(page, text);
    StartObject(page, offsets, 5);
    EmitLine(page, "<<");
    EmitLine(page, " /Type /Page");
    EmitLine(page, " /Parent 4 0 R");
    const double w = (page.MaxX - page.MinX) * page.Scale, h = (page.MaxY - page.MinY) * page.Scale;
    EmitText(page, " /MediaBox [");
    EmitInteger(page, 0);
    EmitInteger(page, 0);
    EmitLength(page, w);
    EmitLength(page, h);
    TakeBackBlank(page);
    EmitLine(page, "]");
    for (const char* text : {" /Contents 6 0 R", " /Resources << /ProcSet 8 0 R >>", ">>", "endobj"}) EmitLine(page, text);
    StartObject(page, offsets, 6);
    // The length isn't known before the stream has been written, so it is given as a reference to
    // object 7, which follows the stream.
    EmitLine(page, "<< /Length 7 0 R >>");
    EmitLine(page, "stream");
    const int64_t streamStart = PageOffset(page);
    ResetPathState(page);
    EmitText(page, "1 j 1 J");
    EndLine(page);
    // White needs no mark on the page. Another colour fills the whole media box first, so that
    // images and paths lie over it.
    if (page.BackgroundColour != 0xFFFFFF) {
        SetFillColour(page, page.BackgroundColour);
        EmitText(page, "0 0 m ");
        EmitLength(page, w);
        EmitText(page, "0 l ");
        EmitLength(page, w);
        EmitLength(page, h);
        EmitText(page, "l 0 ");
        EmitLength(page, h);
        EmitText(page, "l h f");
        EndLine(page);
    }
    FlushPage(page);
    if (!(page.Flags & kPrintNoPixelArrays)) {
        Cell* head = state.Document;
        // The members form a ring, and the walk ends when it is back at the head.
        for (Cell* m = NextMember(head); m != head; m = NextMember(m)) {
            if (m->tag == kTagHeaderRecord || ItemKind(m) != kItemPixelArray) continue;
            PixelArrayData image;
            DecodePixelArray(&image, m);
            WritePdfImage(state, image);
        }
    }
    // The images sit between q and Q, so the fill colour set before them is still in force in the
    // stream. Carrying it over the reset keeps the recorded state in step with that.
    const uint32_t fill = page.Path.FillColour;
    ResetPathState(page);
    page.Path.FillColour = fill;
    DrawPageContent(page, state.Document, kLayerColourPdf);
    EndLine(page);
    const int64_t length = PageOffset(page) - streamStart;
    EmitLine(page, "endstream");
    EmitLine(page, "endobj");
    StartObject(page, offsets, 7);
    EmitInteger(page, length);
    EmitBytes(page, "\n", 1);
    page.Path.LineLength = 0;
    EmitLine(page, "endobj");
    StartObject(page, offsets, 8);
    EmitLine(page, "[/PDF]");
    EmitLine(page, "endobj");
    // Must be taken right before the xref line, as startxref has to give the offset of that word.
    const int64_t xref = PageOffset(page);
    EmitLine(page, "xref");
    EmitLine(page, "0 9");
    for (int i = 0; i < kObjectCount; i++) {
        // Readers reach an entry by multiplying, so each must have the same length: the offset is
        // padded to ten digits, 1234 as 0000001234, and the blank that ends the texts below has to
        // stay.
        EmitDigits(page, offsets[i], 10);
        EmitLine(page, i == 0 ? "65535 f " : "00000 n ");
    }
    EmitLine(page, "trailer << /Size 9 /Root 2 0 R /Info 1 0 R >>");
    EmitText(page, "startxref ");
    EmitInteger(page, xref);
    EmitBytes(page, "\n", 1);
    EmitLine(page, "%%EOF");
    // The emit calls above aren't checked one by one; the answer of this last flush stands for the
    // file.
    return FlushPage(page);
}

int ExportDrawingPdf(EditingWindow* window, BufferedFile* file) {
    if (!window || !window->ActiveDataFile || !file || !file->handle) {
        PlayBeop();
        return kExportFailed;
    }
    PdfState state;
    state.Document = window->ActiveDataFile;
    VectorPage& page = state.Page;
    PrintSetup setup;
    OutputRegion region;
    // Leaves before the file is attached to the page, so an empty region puts nothing into it.
    if (!StartExportPage(window, page, kDialectPdf, &setup, &region)) return kExportEmptyRegion;
    // The region's source bits are all that finding it may change, so the
    // background flag is still the set-up's.
    page.BackgroundColour = 0xFFFFFF;
    // With the flag set, a document that has no background cell gets black, not white.
    if (page.Flags & kUseScreenBackground) {
        if (Cell* background = FindHeaderSubCell(state.Document, kHeaderKeyDisplay, kDisplayBackgroundTag))
            page.BackgroundColour = uint32_t(background->a.u) & 0xFFFFFF;
        else
            page.BackgroundColour = 0;
    }
    page.OutputFile = file;

    const std::string name = DocumentTitle(state.Document);
    // A name without a backslash is used whole; otherwise the folders are cut off, so
    // D:\work\plate.x gives plate.x.
    const size_t slash = name.find_last_of('\\');
    state.Title = slash == std::string::npos ? name : name.substr(slash + 1);
    state.Author = PdfAuthorText;
    if (SameFolded(state.Author, "The General Public")) state.Author = LogOnUserName();
    state.Creator = PdfCreatorText;
    LocalTime now;
    ReadLocalTime(&now);
    char date[40];
    // The remainders bound the width of each field, so a normal date takes 16 characters: "D:" and
    // 14 digits.
    std::snprintf(date, sizeof date, "D:%04d%02d%02d%02d%02d%02d", now.year % 10000, now.month % 100, now.day % 100,
                  now.hour % 100, now.minute % 100, now.second % 100);
    state.CreationDate = date;
    return WritePdfFile(state) ? kExportWritten : kExportFailed;
}
