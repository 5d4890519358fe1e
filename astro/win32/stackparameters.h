// The stacking wizard's three parameter sub-dialogs ("AstOpenDeviation",
// "AstOpenSkew", "AstOpenColor") belong to the pixel editor's parameter
// dialog, run with the Stack Images command. The wizard reaches them
// through this hook, which that dialog's code fills; without it a checked
// option keeps the stored parameters.
#pragma once

#include <windows.h>

#include "astro/stacksettings.h"

// Shows the template over the dialog with the parameters and stores what
// "&Confirm" leaves in them. Not 0 when confirmed.
using StackParameterDialog = int (*)(HWND dialog, const char* templateName, AstroOpenStack* parameters);
void SetStackParameterDialog(StackParameterDialog dialog);
