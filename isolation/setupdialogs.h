// The settings dialogs of Block Flood Fill and Track Isolation without their
// windows: what opening shows of the document's FloodFill, TopIsolation and
// BottomIsolation records (completing each record with the sub-cells it
// lacks), and what a confirm button stores back. Each dialog keeps a record
// with a member per control, which the dialog procedure
// (isolation/win32/blockdialog.cpp) moves to and from the controls.
#pragma once

#include <string>

#include "core/cell.h"
#include "core/editwindow.h"
#include "dialogs/fillers.h"
#include "resources/isolation.rh"
#include "resources/layercombo.rh"

// The dialogs' controls are named in resources/isolation.rh. Of the
// buttons, "&Flood Fill" answers 1 and "&Hatch Fill" 2; "Top" answers 1,
// "Bottom" 2 and "Confirm" 3 (both sides). The bottom group's ids are
// ISOLATION_BOTTOM_OFFSET above the top group's.

// "FloodFill": the lengths as typed (unit and decimals kept).
struct FloodFillFields {
    std::string line;        // FLOOD_LINE_FIELD
    std::string toLine;      // FLOOD_TO_LINE_FIELD
    std::string toPad;       // FLOOD_TO_PAD_FIELD
    std::string hatchGrid;   // FLOOD_HATCH_GRID_FIELD
    ListFill hotSignal;      // FLOOD_HOT_SIGNAL_COMBO
    ListFill coldSignal;     // FLOOD_COLD_SIGNAL_COMBO
    ListFill targetLayer;    // LAYER_COMBO
    ListFill sourceLayers;   // FLOOD_SOURCE_LIST, several selected
};

// One group of "TrackIsolation"; its control is the top group's id plus
// ISOLATION_BOTTOM_OFFSET for the bottom one.
struct IsolationSideFields {
    std::string passes;           // ISOLATION_PASS_FIELD
    std::string tool;             // ISOLATION_TOOL_FIELD
    std::string overlap;          // ISOLATION_OVERLAP_FIELD
    std::string clearance;        // ISOLATION_CLEARANCE_FIELD
    std::string floodTool;        // ISOLATION_FLOOD_TOOL_FIELD
    std::string floodOverlap;     // ISOLATION_FLOOD_OVERLAP_FIELD
    std::string floodClearance;   // ISOLATION_FLOOD_CLEARANCE_FIELD
    std::string angle;            // ISOLATION_ANGLE_FIELD
    ListFill signal;              // ISOLATION_SIGNAL_COMBO
    ListFill targetLayer;         // ISOLATION_TARGET_COMBO
    ListFill sourceLayers;        // ISOLATION_SOURCE_LIST, several selected
};
struct TrackIsolationFields {
    IsolationSideFields sides[2];   // top, bottom
};

// Finds or makes the FloodFill record, completes it and fills the record.
// 0 when the window has no document or the pool gives out.
int OpenFloodFillDialog(EditingWindow* window, FloodFillFields* fields);
// "&Flood Fill" and "&Hatch Fill": the four lengths as typed (unit and
// decimals kept), the two signals, the target layer (0 for none) and the
// selected source layers in list order. 1, or 0 when the pool gives out.
int StoreFloodFillDialog(EditingWindow* window, const FloodFillFields& fields);

// The same for both groups of "TrackIsolation" (TopIsolation and
// BottomIsolation). The stroke angle is typed in degrees unless a unit
// letter follows, and kept in turns within [0, 1).
int OpenTrackIsolationDialog(EditingWindow* window, TrackIsolationFields* fields);
int StoreTrackIsolationDialog(EditingWindow* window, const TrackIsolationFields& fields);
