// What the Block menu asks of the flood and isolation runs, which sit above
// commands/: shell/isolationworker.cpp defines it over isolation/ and the window's
// worker, so that commands/ includes neither.
#pragma once

#include <cstdint>

struct EditingWindow;

// Starts Block Flood Fill (CMD_BLOCK_FLOOD_FILL), Track Isolation
// (CMD_BLOCK_TRACK_ISOLATION) or Isolation Output
// (CMD_BLOCK_ISOLATION_OUTPUT) on the window's worker with the block and
// the document's set-up records. Refused with the error beep (0) while a
// worker runs, without a block of three distinct vertices, or when the
// set-up would not let the run end (the reason goes to the status bar).
int StartIsolationRun(EditingWindow* window, uint32_t code);
