// The shell's side of dialogs/shellcalls.h: what the dialogs ask of the
// program's settings.
#include "dialogs/shellcalls.h"

#include "shell/optionsettings.h"

const char* ComponentParameterName(int n) {
    if (n < 0 || n >= kComponentParameterCount) return nullptr;
    return ComponentParameterNames[n][0] ? ComponentParameterNames[n] : nullptr;
}
