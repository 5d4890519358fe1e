// The drawing layer under the PostScript and PDF writers: one page being
// written (its buffer, where full buffers go, the region and scale) and the
// path state that keeps an unchanged width, cap or colour from being written
// again and lets a segment that starts where the last one ended continue
// its path. Lines, fills, arcs, spirals and pads become path operators in
// the page's dialect; every number on a page is in points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bufferedfile.h"
#include "core/decode.h"

struct RawPrinterJob;

enum VectorDialect { kDialectPostScript = 0, kDialectPdf = 1 };

constexpr uint32_t kNoColour = 0xFFFFFFFFu;
constexpr size_t kPageBufferSize = 262144;   // the page is built in 256 KB
constexpr size_t kPageFlushSize = 32768;     // and handed on in pieces of at least 32 KB

// Bits of the Print record's Flags word that the page writers read.
constexpr uint32_t kPrintMirror = 0x40;
constexpr uint32_t kPrintNegative = 0x80;
constexpr uint32_t kPrintNoHoles = 0x100;
constexpr uint32_t kPrintNoVias = 0x200;
constexpr uint32_t kPrintNoPads = 0x400;
constexpr uint32_t kPrintNoPixelArrays = 0x800;
constexpr uint32_t kPrintNoLines = 0x1000;
constexpr uint32_t kPrintNoTexts = 0x2000;

// What only the path operations change.
struct VectorPathState {
    double LineWidth;       // world width last written; 0 at page start
    double CurrentX, CurrentY;
    bool PathOpen;          // a path with at least one segment waits for its stroke
    int32_t LineCap;        // 1 round, 2 projecting square
    int32_t LineLength;     // characters on the current output line
    uint32_t StrokeColour;  // 0xRRGGBB last written, kNoColour at page start
    uint32_t FillColour;    // PDF only
};

// One page being written. The buffer never overflows: a piece that does not
// fit in what is left sends the buffer on first, so an item of any size is
// written piecewise. A failed write is kept in `Failed` and nothing more is
// handed on.
struct VectorPage {
    VectorDialect Dialect = kDialectPostScript;
    std::vector<char> Buffer;   // kPageBufferSize bytes
    size_t Cursor = 0;          // bytes in Buffer
    int64_t Flushed = 0;        // bytes already handed on
    BufferedFile* OutputFile = nullptr;
    RawPrinterJob* Printer = nullptr;
    std::string* Capture = nullptr;   // tests: the bytes go here instead
    int Failed = 0;
    double Scale = 1;           // inches on paper per world unit
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    uint32_t Flags = 0;
    uint32_t BackgroundColour = 0xFFFFFF;
    VectorPathState Path{};
};

// A page of the dialect over a fresh buffer, path state as at page start.
void StartVectorPage(VectorPage& page, VectorDialect dialect);
// The page state after the prologue: widths and point 0, no open path,
// round caps, no colour written.
void ResetPathState(VectorPage& page);
// The file offset of the next byte written.
inline int64_t PageOffset(const VectorPage& page) { return page.Flushed + int64_t(page.Cursor); }
// Hands the buffer on (to the capture, the printer or the file) and empties
// it. 1, or 0 when this or an earlier write failed.
int FlushPage(VectorPage& page);
// FlushPage when the buffer holds kPageFlushSize bytes or more.
void FlushPageIfFull(VectorPage& page);

// ---- Writing primitives
void EmitText(VectorPage& page, const char* text);
void EmitBytes(VectorPage& page, const char* bytes, size_t count);
void EmitInteger(VectorPage& page, int64_t n);             // n and a blank
void EmitDigits(VectorPage& page, int64_t n, int count);   // exactly count digits and a blank
void EmitLength(VectorPage& page, double inches);          // points, at most two decimals, and a blank
void EndLine(VectorPage& page);
// Writes the text and a line break, starting a new output line.
void EmitLine(VectorPage& page, const char* text);
inline void EmitLine(VectorPage& page, const std::string& text) { EmitLine(page, text.c_str()); }
// Takes back the blank that the last number wrote.
void TakeBackBlank(VectorPage& page);

// ---- Path operations (world coordinates)
void EmitPoint(VectorPage& page, double x, double y);
void EmitCurvePoint(VectorPage& page, double x, double y);
void MarkPathOpen(VectorPage& page);
void MoveTo(VectorPage& page, double x, double y);
void LineTo(VectorPage& page, double x, double y);
void StrokePath(VectorPage& page);
void SetPen(VectorPage& page, double width, int cap);
void SetStrokeColour(VectorPage& page, uint32_t colour);
void SetFillColour(VectorPage& page, uint32_t colour);

// ---- Items
void VectorSegment(VectorPage& page, double width, double x1, double y1, double x2, double y2);
// The same with a LineData's ends and width.
void VectorSegment(VectorPage& page, const LineData& line);
void VectorLine(VectorPage& page, const LineData& line);
void VectorFill(VectorPage& page, const LineData& line);
void VectorArc(VectorPage& page, double width, double cx, double cy, double radius, double start, double sweep,
               double ratio, double rotation);
void VectorArcItem(VectorPage& page, const ArcData& arc);
void VectorCircularArc(VectorPage& page, double width, double cx, double cy, double radius, double start,
                       double sweep);
void VectorSpiral(VectorPage& page, const SpiralData& spiral);
void VectorPad(VectorPage& page, const PadData& pad);

// The angle step (turns) of arcs drawn as chords, by the radius on paper
// (inches); `fine` takes the PDF ellipse row, one step finer.
double ChordStepTable(double paperRadius, bool fine);
