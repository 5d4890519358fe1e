// What the dialogs need of the shell, which sits above them: the dialogs
// call these and the shell defines them (shell/dialogcalls.cpp), so the
// dialogs include nothing of the shell.
#pragma once

// The name the settings give component parameter n (0 to 9), or null when
// it has none.
const char* ComponentParameterName(int n);
