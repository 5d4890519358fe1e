// The isolation output run: the drill, top, bottom and route files of a
// board, written from the document's isolation records and the user's
// "Isolation" settings through the CNC writer, and the text engraving the
// top and bottom files end with. It reads the document and marks what it
// cut; it adds and removes no item.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"
#include "isolation/cncwriter.h"

// The "Isolation Format" setting: mode, digits (a negative count means zero
// suppression) and the letters A or N, 1, 8, P in that order.
struct IsolationFormat {
    int32_t mode = kCncGcode;
    int32_t digits = 0;
    int32_t zeroSuppress = 0;
    int32_t formatFlags = 0;
};

// Reads the text at a moving cursor: an integer, one character passed over
// whatever it is, an integer, one more passed over, then the letters; a
// letter out of order ends them ("0,-3,8A" sets only the "8" flag).
IsolationFormat ReadIsolationFormat(const char* text);
// The form the settings dialog stores: mode, ",", signed digits, and "," and
// the letters when there are any ("0,-4,A1P", "1,3").
std::string WriteIsolationFormat(const IsolationFormat& format);

constexpr int kIsolationTextLimit = 1020;   // header and trailer settings, bytes

struct IsolationOutputSettings {
    IsolationFormat format;
    int32_t direction = 0;          // bits 0-1 the first pass, bits 2-3 the later ones
    double textTool = 0;            // 0: texts are not engraved
    double drillUp = 0.05, millUp = 0.05, routeUp = 0.2;
    double drillDown = -0.1, millDown = -0.01, routeDown = -0.1;
    double drillChange = 1.0, millChange = 1.0, routeChange = 1.0;
    double drillFeed = 5.0, millFeed = 5.0, routeFeed = 5.0;
    std::string header;             // unescaped; empty or blank-led: the default
    std::string trailer;
};

extern const char kDefaultCncHeader[];    // "G90\r\nG75\r\nM03\r\nM08\r\n"
extern const char kDefaultCncTrailer[];   // "M05\r\nM09\r\nM25\r\nM02"

// The settings as stored; a length outside its range keeps its default.
IsolationOutputSettings ReadIsolationOutputSettings();

// Writes the header or trailer text into the file: cut at CR, LF and TAB
// (CR LF one break, an empty line between two breaks kept), each line at
// most 63 characters. A text that is empty or starts with a blank or a
// control character writes `fallback` instead.
void WriteCncTextLines(CncWriter* writer, const std::string& text, const char* fallback);

// A size in tool-key steps of 0.0001, rounded as the file has always done.
// Keys are full ints: a size that does not fit is the greatest key, and one
// that is no number is 0.
int32_t CncToolKey(double size);

// The output folder of the document's PathIsolation record: its name with
// trailing blanks trimmed, "C:\CAM\" when that is empty or starts with a
// blank, with a separator appended when it does not end with one.
std::string IsolationOutputFolder(Cell* pathRecord);

// The name of an isolation record (empty for a null record).
std::string IsolationRecordName(Cell* record);

// What went wrong with a run's files, in the order met: each line names the
// folder or file. Empty when every file the records ask for was written.
struct IsolationOutputReport {
    std::vector<std::string> failures;
    int filesWritten = 0;
    // Set by the caller: the files are kept here as path and text instead
    // of being written, and no folder is made.
    bool keepInMemory = false;
    // Set by the caller: the milling order rescans the work list for every
    // cut instead of asking its grid (CncWriter::plainLoops).
    bool plainLoops = false;
    std::vector<std::pair<std::string, std::string>> files;
};

// The run on the calling thread: reads the settings and records, writes the
// files that the records ask for, and fills the report. The window must
// have a block and an active document.
int WriteIsolationOutput(EditingWindow* window, const IsolationOutputSettings& settings,
                         IsolationOutputReport* report);

// The worker's procedure: the run with the stored settings, then the
// failures shown to the user in one message.
uint32_t IsolationOutputThread(EditingWindow* window);

// The message of a report with failures ("" without).
std::string IsolationOutputFailureText(const IsolationOutputReport& report);

// ---- Text engraving

// The state of one engraved text, handed to EngraveStroke per character.
struct GlyphState {
    uint8_t character = 0;
    uint8_t anchor = 0;
    uint8_t font = 0;
    uint8_t style = 0;
    uint16_t lineCount = 0;
    double height = 0;
    double aspect = 0;
    double x = 0, y = 0;            // insertion point
    double penX = 0, penY = 0;      // along and across the text, before rotation
    double lineStartX = 0;
    double length = 0;              // negative for mirrored text
    double arc = 0;                 // radius of the text's arc; 0 straight
    double rotation = 0;            // turns
    double sine = 0, cosine = 1;
};

// Engraves every Text of the work list, upper left first; ends lifted.
int EngraveTexts(CncWriter* writer);
// Engraves one Text item stroke by stroke with the stroke fonts.
int EngraveText(CncWriter* writer, Cell* text);
// Engraves the state's character at its pen and advances the pen; 0, with
// nothing cut and the pen unchanged, when no font has the character.
int EngraveStroke(CncWriter* writer, GlyphState* state);
