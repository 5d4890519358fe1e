// The net scan: every item electrically joined to a starting item or point
// of a PCB or schematic document, found by a breadth-first flood over
// touching copper. Reached items get highlight mark 0x10 and are drawn as
// they are found; the scan learns the net's signal, the last pad of another
// signal (a crosslink) and the last pad with a pin but no signal. The net
// commands, the net scan log, the clearance checks, the netlist writer and
// Delete Iso-islands run it. Contact is decided by nets/contact.h at
// clearance 0; candidates come from a box index in walk order, so the
// result is that of a walk over the whole document per reached item.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "core/cell.h"
#include "nets/scanindex.h"

struct EditingWindow;

// RunNetScan answers.
constexpr int kNetScanDone = 1;        // every reached item was scanned
constexpr int kNetScanNothing = 0;     // nothing under the seed
constexpr int kNetScanStopped = -1;    // the user cancelled, or the log window was closed

// The scan asks whether to go on once in this many reached items.
constexpr int kNetScanPollSteps = 128;

// The NetScan header record's sub-cells.
constexpr uint8_t kNetScanLineToLine = 1;
constexpr uint8_t kNetScanLineToPad = 2;
constexpr uint8_t kNetScanPadToPad = 3;
constexpr uint8_t kNetScanRatLine = 4;
constexpr double kDefaultRatLineWidth = 0.011;

// Tolerance of a schematic wire for a net label's anchor.
constexpr double kNetLabelTolerance = 0.005;

struct NetScanState {
    EditingWindow* window = nullptr;   // highlights, redraws, status bar, log window
    Cell* dataFile = nullptr;          // the document scanned
    int schematic = 0;                 // not 0 for a schematic document
    int inThread = 0;                  // not 0 on the net scan log's worker thread
    int undoCounter = 0;               // UndoRecords the command wrote so far (joins them into one step)
    Cell* currentSignal = nullptr;     // SignalRecord of the net, null until one is met
    Cell* ratLineWidth = nullptr;      // the NetScan record's RatLine ValueCell
    Cell* crosslinkedPad = nullptr;    // last reached Pad of another signal
    Cell* unknownPinPad = nullptr;     // last reached oval or rectangular Pad with a pin and no signal
    double lineToLine = 0, lineToPad = 0, padToPad = 0;   // clearances, document units
    std::vector<Cell*> queue;          // reached items in the order reached
    size_t readIndex = 0;              // the next of them to scan for contacts
    std::bitset<65536> layerSet;       // conductive layers (Copper, Schematic)
    NetScanIndex index;                // built on the first scan, kept for the command
    // One bit an index entry: found marked during this scan. Marks are only
    // set while a scan runs, so its queries leave such entries out.
    std::vector<uint64_t> knownMarked;
};

// Fills the record for one command on the document: the NetScan record's
// rat-line width (0.011 with 3 decimals stored when it is 0) and its three
// clearances, the layer set, the schematic flag. The queue and index are
// emptied. 0 when the window or document is null or the pool gives out.
int FillNetScanState(NetScanState* state, EditingWindow* window, Cell* dataFile, int inThread);

// The conductive layers of the document (Layer records whose type has 2 in
// its two low bits: Copper, Schematic), one bit per layer number.
void FillConductiveLayerSet(Cell* dataFile, std::bitset<65536>* layers);

// The index must be built again after items were added, removed or moved.
void ForgetNetScanIndex(NetScanState* state);

// Scans from the seed item, or with none from the unreached items under the
// point (layer 0: any layer), until every reached item was scanned.
int RunNetScan(NetScanState* state, Cell* seed, uint16_t layer, double x, double y, double tolerance);

// Marks, draws and queues one item, taking its signal when none is current,
// and pulls in the pads of a plane (PCB) or of the signal (schematic pin).
// Answers 1.
int QueueNetItem(NetScanState* state, Cell* item);

// Queues the unreached items under the point.
void ScanFromPoint(NetScanState* state, uint16_t layer, double x, double y, double tolerance);

// Queue the unreached items touching the source.
void ScanLineContacts(NetScanState* state, Cell* source);
void ScanPolylineContacts(NetScanState* state, Cell* source);
void ScanArcContacts(NetScanState* state, Cell* source);
void ScanPadContacts(NetScanState* state, Cell* source);

// Gives every reached item (highlight bits exactly 0x10) but Texts and those
// already carrying it the signal, journalled with *undoCounter (raised by
// one per record). Answers the number of items changed.
int AssignScannedSignal(Cell* dataFile, Cell* signal, int* undoCounter);

// AssignScannedSignal for one item (a reached Line, Fill, Arc, Spiral or
// Pad); 1 when it was changed.
int AssignSignalToItem(Cell* dataFile, Cell* item, Cell* signal, int* undoCounter);

// Marks an item of a clearance error with 0x20 and draws it when the
// document is the window's current one (1), else 0.
int MarkClearanceItem(NetScanState* state, Cell* item);

// The SignalRecord an item's signal sub-cell names, or null.
Cell* ItemSignal(Cell* item);

// Hooks of the user-interface thread's scan, defined by the platform folder
// (nets/win32/, and nets/posix/ for the tests): 1 when a key press waits in
// the thread's queue; RemoveWaitingKeys drops every waiting key message.
int NetScanKeyWaiting(EditingWindow* window);
void RemoveWaitingKeys(EditingWindow* window);
