// Net list input and the component application that the BOM import shares:
// a net list in the own text or the Protel/Tango form is read against a
// board or schematic; each listed component is compared with the
// document's of the same reference id (pattern and parameters, replaced on
// request) or generated from the source libraries and placed below the
// drawing; each signal is given to the pads its nodes name. Every finding
// is a line of the run's log. The command (dialog, file pattern, log window)
// calls these; the library lookup is the components' (declared here).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// Options (the NetListIn and BomImport dialogs' answer & 0xF).
constexpr int kNetlistInReplaceParameters = 1;
constexpr int kNetlistInReplaceMismatched = 2;
constexpr int kNetlistInReplaceAll = 4;
constexpr int kNetlistInSchematic = 8;   // added by the reader: gate letters are ignored

// Lengths a reader keeps of a field: the name and the reference id, the rest.
constexpr size_t kNetlistNameLimit = 63;
constexpr size_t kNetlistFieldLimit = 253;

// One run of net list input or BOM import.
struct NetlistRun {
    EditingWindow* window = nullptr;
    Cell* document = nullptr;
    int options = 0;
    std::vector<Cell*> libraries;        // loaded library DataFiles, searched in order
    double minX = 0, minY = 0, maxX = 0, maxY = 0;   // the drawing's extents, min y lowered by 0.1
    double placeX = 0;                   // where the next new component goes
    int nodeCount = 0;
    bool changed = false;                // the document was changed
    bool stripped = false;               // the derived signals are gone
    std::vector<std::string> log;        // the log lines, without line ends
    // The listed components by reference id (folded, gate letter dropped),
    // built on first use and dropped whenever components change.
    std::unordered_map<std::string, std::vector<Cell*>> byReference;
    bool byReferenceValid = false;
};

// The ten component fields a reader hands over: f0 the pattern (name), f1
// the reference id, f2 to f8 the parameters, f9 the cross-reference.
struct NetlistFields {
    std::string f[10];
};

// Fills the run for the window's active document: options (plus the
// schematic bit), extents and placement x. 0 without a document.
int BeginNetlistRun(NetlistRun* run, EditingWindow* window, int options);

// Appends one log line: the reference (or "Line: " and the number), the
// message of the index from column 12, the data; trailing blanks dropped.
void LogNetlistMessage(NetlistRun* run, int lineNumber, const char* reference, int message, const std::string& data);

// Applies one listed component; answers 1.
int FetchLibraryComponent(NetlistRun* run, NetlistFields* fields, int lineNumber);

// Gives the signal to the pads the node text ("REF-PIN" or "REF,PIN") names;
// 0 when the text holds neither separator (nothing logged), else 1.
int ConnectNetlistNode(NetlistRun* run, int lineNumber, Cell* signal, int layer, const std::string& node);

// Reads one net list file's text: the own form when it begins with its
// "Contents:" line, else the Protel/Tango form. The document's derived
// signals are stripped before the first file that holds a component or a
// net (a file that is none changes nothing). Answers the nodes connected.
int ReadNetlistText(NetlistRun* run, const std::string& text);

// Ends the run's log and marks the document modified when it was changed.
void EndNetlistRun(NetlistRun* run);

// ---- The library lookup, defined by components/ (netlistlibrary.cpp).

// Looks the name up in the run's libraries, then among the document's own
// Components. With gate >= 0 (0 none, else the gate letter) the component
// found is generated into the document's DefaultComponent ring, its
// library's file name goes to `libraryName`, and the answer is 1 (0 when
// not found). With gate < 0 the answer is the entry's gate count: the
// position from "a" of the last letter of a text library's reference id
// (U?d gives 3), or the highest gate letter of a native library's
// Components counted from 1; 0 when none.
int FindSourceLibraryComponent(NetlistRun* run, const char* name, int gate, std::string* libraryName);

// Parses the document's DefaultComponent ring into the document before
// `position` (the head: at the end), offset by (dx, dy); answers the new
// Component or null.
Cell* PlaceDefaultComponent(Cell* document, Cell* position, double dx, double dy);

// ---- What net lists ask of the shell, which sits above them (defined in
// shell/netlistcalls.cpp): the current name of component parameter n (null
// when it has none), and the log window, opened with the title and filled
// with the lines (a finished log is saved when the window option asks).
const char* NetlistParameterName(int n);
int ShowNetlistLog(EditingWindow* window, const std::string& title, const std::vector<std::string>& lines);

// ---- The commands

// Net list input of the window's active document: the NetListIn dialog with
// the proposed pattern (".N??"), every matching file read in turn, the log.
// 1 after a run; 0 when escaped or no file matched ("File Not Found").
int ReadNetlist(EditingWindow* window);

// Shared with the BOM import command: a whole text file (1 when it opened),
// the document's name with another extension, the log's column heading and
// its title line.
int ReadNetlistFile(const char* path, std::string* text);
std::string NetlistDocumentName(Cell* document, const char* extension);
void AppendNetlistLogHeading(std::vector<std::string>* log);
std::string NetlistLogTitleOf(const char* title, Cell* document);
// The lines of a text, each without its LF or CR LF end.
std::vector<std::string> SplitLines(const std::string& text);
