// Net list output: the Components of a board or schematic sorted by
// reference id and, for every signal, the component pins that carry it, in
// the system's own net list text or the Protel/Tango, PADS or Allegro
// forms. Before writing, the connections can be found again by a net scan
// that strips the derived signals and names the nets it finds; in a
// schematic the scanned wires are checked at their ends. The dialog and the
// file are the command's; here are the steps it calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cell.h"

struct EditingWindow;

// Options (the low byte of the NetListOut dialog's answer).
constexpr int kNetlistScan = 0x01;              // scan for the actual connections first
constexpr int kNetlistPermitOffAngle = 0x02;
constexpr int kNetlistPermitUndotted = 0x04;
constexpr int kNetlistPermitNaked = 0x08;
constexpr int kNetlistPermitCollinear = 0x10;
constexpr int kNetlistExcludeUnconnected = 0x80;

// Formats (bits 8-9 of the answer).
enum NetlistFormat { kNetlistOwn = 0, kNetlistProtel = 1, kNetlistPads = 2, kNetlistAllegro = 3 };

// The Components a net list lists, sorted by reference id in natural order
// (equal ones in document order): the top-level unmarked Components whose
// inner list begins with a name and a reference id, both not empty. When a
// reference id does not begin with a capital A-Z, `badSequence` (counting
// every top-level Component up to it from 1) and `badReference` say which,
// and the answer is 0.
struct NetlistComponents {
    std::vector<Cell*> sorted;
    int badSequence = 0;
    std::string badReference;
};
int CollectNetlistComponents(Cell* document, NetlistComponents* out);

// The "Net List Error" message text for a bad reference id.
std::string NetlistReferenceErrorText(int sequence, const std::string& reference);

// The output file name proposed for a document's file name: S12 gives N12,
// SA5 gives NT5, PCB gives NET, S5 gives NT5; no extension: ".NET" added.
std::string NetlistOutputName(const std::string& fileName);

// The automatic names of nets that reach no signal. The start comes from
// the file name's extension (S12: 1120000, SA5 or S5: 150000, else 10000);
// name n (from 1) is "$", the start's digits after its first, and n in at
// least four digits, so names stay unique past 9,999 nets.
int AutomaticSignalStart(const std::string& fileName);
std::string AutomaticSignalName(int start, int n);

// What the writer needs beyond the document.
struct NetlistHeader {
    bool schematic = false;
    std::string source;               // the document's file name
    std::string date;                 // MM/DD/YY
    std::string parameterNames[10];   // the current names of P0 to P9 (P2 to P8 are used)
};

// The net list text in the format, lines ended by CR LF. `options` counts
// only for kNetlistExcludeUnconnected.
std::string WriteNetlistText(Cell* document, const NetlistComponents& components, int format, int options,
                             const NetlistHeader& header);

// The node a pad is written as, in the format's separator: its component's
// reference id (a gate letter a-p after a digit dropped), the separator and
// its pin. Empty when the pad is no node (no pin, or a blank pin name, and
// no "-" suffix in the reference id).
std::string NetlistNode(Cell* component, Cell* pad, int format);

// ---- The connection scan

// Outcome of ScanNetlistConnections.
struct NetlistScanResult {
    int answer = 0;          // 1 done; 0 stopped (message set unless the user stopped it)
    std::string message;     // for the status bar
    double x = 0, y = 0;     // where the cross-hair goes
    Cell* item = nullptr;    // the crosslinked pad, or null
    int nets = 0;            // nets given a signal
};

// Strips the derived signals (of lines, arcs and spirals; of pads named
// "$..."; in a schematic of every pad but named schematic pins on a layer),
// then scans every net from each unsigned seed, names those that reach no
// signal by the automatic names and gives each net its signal; in a
// schematic the scanned wires' ends are checked unless every check is
// permitted. The strip and the assignments are journalled as one undo step;
// when the scan stops (the user, a crosslinked pad, a junction error) that
// step is undone again, so the document is as before.
NetlistScanResult ScanNetlistConnections(EditingWindow* window, Cell* document, int options, int signalStart);

// ---- The command

// Net list output of the window's active document: the reference check
// ("Net List Error"), the NetListOut dialog with the proposed name, the
// connection scan when asked (its message in the status bar), then the file
// ("File Creation Error" when it cannot be made). 1 when written, else 0.
int WriteNetlist(EditingWindow* window);

// MM/DD/YY of today.
std::string NetlistDate();
