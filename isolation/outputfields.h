// The isolation output settings as the settings dialog shows and stores
// them: four file rows (drill, top, bottom, route) kept in the document's
// isolation records, the output folder and origin, and the machine settings
// shared by every document. The dialog procedure only moves these fields to
// and from its controls; filling, checking and storing them is here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"
#include "core/editwindow.h"
#include "isolation/output.h"
#include "resources/isolation.rh"

constexpr int kIsolationFileRows = 4;   // drill, top, bottom, route

struct IsolationFileRow {
    bool checked = false;
    std::string name;        // at most kIsolationNameLimit characters are stored
    int32_t mirror = 0;      // 0 none, 1 Y-axis, 2 X-axis
    int32_t layer = 0;       // source layer; the drill row has none
};

constexpr size_t kIsolationNameLimit = 64;
constexpr size_t kIsolationFolderLimit = 240;
constexpr size_t kIsolationStoredTextLimit = 960;

// Arc forms of the CNC format.
constexpr int kArcsRelative = 0;
constexpr int kArcsAbsolute = 1;
constexpr int kArcsResolved = 2;

struct IsolationOutputFields {
    IsolationFileRow rows[kIsolationFileRows];
    std::string folder;      // as typed
    bool zero = false;       // the block reference point is the origin
    bool hpgl = true;
    int32_t digits = 4;
    bool zeroSuppress = false;
    int arcs = kArcsRelative;
    bool g01Upfeed = false;
    bool plainDrilling = false;
    bool sizeInParentheses = false;
    int firstPass = 0;       // 0 unordered, 1 CW, 2 CCW
    int laterPass = 0;
    bool textMill = false;
    double textTool = 0.01;  // magnitude
    double z[3][4] = {};     // drill, mill, route x change, up, down, feed
    std::string header, trailer;   // unescaped
};

// What Confirm refused: the message and its caption, and the row whose name
// field (or, with `layer`, source layer combo) should take the focus (-1 for
// the folder).
struct IsolationFieldsError {
    std::string text;
    std::string caption;
    int row = -1;
    bool layer = false;
};

// The fields of the document's records and the stored settings; a record
// that does not exist leaves its row unchecked with the name made from the
// document's file name (amp.pcb: amp-d.plt, amp-t.plt, amp-b.plt, amp-r.plt).
void InitIsolationOutputFields(Cell* dataFile, IsolationOutputFields* f);
// Gives every file name the extension of the chosen format: ".plt" for HPGL,
// ".cnc" for CNC (a name without a dot after its first character gets it
// appended).
void SetIsolationFileExtensions(IsolationOutputFields* f);
// 1 when the fields may be stored: the folder exists, every checked row's
// name names a file inside it and every checked top, bottom or route row has
// a source layer (layer 0 holds no isolation, and its file would never be
// written). 0 with the error otherwise; nothing is changed.
int CheckIsolationOutputFields(const IsolationOutputFields& f, IsolationFieldsError* error);
// Writes the rows into the records (an unchecked row's record is deleted),
// the folder and origin into PathIsolation, and the settings. 1, or 0 when
// the pool gives out.
int StoreIsolationOutputFields(Cell* dataFile, const IsolationOutputFields& f);

// "Isolation Format" as the settings dialogs show it: a blank setting is
// HPGL (mode 1) and a mode with nothing after it has 4 digits; otherwise as
// ReadIsolationFormat reads it.
IsolationFormat ReadShownIsolationFormat(const std::string& text);

// ---- The read-only view of the isolation set-up ("IsoOut")

// Spindle speed, feed rates and heights of one file, sub-cells 49 to 54 of
// its record.
constexpr uint8_t kIsoOutFirstValue = 49;
constexpr int kIsoOutValues = 6;   // speed, XY feed, Z feed, change, up, down

struct IsoOutFile {
    bool enabled = false;
    bool mirrorY = false, mirrorX = false;
    std::string name;
    int32_t layer = 0;
    double values[kIsoOutValues] = {};
};

struct IsoOutView {
    IsoOutFile files[kIsolationFileRows];   // drill, top, bottom, route
    std::string folder;
    bool zero = false;
    IsolationFormat format;
    bool lpkfUnits = false;                 // mode bit 1: 0.025 mm, else 0.001 inch
    bool textMill = false;
    double textTool = 0.01;
};

// What the view shows of the document's records and the two settings. Makes
// the PathIsolation record when the document has none; changes nothing else.
void ReadIsoOutView(Cell* dataFile, IsoOutView* v);

// The view's tabs: kinds 0 general, 1 drill, 2 top, 3 bottom, 4 route, 5 a
// milling file; the controls of kind k carry the ids ISOOUT_CONTROL(k, n).
constexpr int kIsoOutKinds = 16;
constexpr int kIsoOutMillKind = 5;
inline int IsoOutControl(int kind, int n) { return ISOOUT_CONTROL(kind, n); }

struct IsoOutTab {
    std::string name;
    int kind;
};
// "General", "Drill", "Top", "Bottom", "Route".
std::vector<IsoOutTab> IsoOutOpeningTabs();
// "Add New Milling File": "Mill " and one more than the milling tabs there
// are, after every tab of kind 5 or below. Answers its index.
int AddIsoOutMillTab(std::vector<IsoOutTab>* tabs);
// "Delete" on the selected tab: answers the tab to select now (the one that
// took its place, else the last), or `selected` unchanged when it is not a
// milling tab.
int DeleteIsoOutTab(std::vector<IsoOutTab>* tabs, int selected);
