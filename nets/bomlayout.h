// The layouts of the component parts list and the bill of material: the
// printer-friendly text and the comma-separated forms of each, with the
// columns and widths the user chose in the BOM Output dialog, and that
// dialog's column table (defaults, start positions, the BomOut record that
// keeps the choice with the document). Writing the lines into the preview
// or a file is the caller's.
#pragma once

#include <string>
#include <vector>

#include "core/cell.h"

constexpr int kPartsListColumns = 13;   // the Reference Number List tab
constexpr int kBomColumns = 10;         // the Type/Value List tab
constexpr int kMaxReportColumns = 13;
constexpr int kPartsListWidthMax = 3328;
constexpr int kBomWidthMax = 2559;
constexpr int kReportColumnWidthMax = 256;

// Columns of the bill of material that have a role of their own.
constexpr int kBomColumnPattern = 7;
constexpr int kBomColumnQuantity = 8;
constexpr int kBomColumnReferences = 9;

// Output formats of a tab.
enum ReportFormat { kReportDisabled = 0, kReportText = 1, kReportCsv = 2 };

// One tab of the dialog: its columns and the "Report Totals" width.
struct ReportColumns {
    int count = 0;                            // 13 or 10
    bool selected[kMaxReportColumns] = {};    // the check boxes
    int width[kMaxReportColumns] = {};        // the width edits (clamped when used)
    std::string text[kMaxReportColumns];      // the check boxes' texts
    int reportWidth = 0;                      // "Report Totals": sum of widths and gaps
};

// What the writers report on: the document, its relative zero point and
// today's date as MM/DD/YY.
struct ReportSource {
    Cell* document = nullptr;
    double zeroX = 0, zeroY = 0;
    std::string date;
};

// The defaults of a tab (0 bill of material, 1 parts list) with the names
// of parameters 3 to 8 (names[n] for Pn; a null or short array leaves the
// built-in names) as check box texts. The report width is computed.
ReportColumns DefaultReportColumns(int tab, const char* const* names);

// Whether a column's check box is fixed on (and its width not editable).
bool ReportColumnFixed(int tab, int column);
bool ReportWidthFixed(int tab, int column);

// Start positions of the selected columns (-1 for unselected ones) and the
// report width, as the dialog shows them: starts run from 1, each column
// taking its width and a gap of 2. Answers the number selected.
int ComputeReportColumns(const ReportColumns& columns, int starts[kMaxReportColumns], int* reportWidth);

// The four reports, line by line (no line ends). Each answers an empty list
// without a document. The CSV forms quote a field holding a comma or a
// double quote and write their headings whole, so the BOM import reads
// every column back.
std::vector<std::string> WritePartsListText(const ReportColumns& columns, const ReportSource& source);
std::vector<std::string> WritePartsListCsv(const ReportColumns& columns, const ReportSource& source);
std::vector<std::string> WriteBomText(const ReportColumns& columns, const ReportSource& source);
std::vector<std::string> WriteBomCsv(const ReportColumns& columns, const ReportSource& source);

// ---- The components a report lists

// The top-level, unmarked Components whose header is followed directly by
// their reference id, in document order.
std::vector<Cell*> ListedComponents(Cell* document);
// By reference id in natural order, equal ones in document order.
void SortByReference(std::vector<Cell*>& list);

// The first layer of each side type whose number is not 0 (-1: none).
struct SideLayers {
    int silk = -1, bottomSilk = -1, copper = -1, bottomCopper = -1;
};
SideLayers FindSideLayers(Cell* document);
// "Top", "Bot" or empty: the first outline on a silk layer, or the first
// surface pad on a copper layer, decides; items on layer 0 are passed over.
std::string BoardSide(Cell* component, const SideLayers& sides);

// ---- The BomOut record of a document

struct BomOutSettings {
    int format[2] = {kReportText, kReportDisabled};   // per tab
    std::string extension[2] = {"bom", "lst"};
    ReportColumns columns[2];
};

// The settings the dialog opens with: the defaults, then what the
// document's BomOut record holds (formats, extensions, widths; a width of 0
// or below unchecks an optional column). Answers 1 when a record was read.
int LoadBomOutSettings(Cell* document, const char* const* names, BomOutSettings* settings);

// Rebuilds the document's BomOut record from the settings (widths clamped
// to 0-256, negated when unchecked; extensions cut to 7 characters at a
// blank). Answers 0 when the record cannot be made.
int StoreBomOutSettings(Cell* document, const BomOutSettings& settings);

// The extension of a file name: after its last "." (past the first
// character), else the whole name; at most 7 characters, cut at a blank.
std::string ReportFileExtension(const std::string& fileName);
// The name with its extension (from the last "." after the first
// character) replaced by `extension` (with its "."), or it appended.
std::string ReplaceReportExtension(const std::string& fileName, const char* extension);
