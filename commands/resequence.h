// Resequence Components: the Reference IDs of a board's or schematic's
// components renumbered row by row or column by column from a corner, with
// a start value and a step; with annotation their namesakes in the other
// files of the design (board, schematic and its sheets, known by their
// extensions) follow. Every change is a line of the returned log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

struct ResequenceParams {
    int32_t LocateBy = 0;      // 0 the middle of the bounds, 1 the insertion point
    int32_t Pattern = 0;       // 0 rows, 1 columns
    int32_t StartCorner = 0;   // 0 upper left, 1 lower left, 2 upper right, 3 lower right
    int32_t StartValue = 0;
    int32_t StepValue = 0;     // 0 counts as 1
    int32_t Annotate = 0;      // not 0: the design's other files follow
    int32_t SheetMode = 0;     // 0 one file, 1 numbers run on over the sheets, 2 each sheet from its own start
    int32_t SheetStep = 0;
};
// The last confirmed settings, for every window, until the program ends.
extern ResequenceParams TheResequenceParams;

// The slot of a file by its extension: PCB 0, SCH 1, SH1-SH9 1-9,
// S01-S99 1-99; -1 for any other.
int ResequenceFileIndex(const std::string& extension);

// The design's files by slot, and which is the active one.
struct ResequenceFiles {
    Cell* slot[100] = {};
    std::string name[100];
    int maxIndex = -1;
    int fileCount = 0;
    int active = -1;   // the active file's slot
};

// Enters a file under the index its name gives when it shares the base name
// (compared over the base's length, letter case aside); 1 when entered.
int AddResequenceFile(ResequenceFiles* files, Cell* document, const std::string& base, bool active);

// The renumbering of the collected files, its lines appended to the log
// (the file list, the changes, "Resequencing complete"). Each file's changes
// are one undo step. 0 when the active file has no slot ("Error -- No files
// found" logged, nothing changed), else 1.
int ResequenceDesign(ResequenceFiles* files, const ResequenceParams& params, std::vector<std::string>* log);

// The command: collects the window's design files and renumbers with
// TheResequenceParams; the log goes to the window's log window.
int ApplyResequencing(EditingWindow* window);
