// The stacking wizard's three parameter sub-dialogs ("AstOpenDeviation",
// "AstOpenSkew", "AstOpenColor") belong to the pixel editor's parameter
// dialog, run with the Stack Images command; the shell, which sits above
// both, defines the bridge.
#pragma once

#include <windows.h>

#include "astro/stacksettings.h"

// Shows the template over the dialog with the parameters and stores what
// "&Confirm" leaves in them. Not 0 when confirmed.
int RunStackParameterDialog(HWND dialog, const char* templateName, AstroOpenStack* parameters);
