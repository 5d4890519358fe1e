// What the dialogs need of the shell, which sits above them: the dialogs
// call these and the shell defines them (shell/dialogcalls.cpp), so the
// dialogs include nothing of the shell.
#pragma once

// The name the settings give component parameter n (0 to 9), or null when
// it has none.
const char* ComponentParameterName(int n);
// Gives component parameter n (0 to 9) the name for the rest of the run
// (cut to 63 characters; an empty one leaves it without a name). 1, or 0
// for a number out of range.
int SetComponentParameterName(int n, const char* name);
