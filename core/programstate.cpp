// Storage of the shell's program-wide values (see programstate.h). They start
// at zero: no tick yet, no monitor measured, no drag, no hold.
#include "core/programstate.h"

uint32_t TimerTicks = 0;
int CurrentMonitor = 0;
MonitorList MonitorTable = {};
WindowHandle QuickLaunchWindowHandle = nullptr;
WindowHandle CalculatorWindow = nullptr;
uint32_t DragTickCounter = 0;
uint32_t CursorHoldTicks = 0;
uint16_t CurrentKeyCode = 0;
uint16_t PreviousKeyCode = 0;
