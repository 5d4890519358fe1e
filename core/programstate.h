// Program-wide values of the shell that portable code reads: the tick count
// of the program timer, the monitors with the one chosen for new windows, the
// hidden quick-launch window (the owner of message boxes without a frame), and
// the drag and cross-hair hold counters of the views. The timer and the
// monitor measurement fill them in; this file only holds them. The option bits
// are in options.h.
#pragma once

#include <cstdint>

#include "core/windowtypes.h"

// Ticks of the 55 ms program timer since the start; records keep it as their
// creation tick.
extern uint32_t TimerTicks;

// Index into MonitorTable of the screen on which new windows open.
extern int CurrentMonitor;

constexpr int kMonitorLimit = 6;

struct MonitorEntry {
    char deviceName[65];   // up to 64 characters, NUL-terminated
    ScreenRect rect;
};

// The measured monitors; count is 0 until they have been measured.
struct MonitorList {
    MonitorEntry entries[kMonitorLimit];
    int count;
};
extern MonitorList MonitorTable;

// The hidden window, set by its own procedure when it is created.
extern WindowHandle QuickLaunchWindowHandle;
// The calculator dialog while it is open (one for the whole program), set
// and cleared by the dialog; the timer forwards every tick to it.
extern WindowHandle CalculatorWindow;

// 0 when idle; a view sets it to 1 when it captures the mouse on a button
// press and reads how many ticks passed since; each tick counts it up.
extern uint32_t DragTickCounter;

// Ticks during which the cross-hair stays where a menu left it; each
// frame's tick counts it down, a menu selection sets it to 0.
extern uint32_t CursorHoldTicks;

// The editor key code (scan code x 256 + character) of the key being handled,
// and of the key before it; the text and graphic views both read them (two-key
// commands, doubled Home and End).
extern uint16_t CurrentKeyCode;
extern uint16_t PreviousKeyCode;
