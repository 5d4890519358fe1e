// The "Setup Grid Snaps" and "Auto-Router Setup" templates of the shared
// parameter dialog, their portable half: the grid-snap table as the list
// shows it and the table commands on it; the router's passes, layers,
// default track and via and clearances; what Confirm (and the router's
// "&Apply") checks and stores in the document's header records. The dialog
// procedure (win32/parameterdialog.cpp) moves the values and runs the
// pop-up menu and the one-line edit pop-up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dialogs/fillers.h"
#include "resources/setupdialogs.rh"

struct EditingWindow;

// The controls of both templates are named in resources/setupdialogs.rh
// (SNAPS_... and AUTOROUTE_...).

struct GridSnapsState {
    std::string current;                // "Current Snap:"
    std::vector<std::string> entries;   // the list; the last entry is always the empty one
    int selection = -1;                 // -1 nothing selected
    bool readOnly = false;
    bool hasDocument = false;
};

// Opening: the Gridsnaps record's values as texts (a decimal with its
// decimals, a ratio as n/d with at most six decimals each, then the unit's
// name from the window's units table), Index - 1 selected, the empty entry
// at the end.
void ReadGridSnaps(EditingWindow* window, GridSnapsState* s);
// The text of one grid-snap sub-cell.
std::string GridSnapText(EditingWindow* window, const Cell* cell);

// A list entry selected: its text, when not empty, goes to "Current Snap:".
void SelectGridSnapEntry(GridSnapsState* s, int index);
// "&Delete": 0 (ErrorBeep) with nothing or the trailing empty entry
// selected; else the entry goes and the one moving into its place is
// selected.
int DeleteGridSnapEntry(GridSnapsState* s);
// "&Insert" with the text the edit pop-up returned: 0 (ErrorBeep) with
// nothing selected; an empty text changes nothing; else the text goes in
// before the selected entry (the trailing empty entry: at the end of the
// table), is selected and becomes the current value. 1 unless refused.
int InsertGridSnapEntry(GridSnapsState* s, const std::string& text);
// "&Modify" with the pop-up's text: 0 (ErrorBeep) with nothing or the
// trailing entry selected; else the entry becomes the text (even empty).
int ModifyGridSnapEntry(GridSnapsState* s, const std::string& text);

// "&Confirm": every value read as ReadGridSnapValue reads it; a value of 0
// or below (the current one or any table entry) is refused: 0 with
// `badField` the field and `badEntry` the list entry (-1 for the current
// value), nothing stored. Else the Gridsnaps record is rewritten (Index =
// selection + 1) and 1. Without a document: PlayBeop, nothing stored, 1.
int ConfirmGridSnaps(EditingWindow* window, const GridSnapsState& s, int* badField, int* badEntry);

struct AutoRouteState {
    ListFill algorithms;               // multi-select, five or ten entries
    ListFill layers;                   // multi-select, the document's layers
    std::map<int, std::string> fields; // the six length fields by id
    bool schematic = false;
    bool readOnly = false;
    bool applyEnabled = false;         // changes not yet stored
};

// The algorithm list of a schematic (5 entries) or of any other document (10).
std::vector<std::string> RouteAlgorithmNames(bool schematic);

// Opening: lists, passes and layers selected, the lengths from DefaultLine,
// DefaultVia and NetScan (in a schematic the hole and clearances empty); a
// track width, via size or hole missing or 0 shows the run's default.
void ReadAutoRoute(EditingWindow* window, AutoRouteState* s);
// Whether a control can be used: a read-only document disables both
// "&Confirm" and "&Apply"; a schematic the hole and clearance fields;
// "&Apply" only while changes are not stored.
int AutoRouteControlEnabled(const AutoRouteState& s, int control);
// A list selection or a field changed: "&Apply" comes on (not on a
// read-only document).
void NoteAutoRouteChange(AutoRouteState* s);
// "&Apply" and "&Confirm": checks, then stores. Refused (0, `badField` set,
// nothing stored) for a track width, via size or (but in a schematic) hole
// that is not above 0, or a clearance below 0; also on a read-only
// document (badField 0). Stores DefaultLine 3, DefaultVia 3 (type 3), 5 and
// 9 (the same size: a round via), 6, NetScan 1 to 3 (not in a schematic)
// and the AutoRoute choice; "&Apply" goes off. 1.
int StoreAutoRoute(EditingWindow* window, AutoRouteState* s, int* badField);
