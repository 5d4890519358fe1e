// The autorouter run: the parameters read from the document's records into
// a RouterState, the passes of the document's kind in their fixed order,
// and the statistics table of the "AUTOROUTER STATISTICS LOG". The run is
// the body of the window's worker (shell/autoroute.cpp); natively it runs
// synchronously. Everything it adds and deletes, rat lines included, is one
// undo step that gives the document back as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/editwindow.h"
#include "core/textcursor.h"
#include "nets/router/routerstate.h"
#include "resources/commandcodes.rh"

// The status text of a command refused while the window's run works.
constexpr const char* kAutorouteBusyText = "Auto-router running: wait for it to finish";

// 1 while the window's worker is an autorouter run (its command word is the
// dialog's answer × 65536 + CMD_NET_AUTO_ROUTE): its document takes no
// edits then.
inline bool AutorouteRunning(const EditingWindow* window) {
    return window && window->WorkerThread && (window->WorkerCommand & 0xFFFF) == CMD_NET_AUTO_ROUTE;
}

// Pass bits of the AutoRoute record, in the order the dialog lists them.
constexpr uint16_t kRouteDeleteAll = 1 << 0;
constexpr uint16_t kRouteDeleteAuto = 1 << 1;
constexpr uint16_t kRoutePowerGround = 1 << 2;
constexpr uint16_t kRouteRatNest = 1 << 3;
constexpr uint16_t kRouteInline = 1 << 4;
constexpr uint16_t kRouteOffset = 1 << 5;
constexpr uint16_t kRouteL = 1 << 6;
constexpr uint16_t kRouteZ = 1 << 7;
constexpr uint16_t kRouteC = 1 << 8;
constexpr uint16_t kRouteS = 1 << 9;
// Display flag set by a Ratnest layer in the record's layer list.
constexpr uint16_t kRouteLiveDisplay = 0x8000;

// The AutoRoute record's sub-cell codes.
constexpr uint8_t kAutoRoutePassCell = 32;
constexpr uint8_t kAutoRouteLayerCell = 33;

// Reads the AutoRoute, NetScan, DefaultLine, DefaultVia and Layer records
// into the state (StartRouterState first): pass bits (0 becomes every bit),
// display flags, routing layers, clearances (a schematic's are fixed),
// line width and via cells, with their defaults written into the document
// when they are 0. 0 when the window has no document.
int ReadRouterParameters(RouterState* state, EditingWindow* window);

// A 16.16 fixed-point value with the decimals, right-aligned in the width;
// a longer number keeps its last characters.
int AppendFixedField(OutCursor& out, int64_t value, int decimals, int width);

// One statistics line: label (28), processed (9), routed (9), hit ratio
// (10), percentage of the total (10 and "%"), seconds (13). Without `full`
// only the label, the processed count and the time.
std::string RouteStatLine(const char* label, PassCounts counts, int64_t total, int64_t milliseconds, bool full);

// RouteStatLine appended to the window's companion log (AutorouteLogLine).
void WriteRouteStatLine(EditingWindow* window, const char* label, PassCounts counts, int64_t total,
                        int64_t milliseconds, bool full);

// The four heading lines and the empty line of the table.
std::vector<std::string> RouteStatHeader();

// The whole run on the window's current document; the body of the worker.
// Its lines go to `lines` when it is not null, else to AutorouteLogLine.
// Answers the connections routed.
int64_t AutorouteRun(EditingWindow* window, std::vector<std::string>* lines);

// The window's worker procedure (shell/autoroute.cpp): the run, then the
// log's save behind its totals line. Answers 0.
uint32_t AutorouteThread(EditingWindow* window);

// What the run asks of the shell (shell/autoroute.cpp) besides
// AutorouteStopped: a log line handed to the user-interface thread.
void AutorouteLogLine(EditingWindow* window, const char* line);

// Opens "AUTOROUTER STATISTICS LOG -- <file>" and starts the run on the
// window's worker with the dialog's answer in the command word. Refused
// with the Beep and a status text when the window already has a worker.
int StartAutoroute(EditingWindow* window, int dialogAnswer);
