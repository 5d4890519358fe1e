// The settings dialogs of Block Flood Fill and Track Isolation without their
// windows: what opening shows of the document's FloodFill, TopIsolation and
// BottomIsolation records (completing each record with the sub-cells it
// lacks), and what a confirm button stores back. The dialog procedure only
// copies these values into the controls and back.
#pragma once

#include "core/cell.h"
#include "core/editwindow.h"
#include "dialogs/dialogvalues.h"

// "FloodFill" controls.
constexpr int kFloodLineField = 4510;
constexpr int kFloodToLineField = 4520;
constexpr int kFloodToPadField = 4530;
constexpr int kFloodHatchGridField = 4540;
constexpr int kFloodColdSignalCombo = 4560;
constexpr int kFloodHotSignalCombo = 4570;
constexpr int kFloodSourceList = 4580;
constexpr int kFloodTargetCombo = 9800;
constexpr int kFloodFillButton = 4951;    // answers 1
constexpr int kHatchFillButton = 4952;    // answers 2

// "TrackIsolation" controls: the top group's ids; the bottom group's are
// kIsolationBottomOffset higher.
constexpr int kIsolationPassField = 4610;
constexpr int kIsolationToolField = 4611;
constexpr int kIsolationOverlapField = 4612;
constexpr int kIsolationClearanceField = 4613;
constexpr int kIsolationFloodToolField = 4614;
constexpr int kIsolationFloodOverlapField = 4615;
constexpr int kIsolationFloodClearanceField = 4616;
constexpr int kIsolationAngleField = 4617;
constexpr int kIsolationSignalCombo = 4618;
constexpr int kIsolationTargetCombo = 4619;
constexpr int kIsolationSourceList = 4629;
constexpr int kIsolationBottomOffset = 20;
constexpr int kIsolationTopButton = 4601;      // answers 1
constexpr int kIsolationBottomButton = 4602;   // answers 2
constexpr int kIsolationConfirmButton = 4603;  // answers 3, both sides
constexpr int kIsolationButtonBase = 4600;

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
