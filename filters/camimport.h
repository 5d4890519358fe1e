// The Gerber and Excellon importers: photo-plot layers become Lines and
// Pads on one new layer of a board, drill files become Pads with holes on
// layer 0. Both may ask the user what a file leaves unsaid (its number
// format, an aperture or a drill size) through four small prompts; the
// prompts' values travel in a plain record (CamPromptFields) that the
// dialog procedure in win32/ only moves into and out of its controls.
#pragma once

#include <cstdint>

#include "core/bufferedfile.h"
#include "core/cell.h"

struct EditingWindow;

constexpr uint16_t kFileTypeGerber = 0x4750;     // "GP"
constexpr uint16_t kFileTypeExcellon = 0x4544;   // "ED"

// Added to the answer when a preview window met an aperture or tool that
// the file does not define (a full read would have asked for it).
constexpr uint32_t kCamAnswerUndefined = 0x100000;

constexpr int kApertureCount = 2048;   // D codes 0..2047
constexpr int kDrillToolCount = 32;    // T numbers 0..31

enum ApertureShape : int32_t { kApertureUndefined = 0, kApertureRound = 1, kApertureRectangle = 2, kApertureObround = 5 };

struct ApertureEntry {
    int32_t shape;     // ApertureShape
    double sizeX;      // inches
    double sizeY;      // inches
};

struct DrillToolEntry {
    double diameter;   // inches
    double padSize;    // inches
};

// Which prompt OutputFormatProc serves (a CommandCode each).
enum CamDialogCommand : uint32_t {
    kCamGerberFormat = 0x4766,     // "GerberFormat"
    kCamGerberAperture = 0x4761,   // "GerberAperture"
    kCamExcellonFormat = 0x5866,   // "ExcellonFormat"
    kCamExcellonTool = 0x5874,     // "ExcellonTool"
};

// The working record of one Gerber or Excellon import, zeroed at the start.
struct CamImportState {
    EditingWindow* window;       // or null
    void* owner;                 // owner window of the prompts
    Cell* dataFile;              // the target DataFile
    uint32_t modeFlags;          // bit 0 draw (D01), bit 1 flash (D03)
    int incremental;             // coordinates relative to the previous point
    int trailing;                // the file omits trailing zeros (Gerber)
    int digitCount;              // fraction digits (leading-zero omission) or integer
                                 //   digits; negative: millimetres
    int leadingOmitted;          // Excellon: numbers omit leading zeros, so their fraction
                                 //   digits are counted (6 digits less the integer digits)
    uint16_t targetLayer;        // Gerber
    uint32_t dialogCommand;      // CamDialogCommand
    int noMorePrompts;           // defaults for every undefined aperture or tool
    ApertureEntry apertures[kApertureCount];
    DrillToolEntry tools[kDrillToolCount];
    int currentNumber;           // the D code or tool a prompt is about
    char promptText[1004];       // the block or line a prompt shows
    uint32_t answerBits;         // kCamAnswerUndefined when a preview met an undefined one
};

// Mode flag bits.
constexpr uint32_t kCamDraw = 1;
constexpr uint32_t kCamFlash = 2;

// ---- The prompts' values

enum CamApertureChoice { kCamChoiceRound = 0, kCamChoiceSquare = 1, kCamChoiceRectangle = 2 };

// What the four prompts show and what the user confirmed. Numbers are the
// edit fields' texts; a fraction may be written as two numbers and a slash.
struct CamPromptFields {
    char digits[32];        // CAM_FRACTION_DIGITS: implicit fraction (or integer) digits
    int incremental;        // CAM_INCREMENTAL checked (else CAM_ABSOLUTE)
    int trailing;           // CAM_TRAILING_ZEROS checked (else CAM_LEADING_ZEROS)
    int defaultsForAll;     // CAM_GERBER_DEFAULTS / CAM_DRILL_DEFAULTS
    char xMils[32];         // CAM_APERTURE_X_MILS
    char yMils[32];         // CAM_APERTURE_Y_MILS
    int apertureChoice;     // CAM_APERTURE_ROUND, CAM_APERTURE_SQUARE, CAM_APERTURE_RECTANGLE: CamApertureChoice
    char diameterMils[32];  // CAM_TOOL_DIAMETER_MILS
    char shownText[1004];   // CAM_APERTURE_TEXT / CAM_TOOL_TEXT: the block or line that asks
};

// The fields a prompt starts with for the state's dialog command.
void InitCamPrompt(const CamImportState* state, CamPromptFields* fields);
// Stores what a confirmed prompt holds into the state: the format, or the
// current aperture or tool, and the no-more-prompts flag.
void ApplyCamPrompt(CamImportState* state, const CamPromptFields* fields);
// A number of an edit field: a real, or two reals with a slash between.
double ReadCamPromptNumber(const char* text);

// Shows the prompt of the state's dialog command, owned by state->owner,
// and answers 1 when it was confirmed (the fields then hold the values), 0
// for Escape. Defined by the skin (win32/) and by the native stand-in
// (posix/), which answers from a test's script.
int ShowCamPrompt(CamImportState* state, CamPromptFields* fields);

// Zeroes the state and fills in the window, the prompts' owner, the
// DataFile and the initial digit count.
void StartCamImport(CamImportState* state, EditingWindow* window, Cell* dataFile, int digitCount);

// The block or line that a prompt shows, cut to the state's buffer.
void SetCamPromptText(CamImportState* state, const char* text);

// Runs one prompt: sets the dialog command, plays the Beop sound when
// asked, suspends the cross-hair around it and stores what was confirmed.
// 1 confirmed, 0 escaped.
int RunCamPrompt(CamImportState* state, uint32_t command, int beop);

// ---- The importers (document reader contract, format/opensequence.h)

// Gerber photo-plot files: the content test, an optional format prompt,
// the document set-up when the DataFile has no Units yet, one new layer
// (and an isolation layer for top or bottom copper). 0x24750 (plus
// kCamAnswerUndefined), or 0 when the file is not taken.
uint32_t ImportGerber(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                      uint16_t code);
// Excellon drill files: Pads with holes on layer 0. 0x24544 (plus
// kCamAnswerUndefined), or 0.
uint32_t ImportExcellon(EditingWindow* window, Cell* dataFile, BufferedFile* file, const char* fileName,
                        uint16_t code);

// ---- Pieces, tested on their own

// The next Gerber block (the characters from "!" upward, up to and
// including "*", at most 1,000) into `block` (1,001 bytes) without its
// final "*"; its length, 0 at the end of the file. A last block without
// "*" is lost.
int ReadGerberBlock(BufferedFile* file, char* block);
// A signed decimal integer, 0 at the end of the text; the cursor is left
// on a non-digit that ended the number. `digitsRead` (may be null) gets
// the count of digit characters taken.
int32_t ReadCamInteger(const char*& cursor, int* digitsRead = nullptr);
double ParseGerberCoordinate(const char*& cursor, int digitCount, int trailing);
// An Excellon coordinate: written with a point, as it stands; else with
// `fractionDigits` 0 the integer digits are counted from the left (the file
// omits trailing zeros), otherwise that many fraction digits are counted
// from the right (the file omits leading zeros). A negative digit count
// means millimetres.
double ParseExcellonCoordinate(const char*& cursor, int digitCount, int fractionDigits = 0);
