// BOM import: a bill of material or parts list saved as comma-separated
// text applied to a board or schematic component by component, as net list
// input applies its components (compared, replaced on request, or generated
// and placed). The grouped bill lists its reference ids at the end of each
// row and continues them on rows that begin with one comma per column; the
// per-component list has one row per part. No signal changes.
#pragma once

#include <string>

#include "nets/netlistin.h"

// Columns past this many are read and ignored.
constexpr int kBomImportColumnLimit = 17;

// The layout a CSV text's first bytes announce.
enum BomImportLayout { kBomNotRecognised = 0, kBomGrouped = 1, kBomPerComponent = 2 };
int BomImportLayoutOf(const std::string& text);

// Reads one CSV field at `at` (moved past it and its comma): a quoted field
// runs to its closing quote, a doubled quote or a backslash and the next
// character standing for that character ("\n" a line break, byte 255);
// any other field runs to the next comma, trailing blanks dropped. The
// result is cut at `limit` characters.
std::string ReadBomField(const std::string& line, size_t* at, size_t limit);

// Applies the text's rows; `names` holds the current names of the
// parameters P0 to P9 (P2 to P8 name their columns). Answers the
// components applied; 0 for a text of neither layout (nothing changed).
int ReadBomText(NetlistRun* run, const std::string& text, const std::string names[10]);

// Ends the log and marks the document modified when the run changed it.
void EndBomImport(NetlistRun* run);

// BOM import of the window's active document: the BomImport dialog with the
// proposed ".csv" name, the file's rows, the log. 1 after a run (also when
// the file did not open), 0 when escaped.
int ImportBom(EditingWindow* window);
