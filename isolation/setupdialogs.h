// The settings dialogs of Block Flood Fill and Track Isolation without their
// windows: what opening shows of the document's FloodFill, TopIsolation and
// BottomIsolation records (completing each record with the sub-cells it
// lacks), and what a confirm button stores back. The dialog procedure only
// copies these values into the controls and back.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"
#include "dialogs/dialogvalues.h"
#include "resources/isolation.rh"
#include "resources/layercombo.rh"

// "FloodFill" controls.
constexpr int kFloodLineField = FLOOD_LINE_FIELD;
constexpr int kFloodToLineField = FLOOD_TO_LINE_FIELD;
constexpr int kFloodToPadField = FLOOD_TO_PAD_FIELD;
constexpr int kFloodHatchGridField = FLOOD_HATCH_GRID_FIELD;
constexpr int kFloodColdSignalCombo = FLOOD_COLD_SIGNAL_COMBO;
constexpr int kFloodHotSignalCombo = FLOOD_HOT_SIGNAL_COMBO;
constexpr int kFloodSourceList = FLOOD_SOURCE_LIST;
constexpr int kFloodTargetCombo = LAYER_COMBO;
constexpr int kFloodFillButton = FLOOD_FILL_BUTTON;    // answers 1
constexpr int kHatchFillButton = HATCH_FILL_BUTTON;    // answers 2

// "TrackIsolation" controls: the top group's ids; the bottom group's are
// kIsolationBottomOffset higher.
constexpr int kIsolationPassField = ISOLATION_PASS_FIELD;
constexpr int kIsolationToolField = ISOLATION_TOOL_FIELD;
constexpr int kIsolationOverlapField = ISOLATION_OVERLAP_FIELD;
constexpr int kIsolationClearanceField = ISOLATION_CLEARANCE_FIELD;
constexpr int kIsolationFloodToolField = ISOLATION_FLOOD_TOOL_FIELD;
constexpr int kIsolationFloodOverlapField = ISOLATION_FLOOD_OVERLAP_FIELD;
constexpr int kIsolationFloodClearanceField = ISOLATION_FLOOD_CLEARANCE_FIELD;
constexpr int kIsolationAngleField = ISOLATION_ANGLE_FIELD;
constexpr int kIsolationSignalCombo = ISOLATION_SIGNAL_COMBO;
constexpr int kIsolationTargetCombo = ISOLATION_TARGET_COMBO;
constexpr int kIsolationSourceList = ISOLATION_SOURCE_LIST;
constexpr int kIsolationBottomOffset = ISOLATION_BOTTOM_OFFSET;
constexpr int kIsolationTopButton = ISOLATION_TOP_BUTTON;      // answers 1
constexpr int kIsolationBottomButton = ISOLATION_BOTTOM_BUTTON;   // answers 2
constexpr int kIsolationConfirmButton = ISOLATION_CONFIRM_BUTTON;  // answers 3, both sides
constexpr int kIsolationButtonBase = ISOLATION_BUTTON_BASE;

// Finds or makes the FloodFill record, completes it and fills the values.
// 0 when the window has no document or the pool gives out.
int OpenFloodFillDialog(EditingWindow* window, DialogValues* values);
// "&Flood Fill" and "&Hatch Fill": the four lengths as typed (unit and
// decimals kept), the two signals, the target layer (0 for none) and the
// selected source layers in list order. 1, or 0 when the pool gives out.
int StoreFloodFillDialog(EditingWindow* window, const DialogValues& values);

// The same for both groups of "TrackIsolation" (TopIsolation and
// BottomIsolation). The stroke angle is typed in degrees unless a unit
// letter follows, and kept in turns within [0, 1).
int OpenTrackIsolationDialog(EditingWindow* window, DialogValues* values);
int StoreTrackIsolationDialog(EditingWindow* window, const DialogValues& values);
