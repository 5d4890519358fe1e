// The CNC writer: drilling, isolation-milling and routing geometry turned
// into the lines of a G-code or HPGL file. It keeps the machine's state as
// the file describes it (tool position, tool up or down, the Z level last
// written, the tool in the spindle and the numbered tool table) and writes
// only what changes.
//
// The writer builds each file's text in memory; the output run writes it to
// a temporary file beside the target and replaces the target only when every
// byte reached the disk, so a failed run never leaves half a milling file
// that a machine would cut from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"
#include "isolation/rundrawing.h"

// Output languages. Every mode but G-code writes HPGL: a mode the writer
// does not know gets complete HPGL rather than an HPGL file without moves.
constexpr int32_t kCncGcode = 0;
constexpr int32_t kCncHpgl = 1;

// Format flags: the letters of the format setting.
constexpr int32_t kCncAbsoluteArcs = 0x01;     // "A": arc centres absolute
constexpr int32_t kCncResolvedArcs = 0x02;     // "N": arcs as chords
constexpr int32_t kCncG01Travel = 0x04;        // "1": G01 for travel and Z moves
constexpr int32_t kCncPlainDrilling = 0x08;    // "8": G00/G01 holes, no G81 cycle
constexpr int32_t kCncSizeInParentheses = 0x10;// "P": tool size in parentheses

// Mirror bits: Y negated wins over X negated.
constexpr int32_t kCncMirrorY = 1;
constexpr int32_t kCncMirrorX = 2;

// zState values.
constexpr int32_t kZUp = 0;
constexpr int32_t kZDown = 1;
constexpr int32_t kZDrillStart = -1;   // after the first Z line of a G-code drill file

// toolKind: the tool's name in tool-change comments.
constexpr int32_t kToolDrill = 0;
constexpr int32_t kToolMillTop = 1;
constexpr int32_t kToolMillBottom = 2;
constexpr int32_t kToolRouter = 3;

// Work list entry kinds (the item kinds they hold): holes are kind 5.
constexpr uint8_t kCncEntryHole = 5;

// One item of the current file waiting to be cut. The tool key is in steps
// of 0.0001; it is a full int, so a size of 6.5536 or more keeps its own key
// and its own group instead of wrapping onto a small tool.
struct CncEntry {
    Cell* item;
    int32_t key;
    uint8_t kind;
};

struct CncWriter {
    EditingWindow* window = nullptr;
    bool progressDialog = false;       // the run shows a Progress window
    int32_t counterId = 0;
    int32_t itemsDone = 0;
    int32_t itemsTotal = 0;
    std::vector<CncEntry> workList;
    RunDrawing drawing;                // cut items, marked and drawn in batches
    std::vector<double> toolTable;     // tool n is toolTable[n - 1], in order of first use
    double drillChange = 0, drillUp = 0, drillDown = 0, drillFeed = 0;
    double millChange = 0, millUp = 0, millDown = 0, millFeed = 0;
    double routeChange = 0, routeUp = 0, routeDown = 0, routeFeed = 0;
    double textTool = 0;
    double toolSize = 0;
    double currentX = 0, currentY = 0;
    int32_t zState = kZUp;
    int32_t toolDown = 0;
    int32_t mode = kCncGcode;
    int32_t digits = 0;
    int32_t zeroSuppress = 0;
    int32_t formatFlags = 0;
    int32_t direction = 0;
    int32_t useBlockOrigin = 0;
    double originX = 0, originY = 0;
    int32_t feedWritten = 0;
    int32_t mirror = 0;
    int32_t toolKind = kToolDrill;
    // The tool key (0.0001 steps) of the group being cut, -1 outside the
    // output run. A Line or Arc of this key is cut with the group even when
    // its width rounds to other thousandths than the tool (0.01296 has key
    // 129 and tool 0.0129, but 13 thousandths against 12), so every group
    // ends with its own entries taken.
    int32_t groupKey = -1;
    // The milling order rescans the whole work list for every cut, as the
    // order was first defined, instead of asking its point grid; the two
    // give the same order (tests compare them).
    bool plainLoops = false;
    double change = 0, up = 0, down = 0, feed = 0;
    std::string text;                  // the current file's lines, each ending CR LF
};

// ---- Numbers and lines

// A number in the file's form: G-code with `digits` decimals (trailing
// zeros dropped to one decimal under zero suppression), HPGL in thousandths
// without decimals. A value that rounds to zero has no sign.
void AppendCncNumber(const CncWriter* writer, std::string& line, double value);
std::string FormatCncValue(const CncWriter* writer, double value);
// The line without trailing blanks and tabs, then CR LF, into the file.
void WriteCncLine(CncWriter* writer, std::string line);
// The output coordinates of a document point: less the origin, then mirrored.
void OutputPoint(const CncWriter* writer, double x, double y, double* u, double* v);

// ---- Tool state (1 when something was done, 0 otherwise)

int LiftTool(CncWriter* writer);
int LiftToolForChange(CncWriter* writer);
int LowerTool(CncWriter* writer);
void MarkToolUp(CncWriter* writer);
int ChangeTool(CncWriter* writer, double size);

// ---- Moves and cuts

int MoveToolTo(CncWriter* writer, double x, double y);
int CutTo(CncWriter* writer, double x, double y);
int CutSegmentNearEnd(CncWriter* writer, double ax, double ay, double bx, double by);
int WriteCncMove(CncWriter* writer, double x, double y);

// The point of an arc at the angle (turns): a circle, flattened across by
// the eccentricity when it is not 0, turned by the rotation.
void ArcPointAt(double cx, double cy, double r, double angle, double eccentricity, double rotation, double* x,
                double* y);
// The chord step (turns) for an arc of the radius.
double ChordStep(double radius);
int CutArcChordsForward(CncWriter* writer, double cx, double cy, double r, double start, double sweep,
                        double eccentricity, double rotation);
int CutArcChordsBackward(CncWriter* writer, double cx, double cy, double r, double start, double sweep,
                         double eccentricity, double rotation);
int CutArcNearEnd(CncWriter* writer, double cx, double cy, double r, double start, double sweep);

// ---- Items

// Marks the item highlighted and draws it into the window's view.
void ShowCncItem(CncWriter* writer, Cell* item);
int ShowMilledItem(CncWriter* writer, Cell* line);
int MillArc(CncWriter* writer, Cell* arc);
int DrillHole(CncWriter* writer, Cell* pad);
// The holes of the work list (kind kCncEntryHole, key the hole in 0.0001
// steps): smallest size first, each size in nearest-next order.
int WriteDrillHoles(CncWriter* writer);

// ---- Milling order

// Direction codes: where each piece is cut from.
constexpr int32_t kCutAnyEnd = 0;
constexpr int32_t kCutFromFirst = 1;
constexpr int32_t kCutFromSecond = 2;

// A Line or Arc width (raised to 0.001) matches the tool at thousandths.
bool WidthMatchesTool(double width, double toolSize);
// Cuts every Line and Arc of the work list that matches the tool and, when
// a signal is given, carries it: each time the piece whose start lies
// nearest the tool, the start chosen by the direction code. Ends lifted.
int MillLayerItems(CncWriter* writer, Cell* signal, int32_t direction);
// Cuts the matching Lines of the signal in raster order: horizontal hatch
// from the top row down, each row left to right; vertical hatch column by
// column from the left, each from the top. The first level or upright line
// decides which; slanted lines stay for the tool's unordered pass.
int MillFloodLines(CncWriter* writer, Cell* signal);

// ---- The file

// Writes the file's text to a temporary file beside the target and replaces
// the target with it once every byte, the flush and the close succeeded.
// 1 when the target holds the text; 0 otherwise, and then a target that was
// there is unchanged and no temporary file is left.
int WriteCncFile(const char* target, const std::string& text);

// ---- Progress

// Row 1's counter and the bar: items done out of the file's total, the
// count first advanced when `step` is not 0. 0 without a Progress window.
int ShowOutputProgress(CncWriter* writer, int step);
