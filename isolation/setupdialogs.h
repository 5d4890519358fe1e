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

// The dialogs' controls are named in resources/isolation.rh. Of the
// buttons, "&Flood Fill" answers 1 and "&Hatch Fill" 2; "Top" answers 1,
// "Bottom" 2 and "Confirm" 3 (both sides). The bottom group's ids are
// ISOLATION_BOTTOM_OFFSET above the top group's.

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
